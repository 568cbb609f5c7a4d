-- What both pages answer while a level plays, installed on a page script's table: the hints of a
-- level (its tutorial on start, its goal while the game waits for the player), which a press of the
-- player's cursor or the end of the level takes away, the bonuses picked up, and the loading screen
-- (the demo has none).
playpage = playpage or {}

function playpage.Install(script, hintPath)
  local function Hint(text)
    local hint = UI.WidgetManager:Inst():FindWidget(hintPath)
    if not hint then
      return
    end
    if text then
      hint:SetText(text)
      hint:Show(false)
    else
      hint:Hide()
    end
  end
  script.Hint = function(self, text) Hint(text) end
  function script:OnShowNewTutorials() Hint('#tutorial:drag') end
  function script:OnWaitPlayer() Hint('#tutorial:goal') end
  function script:OnAnchorButtonDown() Hint(nil) end
  function script:OnSkipButtonDown() Hint(nil) end
  function script:OnAnchorEvent(cursor, held)
    if held then
      Hint(nil)
    end
  end
  function script:OnWinStart() Hint(nil) end
  function script:OnPickup(value, picked)
    if picked then
      self.pickups = (self.pickups or 0) + 1
    end
  end
  function script:IsLoadingScreenDisplayed() return false end
end

return playpage
