-- What both pages answer while a level plays, installed on a page script's table: the hints of a
-- level (its tutorial on start, its goal while the game waits for the player), which a press of the
-- player's cursor or the end of the level takes away; the Go button, shown while a mini-level waits for
-- the player, which starts it (the creatures leave their checkpoint and the player takes control); the
-- bonuses picked up, and the loading screen (the demo has none).
playpage = playpage or {}

-- The key that presses Go: the space bar's scan code.
playpage.GoKey = 57

function playpage.Install(script, hintPath, goPath)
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
  local function ShowGo(shown)
    local go = UI.WidgetManager:Inst():FindWidget(goPath)
    if go and shown then
      go:Show(false)
    elseif go then
      go:Hide()
    end
  end
  script.Hint = function(self, text) Hint(text) end
  -- Binds Go's button and key; called from the page's BeginState with its bindings.
  function script:BindGo(bindings)
    ShowGo(false)
    bindings:Click(goPath, function() self:Go() end)
    bindings:Key(playpage.GoKey, function() self:Go() end)
  end
  function script:Go()
    local page = self.cself
    if self.waiting and page:IsPlaying() then
      self.waiting = false
      ShowGo(false)
      Hint(nil)
      page:StartMiniLevel()
    end
  end
  function script:OnShowNewTutorials() Hint('#tutorial:drag') end
  function script:OnWaitPlayer()
    self.waiting = true
    ShowGo(true)
    Hint('#tutorial:goal')
  end
  function script:EndWaiting()
    self.waiting = false
    ShowGo(false)
  end
  function script:OnAnchorButtonDown() Hint(nil) end
  function script:OnSkipButtonDown() Hint(nil) end
  function script:OnAnchorEvent(cursor, held)
    if held then
      Hint(nil)
    end
  end
  function script:OnWinStart()
    Hint(nil)
    self:EndWaiting()
  end
  -- A collectible picked up: its pick id goes into the profile under the demo planet and the level, and
  -- every pickup counts, large or not.
  function script:OnPickup(id, large)
    self.pickups = (self.pickups or 0) + 1
    Vorn.GameManager:Inst():CoinPickedUp(id, 0, (self.level or 1) - 1, true)
  end
  function script:IsLoadingScreenDisplayed() return false end
end

return playpage
