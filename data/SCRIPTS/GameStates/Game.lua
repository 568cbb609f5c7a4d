-- The play page: the level handed over by the previous screen (a number on the demo planet) is loaded
-- by the page through GetLevelName and played at once. A win keeps the score and opens the next level
-- in the profile; either end shows the end panel, from which the player retries or goes back to the
-- planet. Escape pauses the level; the pause panel resumes it or leaves it.
require('lgame')
require('playpage')

local Game = {}
playpage.Install(Game, '/GameUI/Hint', '/GameUI/Go')

local function Widget(path)
  return UI.WidgetManager:Inst():FindWidget(path)
end

local function ShowPanel(path, shown)
  local panel = Widget(path)
  if panel and shown then
    panel:Show(false)
  elseif panel then
    panel:Hide()
  end
end

local function SetPaused(paused)
  Vorn.GameManager:Inst():SetPause(paused)
  ShowPanel('/GameUI/PausePanel', paused)
end

local function BackToPlanet()
  lgame.ChangeState('Planet')
end

-- 100 a saved creature, and a second of time left is worth a point.
function Game:Score()
  local page = self.cself
  local score = 100 * page:GetNumTotalSaved()
  local timeLeft = page:GetMaximumGameTime() - page:GetGameTime()
  if page:GetMaximumGameTime() > 0 and timeLeft > 0 then
    score = score + math.floor(timeLeft)
  end
  return score
end

function Game:ShowEnd(result, score)
  self.ended = true
  self:EndWaiting()
  local text = Widget('/GameUI/EndPanel/Result')
  if text then
    text:SetText(result)
  end
  local scoreText = Widget('/GameUI/EndPanel/Score')
  if scoreText then
    local game = Vorn.GameManager:Inst()
    scoreText:SetText(score and (game:Translate('#ui:Score') .. ' ' .. score) or '')
  end
  ShowPanel('/GameUI/EndPanel', true)
end

function Game:BeginState(previous, level)
  self.level = level or 1
  lgame.lastPlayedLevel = lgame.LevelFile(self.level)
  self.ended = false
  -- One player, with the mouse.
  self.cself:SetNumActivePlayers(1)
  self.root = lgame.Screen('data/uimenu/GameUI.layout', '/GameUI')
  self.bindings = lgame.Bindings()
  self.bindings:Click('/GameUI/Stop', BackToPlanet)
  self.bindings:Click('/GameUI/EndPanel/Continue', BackToPlanet)
  self.bindings:Click('/GameUI/EndPanel/Retry', function() lgame.ChangeState('Game', self.level) end)
  self.bindings:Click('/GameUI/PausePanel/Resume', function() SetPaused(false) end)
  self.bindings:Click('/GameUI/PausePanel/Leave', BackToPlanet)
  self:BindGo(self.bindings)
  ShowPanel('/GameUI/EndPanel', false)
  ShowPanel('/GameUI/PausePanel', false)
  self:Hint(nil)
  if self.root then
    self.root:Show(false)
  end
end

function Game:GetLevelName()
  return lgame.LevelFile(self.level)
end

function Game:OnPlay()
  self.ended = false
  -- The level's talk bubbles are shown.
  self.cself:SetTutorialsEnabled(true)
  ShowPanel('/GameUI/EndPanel', false)
end

function Game:OnStop()
  SetPaused(false)
end

function Game:OnWin()
  local score = self:Score()
  lgame.LevelWon(self.level, score)
  self:ShowEnd('#ui:Victory', score)
end

function Game:OnLoose()
  self:ShowEnd('#ui:Defeat', nil)
end

-- Escape (or Page Down): pause, or resume a paused level; an ended level has nothing to pause.
function Game:OnPauseSound()
  if not self.ended then
    -- The panel tells the player's pause from a script's (a talk bubble's).
    local panel = Widget('/GameUI/PausePanel')
    SetPaused(not (panel and panel:GetVisible()))
  end
end

function Game:GiveUp()
  BackToPlanet()
end

function Game:OnReplayOver()
  BackToPlanet()
end

function Game:EndState(nextName)
  self.bindings:Release()
  SetPaused(false)
  if self.root then
    self.root:Hide()
  end
end

return Game
