// What the shell's tests and benchmark share: the application on the recording device with the engine's
// managers, globals of the test's own (a state machine whose states record what reaches them, the four
// draw batches, the interface's drawer), live input devices fed frame by frame, a driven millisecond clock, a
// mounted data folder and a record of calls in the order they came.
#pragma once

#include "GameState/ISMState.h"
#include "New3D/DisplayInfo.h"
#include "System/IManager.h"
#include "Vorn/MyApp.h"
#include "support/RenderRig.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace Input
{
struct InputEvent;
}

namespace ShellTest
{

// The calls the rig's recorders saw, as words separated by blanks: "managers", "state", "draw",
// "lgame", "event"... Tests read and clear it.
std::string& Calls();
void Record(const std::string& word);

// A game state that records its beginnings ("begin(name)"), steps ("state(step,first)") and camera
// updates ("draw").
class RecordingState : public GameState::ISMState
{
    CF_DECLARE_CLASS(RecordingState, GameState::ISMState, 0x5E11A001)

public:
    void BeginState(const System::TString& previousName) override;
    void Update(float step, bool firstStep) override;
    void CameraUpdate(Entities::Camera& camera, unsigned drawingFlags) override;
};

// Stand-ins for the level editor (its ClassId) and for the play page that derives from it.
class EditorStandIn : public RecordingState
{
    CF_DECLARE_CLASS(EditorStandIn, RecordingState, 0x00091968)
};

class PlayPageStandIn : public EditorStandIn
{
    CF_DECLARE_CLASS(PlayPageStandIn, EditorStandIn, 0x00101968)
};

// A manager of the registry that records its updates ("managers").
class RecordingManager : public System::IManager
{
public:
    void Update(float dt) override;
    const char* GetName() const override { return "RecordingManager"; }
    System::EntityId GetId() const override { return 0x5E11A0FF; }
};

class ShellRig
{
public:
    // The display opens at 640 by 480 on the recording device; the steps are 20 ms as after engine
    // initialisation. The state machine holds "Game" (a RecordingState, current), "Editor" and "PlayPage".
    // The Lua function ShellRecord(word) records a word; lgame starts with functions that do nothing.
    ShellRig();
    ~ShellRig();
    ShellRig(const ShellRig&) = delete;
    ShellRig& operator=(const ShellRig&) = delete;

    MyApp& App() { return *m_App; }
    RenderTest::DrivenClock& Clock() { return m_Clock; }
    RenderTest::RenderRig& Render() { return *m_Render; }
    RenderTest::DataFolder& Data() { return *m_Data; }
    GameState::SM& Machine() { return *m_App->GetGlobals().StateMachine; }

    // Runs the Lua source, then makes the global "lgame" what `require('lgame')` gives.
    void RunLua(const std::string& source);
    // Applies one input frame of these events to the devices, as the pump would.
    void Input(std::initializer_list<Input::InputEvent> events);
    // Loads the DejaVu Sans face at 16 pixels as the font "sans", the first and so the default one; true
    // when it loaded.
    bool LoadFont();

private:
    RenderTest::DrivenClock m_Clock;
    std::unique_ptr<RenderTest::DataFolder> m_Data;
    std::unique_ptr<RenderTest::RenderRig> m_Render;
    New3D::DisplayInfo m_DisplayInfo;
    std::unique_ptr<MyApp> m_App;
};

} // namespace ShellTest
