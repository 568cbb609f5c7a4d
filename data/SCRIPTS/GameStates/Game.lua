-- The play page: the level handed over by the previous screen (a number on the demo planet) is loaded
-- by the page through GetLevelName and played at once. A win keeps the score and opens the next level
-- in the profile; either end shows the end panel, from which the player retries or goes back to the
-- planet.
require('lgame')

local Game = {}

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
  self.root = lgame.Screen('data/uimenu/GameUI.layout', '/GameUI')
  local game = Vorn.GameManager:Inst()
  self.bindings = lgame.Bindings()
  local function BackToPlanet() lgame.ChangeState('Planet') end
  local function Resume() game:SetPause(false) end
  self.bindings:Click('/GameUI/Stop', BackToPlanet)
  self.bindings:Click('/GameUI/EndPanel/Continue', BackToPlanet)
  self.bindings:Click('/GameUI/EndPanel/Retry', function() lgame.ChangeState('Game', self.level) end)
  self.bindings:Click('/GameUI/PausePanel/Resume', Resume)
  self.bindings:Key(lgame.EscapeKey, BackToPlanet)
  ShowPanel('/GameUI/EndPanel', false)
  ShowPanel('/GameUI/PausePanel', false)
  if self.root then
    self.root:Show(false)
  end
end

function Game:GetLevelName()
  return lgame.LevelFile(self.level)
end

function Game:OnWin()
  local score = self:Score()
  lgame.LevelWon(self.level, score)
  self:ShowEnd('#ui:Victory', score)
end

function Game:OnLoose()
  self:ShowEnd('#ui:Defeat', nil)
end

function Game:Update(step)
  local paused = Vorn.GameManager:Inst():IsGamePaused()
  local panel = Widget('/GameUI/PausePanel')
  if panel and panel:GetVisible() ~= paused then
    ShowPanel('/GameUI/PausePanel', paused)
  end
end

function Game:EndState(nextName)
  self.bindings:Release()
  Vorn.GameManager:Inst():SetPause(false)
  if self.root then
    self.root:Hide()
  end
end

return Game
