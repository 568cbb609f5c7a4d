-- The game's own Lua module. The program calls Update every step (and from long loads, with realTime
-- true), ClearChangeStateParameters after each change of game state, UpdateCheatCode for typed cheat
-- keys and pauseGame when the window loses the focus; each state's script reads the parameters the
-- previous state left through GetChangeStateParameters.
--
-- The module also holds what the screens share: the demo planet and its level files, the options of
-- the command line, the current profile, and the change of state with its parameters.
lgame = lgame or {}

-- The demo's planets and their levels by name, in landing order, as the data builder lists them in
-- "SCRIPTS/demolevels.lua". The screens show one planet at a time: its number in the list, its world and
-- its levels; the first one to begin with.
local planets = require('demolevels')
lgame.Planets = planets

function lgame.SetPlanet(i)
  lgame.PlanetIndex = i
  lgame.Planet = planets[i].world
  lgame.Levels = planets[i].levels
  lgame.NumLevels = #lgame.Levels
end
lgame.SetPlanet(1)

-- The level file (below "DATA/levels/") of the level played last in this run, which the editor opens;
-- nil before the first.
lgame.lastPlayedLevel = nil

-- DirectInput scan codes of the keys the screens take.
lgame.EnterKey = 28
lgame.EscapeKey = 1

local parameters = { n = 0 }
local loadedLayouts = {}
local steps = 0
local cheatKeys = ''
local openedPlanet = nil

local function Manager()
  return Vorn.GameManager:Inst()
end

-- The level file of level n (from 1) of the current planet, as the play page opens it below
-- "DATA/levels/": the binary form, which keeps the ground's curves.
function lgame.LevelFile(n)
  return lgame.Planet .. '/' .. tostring(lgame.Levels[n]) .. '.blv'
end

-- The planet (its number in the list) and the level on it (from 1) of a level given by its name or by its
-- number in the whole list, counted through the planets in order; nil for none.
function lgame.FindLevel(value)
  local number = tonumber(value)
  local count = 0
  for i, planet in ipairs(planets) do
    for n, name in ipairs(planet.levels) do
      count = count + 1
      if name == value or (number and math.floor(number) == count) then
        return i, n
      end
    end
  end
  return nil
end

