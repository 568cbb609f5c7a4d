-- The level-select planet: its markers show the current profile's open and finished levels; a click
-- on a marker (or the planet's own choice of the last open level) selects a level, and Play or Return
-- starts it.
require('lgame')

local Planet = {}

local SceneFile = 'data/planets/planets.scn'
local SceneName = 'planets'
local CameraName = 'PlanetCamera'
-- The planet is lit by its own setup: a level's end clears the lights of its world.
local LightSetup = 'planets'

function Planet:Select(n)
  self.selected = n
  local label = UI.WidgetManager:Inst():FindWidget('/PlanetUI/LevelName')
  if label then
    label:SetText(n > 0 and ('#planets:' .. lgame.Planet .. '_level' .. n) or '')
  end
end

function Planet:Start()
  if self.selected > 0 then
    lgame.ChangeState('Game', self.selected)
  end
end

function Planet:BeginState(previous)
  local game = Vorn.GameManager:Inst()
  -- The planet finds its widgets when it starts: the layout comes first.
  self.root = lgame.Screen('data/uimenu/Planet.layout', '/PlanetUI')
  self.selected = 0
  game:SetLights(LightSetup)
  local scene = Scenes.ScenesManager:Inst():Load(SceneFile, SceneName)
  local entity = scene and scene:GetSceneEntity(lgame.Planet)
  self.planet = entity and tolua.cast(entity, 'Vorn::Planet')
  if self.planet then
    self.planet:SetControlledCamera(scene:GetCamera(CameraName))
    scene:SetActiveCamera(CameraName, 0, false, 0)
    self.planet:SetAllowStartLevel(true)
    self.planet:RegisterEvent('OnLevelSelected', function(n) self:Select(n) end)
    self.planet:SetActive(true, true)
  end
  self.bindings = lgame.Bindings()
  self.bindings:Click('/PlanetUI/Play', function() self:Start() end)
  self.bindings:Click('/PlanetUI/Back', function() lgame.ChangeState('Profiles') end)
  self.bindings:Key(lgame.EnterKey, function() self:Start() end)
  self.bindings:Key(lgame.EscapeKey, function() lgame.ChangeState('Profiles') end)
  game:PlayMusic(lgame.Planet)
  if self.root then
    self.root:Show(false)
  end
end

function Planet:EndState(nextName)
  self.bindings:Release()
  if self.planet then
    self.planet:SetActive(false)
  end
  self.planet = nil
  Scenes.ScenesManager:Inst():Unload(SceneName)
  if self.root then
    self.root:Hide()
  end
end

return Planet
