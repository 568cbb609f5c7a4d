-- The level-select planets: the last open one is shown close up, its markers showing the current
-- profile's open and finished levels; a click on a marker (or the planet's own choice of the last open
-- level) selects a level, and Play or Return starts it. Back or Escape returns to the players' screen.
require('lgame')

local Planet = {}

local SceneFile = 'data/planets/planets.scn'
local SceneName = 'planets'
local CameraName = 'PlanetCamera'
-- The planets are lit by their own setup: a level's end clears the lights of its world.
local LightSetup = 'planets'

local function Widget(path)
  return UI.WidgetManager:Inst():FindWidget(path)
end

function Planet:Select(n)
  self.selected = n
  local label = Widget('/PlanetUI/LevelName')
  if label then
    label:SetText(n > 0 and ('#planets:' .. lgame.Planet .. '_level' .. n) or '')
  end
end

function Planet:Start()
  if self.selected > 0 then
    lgame.ChangeState('Game', self.selected)
  end
end

-- Planet i of the list close up, its last open level chosen.
function Planet:ShowCloseUp(i)
  lgame.SetPlanet(i)
  self:Select(0)
  local title = Widget('/PlanetUI/Title')
  if title then
    title:SetText('#planets:' .. lgame.Planet)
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

function Planet:BeginState(previous)
  local game = Vorn.GameManager:Inst()
  -- The planets find their widgets when they start: the layout comes first.
  self.root = lgame.Screen('data/uimenu/Planet.layout', '/PlanetUI')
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
    end
  end
  self.bindings = lgame.Bindings()
  self.bindings:Click('/PlanetUI/Play', function() self:Start() end)
  self.bindings:Click('/PlanetUI/Back', function() lgame.ChangeState('Profiles') end)
  self.bindings:Key(lgame.EnterKey, function() self:Start() end)
  self.bindings:Key(lgame.EscapeKey, function() lgame.ChangeState('Profiles') end)
  -- The last planet that is open.
  local shown = 1
  for i, planet in pairs(self.planets) do
    if i > shown and not planet:IsLocked() then
      shown = i
    end
  end
  self:ShowCloseUp(shown)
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
end

return Planet