-- The command line reaches Lua as one text. "--level N" (a number or a name) makes that level's planet
-- current and starts the level at once, with the first profile (made when there is none); "--quit-after N"
-- asks the program to close after N steps.
function lgame.ReadCommandLine(line)
  local options = {}
  local words = {}
  for word in string.gmatch(line or '', '%S+') do
    words[#words + 1] = word
  end
  local i = 1
  while i <= #words do
    local value = tonumber(words[i + 1])
    local planet, level = nil, nil
    if words[i] == '--level' then
      planet, level = lgame.FindLevel(words[i + 1])
    end
    if level then
      lgame.SetPlanet(planet)
      options.level = level
      i = i + 1
    elseif words[i] == '--quit-after' and value and value >= 1 then
      options.quitAfter = math.floor(value)
      i = i + 1
    end
    i = i + 1
  end
  lgame.Options = options
  return options
end

-- Changes the state at the game manager's next step; the next state's BeginState receives the values.
function lgame.ChangeState(name, ...)
  parameters = { n = select('#', ...), ... }
  Manager():ChangeState(name)
end

function lgame.GetChangeStateParameters()
  return unpack(parameters, 1, parameters.n)
end

function lgame.ClearChangeStateParameters()
  parameters = { n = 0 }
end

-- The root widget of a screen, hidden; its layout is loaded the first time.
function lgame.Screen(layout, rootPath)
  local widgets = UI.WidgetManager:Inst()
  if not loadedLayouts[layout] then
    loadedLayouts[layout] = widgets:LoadXml(layout)
  end
  return widgets:FindWidget(rootPath)
end

-- What a screen binds while it is current: clicks on its widgets and keys. Release undoes them all.
function lgame.Bindings()
  local bindings = { clicks = {}, keys = {} }
  function bindings:Click(path, handler)
    local widget = UI.WidgetManager:Inst():FindWidget(path)
    if widget then
      local handle = widget:RegisterEvent('OnPointerClick', function()
        handler()
        return true
      end)
      self.clicks[#self.clicks + 1] = { widget = widget, handle = handle }
    end
    return widget
  end
  function bindings:Key(key, handler)
    self.keys[#self.keys + 1] = Manager():AddKeyboardEvent(key, handler)
  end
  function bindings:Release()
    for _, click in ipairs(self.clicks) do
      click.widget:UnregisterEvent(click.handle)
    end
    for _, id in ipairs(self.keys) do
      Manager():RemoveEvent(id)
    end
    self.clicks = {}
    self.keys = {}
  end
  return bindings
end

-- Loads the profiles of the local player when they are not loaded; the game manager knows the player
-- from its first step on.
function lgame.LoadProfiles()
  local game = Manager()
  if game:MustReloadProfiles() then
    game:InitProfileManager()
  end
end

-- Makes profile n (1 to 4) current, named `name` and new when the slot is empty; the first planet's
-- first level is open from the start. A new or changed profile is saved at once.
function lgame.UseProfile(n, name)
  local game = Manager()
  local changed = game:GetProfileName(n) == ''
  if changed then
    game:CreateEmptyProfile(n, name)
  end
  game:SetCurrentProfile(n)
  if not game:IsLevelUnlocked(planets[1].world, 0) then
    game:UnlockLevel(planets[1].world, 0)
    changed = true
  end
  if changed then
    game:SaveAll()
  end
end

-- The end of a level of the current planet: a won level keeps its best score and opens the next one, the
-- planet's last level the next planet's first; the profile is saved. A planet opened so is remembered
-- until the planet page takes it (TakeOpenedPlanet), to show it first.
function lgame.LevelWon(n, score)
  local game = Manager()
  if score > game:GetLevelScore(lgame.Planet, n - 1) then
    game:SetLevelScore(lgame.Planet, n - 1, score)
  end
  local nextPlanet = planets[lgame.PlanetIndex + 1]
  if n < lgame.NumLevels then
    game:UnlockLevel(lgame.Planet, n)
  elseif nextPlanet and not game:IsLevelUnlocked(nextPlanet.world, 0) then
    game:UnlockLevel(nextPlanet.world, 0)
    openedPlanet = lgame.PlanetIndex + 1
  end
  return game:SaveAll()
end

-- The number of the planet the last win opened, once; nil when none was opened since.
function lgame.TakeOpenedPlanet()
  local opened = openedPlanet
  openedPlanet = nil
  return opened
end

function lgame.Update(seconds, realTime)
  if realTime then
    return
  end
  steps = steps + 1
  local quitAfter = lgame.Options and lgame.Options.quitAfter
  if quitAfter and steps == quitAfter then
    Manager():RequestClose()
  end
end

-- "open" typed on the planet, each key within a second of the last, opens every level of every planet.
function lgame.UpdateCheatCode(stateName, key, seconds)
  if stateName ~= 'Planet' or seconds > 1 then
    cheatKeys = ''
  end
  cheatKeys = string.sub(cheatKeys .. string.lower(key or ''), -4)
  if cheatKeys == 'open' then
    local game = Manager()
    for _, planet in ipairs(planets) do
      for level = 0, #planet.levels - 1 do
        game:UnlockLevel(planet.world, level)
      end
    end
    game:SaveAll()
    cheatKeys = ''
  end
end

-- The window lost the focus: a level in play waits for the player behind the pause panel.
function lgame.pauseGame()
  local game = Manager()
  if game:GetCurrentGameStateName() == 'Game' then
    game:SetPause(true)
    local panel = UI.WidgetManager:Inst():FindWidget('/GameUI/PausePanel')
    if panel then
      panel:Show(false)
    end
  end
end

return lgame
