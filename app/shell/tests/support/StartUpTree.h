// A game-data tree small enough to write for one test, that holds what the engine and game start-up
// read: the language file and one translation group, the three fonts over the DejaVu Sans face, object
// templates (the game, zoom and replay cameras, one spline ground), the worlds' light files, the pointer
// layout of two pointers, and the start-up, lgame and page scripts. The start-up script records in the
// Lua global "startup" that it ran; lgame's Update counts its calls in "lgameUpdates"; each page script
// adds its page's name and a blank to "pageScripts".
//
// StartUpRig mounts such a tree (or a game tree it is given) as the game data and a user folder as "@",
// and holds the application with a display record and user settings of its own, on the recording device.
// Start is the framework's Init, as the program calls it; Stop (or else the destructor) then quits the
// application as the program does.
#pragma once

#include "New3D/DisplayInfo.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/MyApp.h"

#include <memory>
#include <string>

namespace ShellTest
{

// Writes the tree into the folder.
void WriteStartUpTree(const TestSupport::ScratchFolder& folder);

// An application whose start makes the engine's managers and nothing else, for tests that open the
// display themselves and draw through the frame loop without the game.
class ManagersOnlyApp : public MyApp
{
public:
    using MyApp::MyApp;

protected:
    bool OnInit() override;
};

class StartUpRig
{
public:
    // On a start-up tree of its own, in a window of 640 by 480.
    StartUpRig();
    // On the game tree in the folder (no game data when it is empty), in a window of that size.
    StartUpRig(const std::string& gameData, unsigned width, unsigned height);
    ~StartUpRig();
    StartUpRig(const StartUpRig&) = delete;
    StartUpRig& operator=(const StartUpRig&) = delete;

    // The framework's Init, whose OnInit starts the engine on the tree; the result of InitEngine.
    bool Start();
    // The framework's Quit, once; the destructor stops a started application that was not stopped.
    void Stop();

    MyApp& App() { return *m_App; }
    New3D::DisplayInfo& Display() { return m_DisplayInfo; }
    // The start-up tree the rig wrote; an empty folder when it was given a game tree.
    const TestSupport::ScratchFolder& Data() const { return m_Data; }
    const TestSupport::ScratchFolder& User() const { return m_User; }
    TestSupport::LogCapture& Log() { return m_Log; }

private:
    void Open(const std::string& gameData, unsigned width, unsigned height);

    TestSupport::ScratchFolder m_Data;
    TestSupport::ScratchFolder m_User;
    TestSupport::LogCapture m_Log;
    New3D::DisplayInfo m_DisplayInfo;
    Vorn::GlobalInfo* m_Settings = nullptr;
    std::unique_ptr<MyApp> m_App;
    bool m_Started = false;
    bool m_Stopped = false;
};

} // namespace ShellTest
