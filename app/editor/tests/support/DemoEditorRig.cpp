/*
 * Brings the application up to its editor page and then drives it with input recordings written as
 * text. Start has to succeed first, since it sets the page pointer and the screen size that Page,
 * Play and ScreenPoint read. RecordedFrames builds the text frame by frame, and Play puts the size
 * in front and hands it to the frame loop.
 */
#include "support/DemoEditorRig.h"

#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/MyApp.h"
#include "support/DemoLevelList.h"
#include "support/RecordedInput.h"

#include <cstdlib>

namespace EditorTest
{

namespace
{

const char* const EditorPage = "LevelEditor";

std::string DemoFolderOfTheCommand()
{
    // getenv gives null when the variable is not set, and a std::string must not be built from
    // null; the empty folder is what Start refuses.
    const char* folder = std::getenv("VORN_DEMO_DATA");
    return folder ? folder : "";
}

} // namespace

std::string DemoEditorRig::FirstDemoLevel() const
{
    const std::vector<std::string> files = ShellTest::DemoLevelFiles(m_DemoFolder);
    return files.empty() ? std::string() : "DATA/levels/" + files.front() + ".blv";
}

DemoEditorRig::DialogsInstalled::DialogsInstalled(OSWin::IDialogs* dialogs)
    : m_Previous(OSWin::SetDialogs(dialogs))
{
}

DemoEditorRig::DialogsInstalled::~DialogsInstalled()
{
    OSWin::SetDialogs(m_Previous);
}

// Members are built in the order the class declares them: the dialogs, their installation, then
// the rig. So the dialogs are in place before the application is made, and teardown runs the other
// way.
DemoEditorRig::DemoEditorRig()
    : m_DemoFolder(DemoFolderOfTheCommand()), m_DialogsInstalled(&m_Dialogs), m_Rig(m_DemoFolder, 1024, 768)
{
}

bool DemoEditorRig::Start()
{
    if (m_DemoFolder.empty())
    {
        Tprintf("ERROR> The test command names no demo data (VORN_DEMO_DATA)\n");
        return false;
    }
    if (!m_Rig.Start())
        return false;
    // Play writes this size into every recording, so it has to be read before the first Frames
    // call below.
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&m_Width, &m_Height);
    // As the players' screen's editor button asks, applied by the next frame's game manager.
    Vorn::GameManager::Inst().ChangeState(EditorPage);
    Frames(1);
    GameState::SM* machine = m_Rig.App().GetGlobals().StateMachine;
    GameState::ISMState* current = machine ? machine->GetCurrentState() : nullptr;
    if (!current || current->Name != EditorPage)
    {
        Tprintf("ERROR> The editor page did not become current\n");
        return false;
    }
    // Only the name comparison above backs this unchecked cast.
    m_Page = static_cast<Vorn::LevelEditor*>(current);
    return true;
}

Vorn::LevelEditor& DemoEditorRig::Page()
{
    return *m_Page;
}

bool DemoEditorRig::Play(const std::string& frames, const std::function<void()>& afterFrame)
{
    const std::string size = "size " + std::to_string(m_Width) + " " + std::to_string(m_Height) + "\n";
    return PlayThroughFrameLoop(m_Rig.App(), size + frames, m_Width, m_Height, afterFrame);
}

bool DemoEditorRig::Frames(int count)
{
    return Play(RecordedFrames().Idle(count).Text());
}

Math::Vec2 DemoEditorRig::ScreenPoint(const Math::Vec3& world) const
{
    // Without a camera this stays zero and the result is (0, height).
    Math::Vec3 screen(0.0f, 0.0f, 0.0f);
    if (Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera())
        camera->ProjectPoint(world, &screen);
    // The projection counts rows from the bottom, the pointer from the top.
    return Math::Vec2(screen.x, static_cast<float>(m_Height) - screen.y);
}

RecordedFrames& RecordedFrames::Frame(const std::vector<std::string>& events)
{
    // The number counts up from 0, so the third call writes "frame 2 20".
    m_Text += "frame " + std::to_string(m_Count++) + " " +
              std::to_string(static_cast<int>(DemoEditorRig::FrameMs)) + "\n";
    for (const std::string& event : events)
        m_Text += event + "\n";
    return *this;
}

RecordedFrames& RecordedFrames::Idle(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
    return *this;
}

std::string RecordedFrames::Move(const Math::Vec2& pixel)
{
    // The casts cut fractions off: (768.9, 384.2) gives "move 768 384".
    return "move " + std::to_string(static_cast<int>(pixel.x)) + " " +
           std::to_string(static_cast<int>(pixel.y));
}

} // namespace EditorTest
