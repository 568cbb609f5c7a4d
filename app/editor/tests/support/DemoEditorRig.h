// The game program brought up in-process on the demo game tree the build makes (the folder VORN_DEMO_DATA
// names), as the program starts but on the recording device: the tree mounted as the game data, a user
// folder of its own as "@", file dialogs that answer from a queue, and the level editor page entered as
// the players' screen enters it. Frames run through the application's frame loop, each of 20 ms and so one
// fixed step, fed by recorded input in the input layer's text form.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "OSWin/ScriptedDialogs.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "support/StartUpTree.h"

#include <functional>
#include <string>
#include <vector>

namespace Vorn
{
class LevelEditor;
} // namespace Vorn

namespace EditorTest
{

class DemoEditorRig
{
public:
    static constexpr float FrameMs = 20.0f;

    DemoEditorRig();
    DemoEditorRig(const DemoEditorRig&) = delete;
    DemoEditorRig& operator=(const DemoEditorRig&) = delete;

    // Empty when the test command names no demo data.
    const std::string& DemoFolder() const { return m_DemoFolder; }
    // The level the game plays first, as the demo data lists it ("DATA/levels/<world>/<name>.blv"); empty
    // without demo data.
    std::string FirstDemoLevel() const;
    // Starts the program on the tree and enters the editor; false, with the reason logged, when either
    // fails.
    bool Start();

    Vorn::LevelEditor& Page();
    OSWin::ScriptedDialogs& Dialogs() { return m_Dialogs; }
    const TestSupport::ScratchFolder& User() const { return m_Rig.User(); }
    TestSupport::LogCapture& Log() { return m_Rig.Log(); }
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }

    // The frames ("frame" lines and what follows each, without the size) played through the frame loop;
    // after each frame `afterFrame` runs when given. False when the recording does not parse.
    bool Play(const std::string& frames, const std::function<void()>& afterFrame = {});
    // That many frames without input.
    bool Frames(int count);
    // The pixel at which the first camera showed the point in the last frame drawn.
    Math::Vec2 ScreenPoint(const Math::Vec3& world) const;

private:
    // Installs the dialogs for the rig's whole life, the application's included.
    class DialogsInstalled
    {
    public:
        explicit DialogsInstalled(OSWin::IDialogs* dialogs);
        ~DialogsInstalled();
        DialogsInstalled(const DialogsInstalled&) = delete;
        DialogsInstalled& operator=(const DialogsInstalled&) = delete;

    private:
        OSWin::IDialogs* m_Previous;
    };

    std::string m_DemoFolder;
    OSWin::ScriptedDialogs m_Dialogs;
    DialogsInstalled m_DialogsInstalled;
    ShellTest::StartUpRig m_Rig;
    Vorn::LevelEditor* m_Page = nullptr;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

// Recorded frames of FrameMs each, in the input layer's text form without the size line.
class RecordedFrames
{
public:
    // The next frame: its events, one line each ("move x y", "button 0 down"...), or none.
    RecordedFrames& Frame(const std::vector<std::string>& events = {});
    RecordedFrames& Idle(int count);
    // A "move" event to the pixel.
    static std::string Move(const Math::Vec2& pixel);
    int Count() const { return m_Count; }
    const std::string& Text() const { return m_Text; }

private:
    int m_Count = 0;
    std::string m_Text;
};

} // namespace EditorTest
