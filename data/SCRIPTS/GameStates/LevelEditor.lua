-- The level editor page: its menu plays the level and stops it in place, and Back returns to the
-- players' screen. The editing itself (picking, the inventory, the piece gizmo, the property window,
-- opening and saving) is the page's own.
require('lgame')

local LevelEditor = {}

function LevelEditor:BeginState(previous)
  self.root = lgame.Screen('data/uimenu/LevelEditor.layout', '/LevelEditor')
  local page = self.cself
  self.bindings = lgame.Bindings()
  self.bindings:Click('/LevelEditor/Menu/Play', function()
    if not page:IsPlaying() then
      page:Play(false)
    end
  end)
  self.bindings:Click('/LevelEditor/Menu/Stop', function()
    if page:IsPlaying() then
      page:Stop()
    end
  end)
  self.bindings:Click('/LevelEditor/Menu/Back', function() lgame.ChangeState('Profiles') end)
  self.bindings:Key(lgame.EscapeKey, function() lgame.ChangeState('Profiles') end)
  if self.root then
    self.root:Show(false)
  end
end

function LevelEditor:EndState(nextName)
  self.bindings:Release()
  if self.root then
    self.root:Hide()
  end
end

return LevelEditor
