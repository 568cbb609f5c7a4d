// The managers a playing level runs with, for the game's tests and benchmark: the mesh and piece rigs
// (render manager on the recording device, entities, meshes, sounds offline), the spline ground templates
// over written border models, the widget and input managers, the effect and point-of-interest managers,
// the level's camera and the page. Every class the level kit builds is registered, and the effect actor
// of the game's contact puffs. The rig releases the
// page's pieces before the managers go; a running game must be ended before the rig goes.
#pragma once

#include "support/MeshRig.h"
#include "support/PieceRig.h"
#include "support/TestPage.h"

#include <memory>

namespace Entities
{
class Camera;
class EntitiesManager;
} // namespace Entities

namespace GameTest
{

class LevelRig
{
public:
    // The id of the level's camera, and its height above the plane.
    static constexpr System::EntityId CameraId = 0x7E570100;
    static constexpr float CameraHeight = 100.0f;

    LevelRig();
    ~LevelRig();
    LevelRig(const LevelRig&) = delete;
    LevelRig& operator=(const LevelRig&) = delete;

    // False when the display did not open (tests then stop).
    bool Ok() const { return m_Meshes.Ok(); }
    TestPage& Page() { return *m_Page; }
    // Writes the game data the level's models and textures are read from.
    const RenderTest::MeshRig& Meshes() const { return m_Meshes; }
    Entities::EntitiesManager& Manager() { return m_Pieces.Manager(); }
    Entities::Camera& Camera() { return *m_Camera; }
    SoundTest::RecordingSoundManager& Sounds() { return m_Pieces.Sounds(); }

    // Releases every piece of the page and runs the queue, as a page clears its level.
    void ClearLevel();
    // The entities manager's part of a fixed step before the page runs the game: the pause state and the
    // pre-pass (queued requests, clock).
    void BeginStep(float dt);
    // The rest of the step after the game: every entity's update, the camera manager, the transforms.
    void EndStep(float dt);

private:
    // The mesh rig ends every manager when it goes, so it goes last.
    RenderTest::MeshRig m_Meshes;
    PieceTest::PieceRig m_Pieces;
    Entities::Camera* m_Camera = nullptr;
    std::unique_ptr<TestPage> m_Page;
};

} // namespace GameTest
