-- The level editor page. Its toolbar (the page's own: new, open, import, save, the level settings, the
-- selection and spline tools, play and stop) plays the level, and Go starts the creatures; "Play fast"
-- plays at double speed, the result of a play shows over the level, and Back (the toolbar's main
-- button) returns to the players' screen. Escape (or Page Down) stops a play. The page opens on the
-- level played last, or on a new level. The editing itself (picking, the inventory, the piece gizmo, the
-- property window, opening and saving) is the page's own.
require('lgame')
require('playpage')

local LevelEditor = {}
playpage.Install(LevelEditor, '/LevelEditor/Menu/Result', '/LevelEditor/Menu/Go')

function LevelEditor:StopPlaying()
  if self.cself:IsPlaying() then
    self.cself:Stop()
  end
end

function LevelEditor:BeginState(previous)
  self.root = lgame.Screen('data/uimenu/LevelEditor.layout', '/LevelEditor')
  local page = self.cself
  page:SetNumActivePlayers(1)
  self.bindings = lgame.Bindings()
  self.bindings:Click('/LevelEditor/Inventory/InventoryWindowPlay_ff', function()
    if not page:IsPlaying() then
      page:Play(false)
    end
    page:FastForward(true)
  end)
  self:BindGo(self.bindings)
  self:Hint(nil)
  if self.root then
    self.root:Show(false)
  end
end

function LevelEditor:GetLevelName() return lgame.lastPlayedLevel or '' end
-- The toolbar's main button.
function LevelEditor:OnPause() lgame.ChangeState('Profiles') end
function LevelEditor:OnPlay()
  self:Hint(nil)
  -- The level's talk bubbles are shown.
  self.cself:SetTutorialsEnabled(true)
end
function LevelEditor:OnStop()
  self:Hint(nil)
  self:EndWaiting()
end
function LevelEditor:OnWin() self:Hint('#ui:Victory') end
function LevelEditor:OnLoose() self:Hint('#ui:Defeat') end
function LevelEditor:OnPauseSound() self:StopPlaying() end
function LevelEditor:GiveUp() self:StopPlaying() end
function LevelEditor:OnReplayOver() self:StopPlaying() end

function LevelEditor:EndState(nextName)
  self.bindings:Release()
  self:StopPlaying()
  if self.root then
    self.root:Hide()
  end
end

return LevelEditor
