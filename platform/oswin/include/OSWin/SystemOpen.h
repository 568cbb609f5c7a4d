// Opening an address with the operating system.
//
// Only http and https addresses are opened: TSystemOpen hands them to "xdg-open" as an argument vector,
// never through a shell, and refuses anything else with an ERROR line. The program is started through the
// installed process launcher: by default one that runs it detached, so the game neither waits for it nor
// leaves it behind as a zombie; tests install a RecordingLauncher instead.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

// Opens `address` (http:// or https://, any letter case) with xdg-open; true when it was started.
// `argument` is not used: xdg-open takes the address alone.
bool TSystemOpen(const char* address, const char* argument);

namespace OSWin
{

class IProcessLauncher
{
public:
    virtual ~IProcessLauncher() = default;
    // Starts the program arguments[0] (looked up in PATH) with the whole vector as its argv; true when it
    // started.
    virtual bool Launch(const System::TVector<System::TString>& arguments) = 0;
};

// Installs `launcher` (not owned; null puts the detached launcher back) and returns the one it replaces
// (null for the detached launcher).
IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher);

// Keeps each argument vector it is asked to launch and starts nothing.
class RecordingLauncher : public IProcessLauncher
{
public:
    bool Launch(const System::TVector<System::TString>& arguments) override;

    System::TVector<System::TVector<System::TString>> Launches;
    // What Launch answers.
    bool Result = true;
};

} // namespace OSWin
