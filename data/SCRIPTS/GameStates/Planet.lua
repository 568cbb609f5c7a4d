-- The level-select planets. Close up, one planet's markers show the current profile's open and finished
-- levels; a click on a marker (or the planet's own choice of the last open level) selects a level, and
-- Play or Return starts it. When the data holds several planets, Back (or Escape) shows them all on their
-- orbits, the open ones with their labels and the locked ones faded; a click on an open one brings it
-- close up. Back from there, or from a lone planet, returns to the players' screen.
require('lgame')

local Planet = {}

local SceneFile = 'data/planets/planets.scn'
local SceneName = 'planets'
local CameraName = 'PlanetCamera'
local SystemCameraName = 'PlanetSystemCamera'
-- The planets are lit by their own setup: a level's end clears the lights of its world.
local LightSetup = 'planets'

local function Widget(path)
  return UI.WidgetManager:Inst():FindWidget(path)
end

function Planet:Select(n)
  self.selected = n
  local label = Widget('/PlanetUI/LevelName')
  if label then
    label:SetText(n > 0 and lgame.Levels[n] and ('#planets:' .. lgame.Levels[n]) or '')
  end
end

function Planet:Start()
  if self.closeUp and self.selected > 0 then
    lgame.ChangeState('Game', self.selected)
  end
end

-- Planet i of the list close up, its last open level chosen.
function Planet:ShowCloseUp(i)
  lgame.SetPlanet(i)
  self.closeUp = true
  self:Select(0)
  local title = Widget('/PlanetUI/Title')
  if title then
    title:SetText('#planets:' .. lgame.Planet)
  end
  if self.system then
    self.system:Hide()
  end
  if self.root then
    self.root:Show(false)
  end
  local planet = self.planets[i]
  if planet then
    self.scene:SetActiveCamera(CameraName, 0, false, 0)
    planet:SetActive(true, true)
  end
end

-- Every planet on its orbit, none active.
function Planet:ShowSystem()
  self.closeUp = false
  self:Select(0)
  for _, planet in pairs(self.planets) do
    planet:SetActive(false)
  end
  if self.root then
    self.root:Hide()
  end
  if self.scene then
    self.scene:SetActiveCamera(SystemCameraName, 0, false, 0)
  end
  if self.system then
    self.system:Show(false)
  end
end

function Planet:Back()
  if self.closeUp and #lgame.Planets > 1 then
    self:ShowSystem()
  else
    lgame.ChangeState('Profiles')
  end
end

-- The planet a new visit shows: the one a win has just opened, else after a level that level's own, else
-- the last one open.
function Planet:FirstShown(previous)
  local opened = lgame.TakeOpenedPlanet()
  if opened and self.planets[opened] then
    return opened
  end
  local current = self.planets[lgame.PlanetIndex]
  if previous == 'Game' and current and not current:IsLocked() then
    return lgame.PlanetIndex
  end
  local shown = 1
  for i, planet in pairs(self.planets) do
    if i > shown and not planet:IsLocked() then
      shown = i
    end
  end
  return shown
end

function Planet:BeginState(previous)
  local game = Vorn.GameManager:Inst()
  -- The planets find their widgets when they start: the layout comes first.
  self.root = lgame.Screen('data/uimenu/Planet.layout', '/PlanetUI')
  self.system = Widget('/PlanetSystemUI')
  self.selected = 0
  game:SetLights(LightSetup)
  self.scene = Scenes.ScenesManager:Inst():Load(SceneFile, SceneName)
  self.planets = {}
  local camera = self.scene and self.scene:GetCamera(CameraName)
  for i, entry in ipairs(lgame.Planets) do
    local entity = self.scene and self.scene:GetSceneEntity(entry.world)
    local planet = entity and tolua.cast(entity, 'Vorn::Planet')
    if planet then
      self.planets[i] = planet
      planet:SetControlledCamera(camera)
      planet:SetAllowStartLevel(true)
      planet:RegisterEvent('OnLevelSelected', function(n) self:Select(n) end)
      -- Only planets seen from afar report clicks; a locked one stays where it is.
      planet:RegisterEvent('OnPlanetClicked', function()
        if not self.closeUp and not planet:IsLocked() then
          self:ShowCloseUp(i)
        end
      end)
      local label = Widget('/PlanetSystemUI/PlanetLabel' .. (planet:GetThisPlanetId() + 1))
      if label then
        label:SetText('#planets:' .. entry.world)
      end
    end
  end
  self.bindings = lgame.Bindings()
  self.bindings:Click('/PlanetUI/Play', function() self:Start() end)
  self.bindings:Click('/PlanetUI/Back', function() self:Back() end)
  self.bindings:Click('/PlanetSystemUI/Back', function() self:Back() end)
  self.bindings:Key(lgame.EnterKey, function() self:Start() end)
  self.bindings:Key(lgame.EscapeKey, function() self:Back() end)
  self:ShowCloseUp(self:FirstShown(previous))
  game:PlayMusic(lgame.Planet)
end

function Planet:EndState(nextName)
  self.bindings:Release()
  for _, planet in pairs(self.planets) do
    planet:SetActive(false)
  end
  self.planets = {}
  Scenes.ScenesManager:Inst():Unload(SceneName)
  self.scene = nil
  if self.root then
    self.root:Hide()
  end
  if self.system then
    self.system:Hide()
  end
end

return Planet
