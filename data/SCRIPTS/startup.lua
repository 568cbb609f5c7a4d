-- Start-up: the game's own screens join the two pages the program made ("Game" and "LevelEditor"),
-- the command line is read, and the first screen is entered: the level it names, else the players'
-- profiles.
require('lgame')

local game = Vorn.GameManager:Inst()
game:AddGameState('Profiles', 'Profiles.lua')
game:AddGameState('Planet', 'Planet.lua')

-- The profiles screen takes the first profile itself when it is handed a level to start.
local options = lgame.ReadCommandLine(game:GetAppParameter(0))
lgame.ChangeState('Profiles', options.level)
