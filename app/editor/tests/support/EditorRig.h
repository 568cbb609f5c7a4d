// The level editor page with the application's managers on the recording device: the program's classes, a
// driven 20 ms step, a mounted data folder with the level-properties template "LevelProps" and a piece
// template "Crate", a background list whose entry 0 is "forest", a sound player, and the page itself
// ("EditorTest"), current in a state machine of its own and entered with a test script that records, by
// name, each event it receives.
#pragma once

#include "New3D/DisplayInfo.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"
#include "support/RenderRig.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace GameState
{
class SM;
}
namespace Input
{
struct InputEvent;
}
namespace Entities
{
class Camera;
}
namespace Math
{
struct Vec3;
}
namespace Vorn
{
class Piece;
class SplinePiece;
} // namespace Vorn

namespace EditorTest
{

class EditorRig
{
public:
    EditorRig();
    ~EditorRig();
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    MyApp& App() { return *m_App; }
    Vorn::LevelEditor& Page() { return *m_Page; }
    Vorn::SoundPlayer& Sounds() { return *m_Sounds; }
    RenderTest::DataFolder& Data() { return *m_Data; }

    // A "Crate" at the position, added to the level, registered and flushed.
    Vorn::Piece* AddCrate(float x, float y);
    // The same with a pick box of those half extents about its position (and 1 deep each way).
    Vorn::Piece* AddCrate(float x, float y, float halfWidth, float halfHeight);
    // A camera at the position looking at the level plane straight ahead of it, registered: the first
    // camera when there was none.
    Entities::Camera* AddCamera(const Math::Vec3& position);
    // A spline piece holding one of the spline editor's splines, through the points, added and registered.
    Vorn::SplinePiece* AddSplinePiece(const std::vector<Math::Vec3>& points);
    // The events the script recorded since the last call, each followed by a blank; then forgets them.
    std::string TakeEvents();
    // Applies one input frame of these events to the devices.
    void Input(std::initializer_list<Input::InputEvent> events);
    // Holds or lets go the keys, one input frame each, and reads the keyboard as the frame loop does.
    void HoldKeys(const std::vector<unsigned char>& keys, bool down);

private:
    std::unique_ptr<RenderTest::DataFolder> m_Data;
    std::unique_ptr<RenderTest::RenderRig> m_Render;
    New3D::DisplayInfo m_DisplayInfo;
    std::unique_ptr<MyApp> m_App;
    std::unique_ptr<Vorn::BackgroundManager> m_Backgrounds;
    std::unique_ptr<Vorn::SoundPlayer> m_Sounds;
    GameState::SM* m_Machine = nullptr;
    Vorn::LevelEditor* m_Page = nullptr;
};

} // namespace EditorTest
