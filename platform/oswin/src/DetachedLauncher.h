// The default process launcher: the program runs detached from the game.
#pragma once

#include "OSWin/SystemOpen.h"

namespace OSWin
{

class DetachedLauncher : public IProcessLauncher
{
public:
    // Starts the program in a new session through an intermediate child that exits at once, so it is
    // never the game's child to reap; false, with an ERROR line, when it could not be run.
    bool Launch(const System::TVector<System::TString>& arguments) override;
};

} // namespace OSWin
