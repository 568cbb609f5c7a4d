// What the page does for scripts beyond the game: the camera-mode switch it accepts, and an effect placed
// at a screen position through the first active camera.
#include "Cam/CameraManager.h"
#include "Cam/FixedCameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Vorn::LevelEditor;

// Calls the page directly, as a script would, and judges each call by its outcome: the mode the
// camera manager is left with, or the effect actors found among the registered entities. Effects
// are counted only after the entities manager has been flushed. Camera modes and active cameras
// are state that outlives a single call, so each check first puts them into a known state.
class LevelEditorScriptingTest : public testing::Test
{
protected:
    LevelEditor& Page() { return m_Rig.Page(); }

    // Matches the exact class id, so an actor of a derived class would not be counted; the same
    // check is what makes the downcast valid. The pointers are borrowed from the entities manager.
    std::vector<Entities::EffectActor*> Effects()
    {
        std::vector<Entities::EffectActor*> effects;
        for (const auto& entry : Entities::EntitiesManager::Inst().GetEntities())
            if (entry.second->GetClassId() == Entities::EffectActor::StaticClassId)
                effects.push_back(static_cast<Entities::EffectActor*>(entry.second));
        return effects;
    }

    // Declared before the rig, so the capture exists while the rig is built and is destroyed after
    // it.
    TestSupport::LogCapture m_Log;
    EditorTest::EditorRig m_Rig;
};

// Acceptance goes by the role given in SetCameraModes, not by class: the first fixed mode and the
// zoom mode are refused although accepted modes share their classes.
TEST_F(LevelEditorScriptingTest, OnlyTheReplayTheSecondFixedAndTheGameCameraWithoutDebugPanelsAreTaken)
{
    // The three fixed modes must be distinct objects, as the table expects different answers for
    // them.
    auto* firstFixed = static_cast<Cam::ICameraMode*>(Cam::FixedCameraMode::Inst());
    auto* secondFixed = static_cast<Cam::ICameraMode*>(Cam::FixedCameraMode::Inst());
    auto* game = static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst());
    auto* zoom = static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst());
    auto* rotating = static_cast<Cam::ICameraMode*>(Cam::FixedCameraMode::Inst());
    auto* replay = static_cast<Vorn::AutomaticCameraMode*>(Vorn::AutomaticCameraMode::Inst());
    Page().SetCameraModes(firstFixed, secondFixed, game, zoom, rotating, replay);
    auto* cameras = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    Page().SetCameraManager(cameras);

    const struct
    {
        Cam::ICameraMode* Mode;
        bool DebugPanels;
        // The mode expected afterwards. A refused request does not keep the starting mode, it
        // leaves none: the game camera with debug panels shown ends in nullptr.
        Cam::ICameraMode* Current;
    } cases[] = {
        {replay, false, replay},    {secondFixed, false, secondFixed},
        {game, false, game},        {game, true, nullptr},
        {replay, true, replay},     {firstFixed, false, nullptr},
        {rotating, false, nullptr}, {zoom, false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const auto& entry : cases)
    {
        // The loop variable is a reference into the array, so the subtraction gives the case's
        // index.
        SCOPED_TRACE(testing::Message() << "case " << (&entry - cases));
        // Each switch starts from a mode, so that "none" shows.
        cameras->SetMode(secondFixed, 0.0f, false, 1.0f, Cam::CameraManager::DoneDelegate());
        Page().GetContext()->DebugPanelsShown = entry.DebugPanels;
        Page().SetCameraMode(entry.Mode, 0.0f);
        EXPECT_EQ(cameras->GetCurrentMode(), entry.Current);
    }
    Page().GetContext()->DebugPanelsShown = false;
    // The page lets go of the manager before it is destructed, so it keeps no pointer to a dead
    // object.
    Page().SetCameraManager(nullptr);
    cameras->Destruct(true);
}

TEST_F(LevelEditorScriptingTest, AnEffectIsPlacedUnderTheScreenPointThroughTheFirstActiveCamera)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(Entities::EntitiesManager::Inst().GenerateUniqueEntityId(1));
    camera->SetPosition(Math::Vec3(10.0f, 5.0f, 100.0f));
    Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Entities::EntitiesManager::Inst().Flush();
    // Every other camera is switched off, so that this one is the first active one.
    for (Entities::Camera* other : Entities::EntitiesManager::Inst().GetCameras())
        other->SetActive(other == camera);
    // Same x and y as the camera's position, so it looks straight down the z axis from 100 to 0.
    camera->SetLookat(Math::Vec3(10.0f, 5.0f, 0.0f));
    camera->ToRenderer(); // builds its matrices, as a drawn frame does
    unsigned width = 0;
    unsigned height = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);

    // Two fractions of the screen, a depth, three scales and the effect's name.
    Page().PlayEffectTo2DPosition(0.25f, 0.75f, 0.5f, 2.0f, 3.0f, 4.0f, "puff");
    Page().PlayEffectTo2DPosition(0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, "");
    Page().PlayEffectTo2DPosition(0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, nullptr);
    Entities::EntitiesManager::Inst().Flush();
    std::vector<Entities::EffectActor*> effects = Effects();
    ASSERT_EQ(effects.size(), 1u) << "an empty name makes no effect";
    Entities::EffectActor* effect = effects.front();
    // The point of the back buffer's pixels under the fractions, at the depth, through this camera.
    Math::Vec3 expected;
    // On a display of 800 by 600, for example, the fractions give pixel (200, 450); y is not
    // flipped.
    ASSERT_TRUE(camera->UnProjectPoint(Math::Vec3(0.25f * width, 0.75f * height, 0.5f), &expected));
    const Math::Vec3 position = effect->GetPosition();
    EXPECT_NEAR(position.x, expected.x, 1e-3f);
    EXPECT_NEAR(position.y, expected.y, 1e-3f);
    EXPECT_NEAR(position.z, expected.z, 1e-3f);
    EXPECT_NE(position, Math::Vec3(0.0f, 0.0f, 0.0f));
    const Math::Mat4& transform = effect->GetTransform();
    // The scales show as the lengths of the three axes, whichever way the effect faces.
    EXPECT_NEAR(transform.GetVector(0).Length(), 2.0f, 1e-4f);
    EXPECT_NEAR(transform.GetVector(1).Length(), 3.0f, 1e-4f);
    EXPECT_NEAR(transform.GetVector(2).Length(), 4.0f, 1e-4f);

    // Without an active camera nothing is made.
    camera->SetActive(false);
    // The other cameras were switched off above, so now none is active.
    Page().PlayEffectTo2DPosition(0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, "puff");
    Entities::EntitiesManager::Inst().Flush();
    // The one effect is still the first "puff".
    EXPECT_EQ(Effects().size(), 1u);
}

} // namespace
