// The scripted demo level played through the program with recorded input: Play, Go, the plank dragged over
// the gap. The first line's crossing slows time, shows the plank and throws the crate; the line before the
// goal brings time and the game camera back; the creatures are saved.
#include "Cam/CameraManager.h"
#include "Cam/FixedCameraMode.h"
#include "Entities/EntitiesManager.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/RigidBody.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptedCameras.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <strings.h>
#include <vector>

namespace ScriptedLevelDemoTests
{

using EditorTest::DemoEditorRig;
using EditorTest::RecordedFrames;
using Vorn::Piece;

const char* const ScriptedLevel = "DATA/levels/mountains/scripted_cameras.blv";
// Frames from Play to Go, the drag's lift, carry, lowering and hold, and the most the level may take to be
// won.
constexpr int FramesToGo = 60;
constexpr int DragLiftFrames = 15;
constexpr int DragCarryFrames = 45;
constexpr int DragLowerFrames = 15;
constexpr int DragHoldFrames = 25;
constexpr int MostFrames = 3000;
// How far above its rest the plank is carried over the gap, and above it let go.
constexpr float CarryHeight = 6.0f;
constexpr float LetGoHeight = 1.0f;

Piece* FindByTemplate(Vorn::LevelEditor& page, const char* name)
{
    for (Piece* piece : page.GetPieces())
        if (strcasecmp(piece->GetTemplate().c_str(), name) == 0)
            return piece;
    return nullptr;
}

TEST(ScriptedLevelDemoTest, CrossingTheLinesSlowsTimeShowsThePlankThrowsTheCrateAndTheLevelIsWon)
{
    DemoEditorRig rig;
    ASSERT_FALSE(rig.DemoFolder().empty()) << "the test command names the demo data's folder";
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    Vorn::LevelEditor& page = rig.Page();
    rig.Dialogs().QueueFile(ScriptedLevel);
    page.OnOpenLevelButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(rig.Frames(1));
    ASSERT_EQ(page.GetOpenedLevelPath(), ScriptedLevel);

    page.OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(page.IsPlaying());
    Vorn::Game* game = page.GetGame() ? page.GetGame()->GetGame() : nullptr;
    ASSERT_NE(game, nullptr);
    Cam::CameraManager* cameras = page.GetContext() ? page.GetContext()->Cameras : nullptr;
    ASSERT_NE(cameras, nullptr);
    Piece* plank = FindByTemplate(page, "Plank");
    Piece* crate = FindByTemplate(page, "Crate");
    ASSERT_NE(plank, nullptr);
    ASSERT_NE(crate, nullptr);
    const System::EntityId plankId = plank->GetId();
    const System::EntityId crateId = crate->GetId();

    ASSERT_TRUE(rig.Frames(FramesToGo));
    page.StartMiniLevel();
    ASSERT_TRUE(rig.Frames(1));
    // As a hand does: lifted, carried over the gap and lowered onto it, centred between the two edges at
    // x = -20 and 20. Slid along at its rest height, the plank tips on the block under the far side and its
    // leading end jams against the near edge.
    const Math::Vec3 plankAt = plank->GetPosition();
    Math::Vec2 pointer = rig.ScreenPoint(plankAt);
    RecordedFrames drag;
    drag.Frame({RecordedFrames::Move(pointer)}).Frame().Frame({"button 0 down"});
    const auto moveTo = [&](const Math::Vec3& world, int frames)
    {
        const Math::Vec2 from = pointer;
        pointer = rig.ScreenPoint(world);
        for (int i = 1; i <= frames; ++i)
            drag.Frame({RecordedFrames::Move(from + (pointer - from) * (static_cast<float>(i) / frames))});
    };
    moveTo(Math::Vec3(plankAt.x, plankAt.y + CarryHeight, 0.0f), DragLiftFrames);
    moveTo(Math::Vec3(0.0f, plankAt.y + CarryHeight, 0.0f), DragCarryFrames);
    moveTo(Math::Vec3(0.0f, plankAt.y + LetGoHeight, 0.0f), DragLowerFrames);
    drag.Idle(DragHoldFrames).Frame({"button 0 up"});

    bool slowed = false;
    bool plankShown = false;
    bool crateThrown = false;
    bool backToNormal = false;
    bool gameCameraBack = false;
    int frame = 0;
    const auto watch = [&]
    {
        ++frame;
        const float scale = game->GetTimeScale();
        slowed |= scale == 0.5f;
        if (slowed && scale == 1.0f)
            backToNormal = true;
        Cam::ICameraMode* shown =
            cameras->GetPendingMode() ? cameras->GetPendingMode() : cameras->GetCurrentMode();
        auto* plankNow = static_cast<Piece*>(Entities::EntitiesManager::Inst().QueryEntity(plankId));
        if (slowed && !backToNormal && shown == &Vorn::SACamera::GetView() && plankNow)
        {
            const Math::Vec3 lookat = Vorn::SACamera::GetView().GetLookat();
            plankShown |= (Math::Vec2(lookat.x, lookat.y) -
                           Math::Vec2(plankNow->GetPosition().x, plankNow->GetPosition().y))
                              .Length() < 5.0f;
        }
        if (auto* crateNow =
                static_cast<Vorn::RigidBody*>(Entities::EntitiesManager::Inst().QueryEntity(crateId)))
            crateThrown |= slowed && crateNow->GetLinearVelocity().y > 20.0f;
        if (backToNormal && shown == page.GetGameCameraMode())
            gameCameraBack = true;
    };
    ASSERT_TRUE(rig.Play(drag.Text(), watch));
    for (int i = 0; i < MostFrames && game->GetEndState() == Vorn::IGame::Playing; ++i)
    {
        ASSERT_TRUE(rig.Frames(1));
        watch();
    }
    EXPECT_TRUE(slowed) << "the first line halves the time scale";
    EXPECT_TRUE(plankShown) << "the scripted view looks at the plank";
    EXPECT_TRUE(crateThrown) << "the crate flies up";
    EXPECT_TRUE(backToNormal) << "the line before the goal brings the scale back";
    EXPECT_TRUE(gameCameraBack) << "and then the game camera";
    EXPECT_EQ(game->GetEndState(), Vorn::IGame::Victory) << "after " << frame << " frames";
    EXPECT_EQ(rig.Log().Text().find("ERROR>"), std::string::npos);
    page.OnStopButton(nullptr, nullptr, nullptr);
}

TEST(ScriptedLevelDemoTest, BothFormsOfTheLevelKeepTheScriptLinks)
{
    DemoEditorRig rig;
    ASSERT_FALSE(rig.DemoFolder().empty()) << "the test command names the demo data's folder";
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    Vorn::LevelEditor& page = rig.Page();
    for (const char* path :
         {"DATA/levels/mountains/scripted_cameras.blv", "DATA/levels/mountains/scripted_cameras.xlv"})
    {
        SCOPED_TRACE(path);
        rig.Dialogs().QueueFile(path);
        page.OnOpenLevelButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(rig.Frames(1));
        // Each line watches both creatures; the first fires three actions, the one before the goal one.
        std::vector<std::size_t> targets;
        for (Piece* piece : page.GetPieces())
        {
            if (piece->GetClassId() != Vorn::SELineTrigger::StaticClassId)
                continue;
            auto* line = static_cast<Vorn::SELineTrigger*>(piece);
            EXPECT_EQ(line->GetRelationshipIds().size(), 2u);
            targets.push_back(line->GetTargetIds().size());
        }
        EXPECT_EQ(targets, std::vector<std::size_t>({3, 1}));
    }
}

} // namespace ScriptedLevelDemoTests
