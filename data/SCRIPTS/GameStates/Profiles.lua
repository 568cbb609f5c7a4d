-- The first screen: four player slots (an empty one makes a new player), the level editor and quitting.
-- Handed a level to start (from the command line), it takes the first profile and starts the level.
require('lgame')

local Profiles = {}

local function UseProfile(n)
  local game = Vorn.GameManager:Inst()
  lgame.UseProfile(n, game:Translate('#ui:ProfileName') .. ' ' .. n)
end

local function Choose(n)
  UseProfile(n)
  lgame.ChangeState('Planet')
end

function Profiles:BeginState(previous, level)
  local game = Vorn.GameManager:Inst()
  lgame.LoadProfiles()
  -- A change of state asked for while this one begins would be lost: the first step makes it.
  self.levelToStart = level
  self.root = lgame.Screen('data/uimenu/Profiles.layout', '/ProfilesUI')
  self.bindings = lgame.Bindings()
  local firstUsed = nil
  for n = 1, 4 do
    local name = game:GetProfileName(n)
    if name ~= '' and not firstUsed then
      firstUsed = n
    end
    local slot = self.bindings:Click('/ProfilesUI/Slot' .. n, function() Choose(n) end)
    if slot then
      slot:SetText(name ~= '' and name or '#ui:NewProfile')
    end
  end
  self.bindings:Click('/ProfilesUI/Editor', function() lgame.ChangeState('LevelEditor') end)
  self.bindings:Click('/ProfilesUI/Quit', function() game:RequestClose() end)
  self.bindings:Key(lgame.EnterKey, function() Choose(firstUsed or 1) end)
  self.bindings:Key(lgame.EscapeKey, function() game:RequestClose() end)
  game:PlayMusic('Menu')
  if self.root then
    self.root:Show(false)
  end
end

function Profiles:Update(step)
  if self.levelToStart then
    local level = self.levelToStart
    self.levelToStart = nil
    UseProfile(1)
    lgame.ChangeState('Game', level)
  end
end

function Profiles:EndState(nextName)
  self.bindings:Release()
  if self.root then
    self.root:Hide()
  end
end

return Profiles
