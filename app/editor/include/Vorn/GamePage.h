// The play page: the level editor page with "GameMode" set (no editing interface, no snapshot) that, each
// time the game flow enters it, asks its script "GetLevelName" for the level, loads it by name and plays
// it at once, logging the allocators' use around level loading and unloading.
#pragma once

#include "Vorn/LevelEditor.h"

namespace Vorn
{

class GamePage : public LevelEditor
{
    CF_DECLARE_CLASS(GamePage, LevelEditor, 0x00101968)
public:
    // The editor's BeginState, then the script's level loaded by name and played; without a level to
    // play (a file that did not open, a replay) an ERROR line and no game.
    void BeginState(const System::TString& previousName) override;
    // Stops, clears the inventory and the level, then asks for the replay slot of "REPLAY_<n>" (true) or
    // opens "DATA/levels/" + name (false, whether it opened or not).
    bool LoadNamedLevel(const System::TString& name);

    // The memory lines around level loading and unloading; the records they keep are the process's.
    static void LogBeginLevelLoading();
    static void LogEndLevelLoading();
    static void LogBeginLevelUnloading();
    static void LogEndLevelUnloading();
};

} // namespace Vorn
