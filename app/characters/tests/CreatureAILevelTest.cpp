// A creature under its own creature AI in a level played by the game on real physics: dropped at the
// start of the headless level's ground, it lands and walks on its own to the far end of the level.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/MeshInstance.h"
#include "Vorn/Game.h"
#include "Vorn/VornObject.h"
#include "support/CreatureAIRig.h"
#include "support/CreatureScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

using CharacterTest::JournalCreature;
namespace HeadlessLevel = GameTest::HeadlessLevel;

constexpr System::EntityId Walker = 0x7E571100;
// Category 1 in a group of its own: it stands on the ground.
constexpr std::int32_t WalkerCollisionMask = 0x00010002;

// The far end of the walk, past the ground's low point.
constexpr float GoalX = 30.0f;

// The headless level's ground under one mini-level zone spanning it (a creature that leaves the current
// zone dies), one to save, and a creature above the ground's start that thinks for itself every 50 ms.
void BuildWalkingLevel(GameTest::LevelBuilder& builder)
{
    builder.AddGround(HeadlessLevel::Ground, {{-70, 0, 0}, {-30, 1, 0}, {30, -1, 0}, {70, 0, 0}});
    builder.AddZone(HeadlessLevel::FirstZone, 0, Math::Vec2(-70.0f, -20.0f), Math::Vec2(140.0f, 80.0f), 1);
    auto* creature = static_cast<JournalCreature*>(JournalCreature::Inst());
    creature->SetAnimGroup("creature");
    // A skinned model: its animation passes play the creature's animations to their ends.
    creature->SetModel(System::TString("hero"));
    creature->SetStates(CharacterTest::CreatureStateList());
    creature->SetShapeType(Vorn::ST_Circle);
    creature->SetSize(Math::Vec2(2.0f, 2.0f));
    creature->SetDensity(1.0f);
    creature->SetInView(true);
    creature->SetCollisionMask(WalkerCollisionMask);
    // A creature to save: without one the level is lost at once.
    creature->SetScores(true);
    CharacterTest::AttachAI(*creature, "CreatureAI", 50.0f);
    builder.AddPiece(creature, Walker, Math::Vec2(-45.0f, 3.0f));
    builder.Flush();
}

class CreatureAILevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        // The level kit's stand-in creature holds the creature's class id: the real one takes it back.
        GameTest::LevelCreature::UnRegClass();
        GameTest::TestCreature::UnRegClass();
        CharacterTest::RegisterAIClasses();
        CharacterTest::RegisterCreatureClasses();
        CharacterTest::FillCreatureGroup();
        m_Play.Play();
    }
    void TearDown() override { m_Play.Stop(); }

    JournalCreature& Creature()
    {
        return *static_cast<JournalCreature*>(m_Rig.Manager().QueryEntity(Walker));
    }

    GameTest::LevelRig m_Rig;
    GameTest::LevelPlay m_Play{m_Rig, &BuildWalkingLevel};
};

TEST_F(CreatureAILevelTest, ACreatureLandsAndWalksOnItsOwnToTheFarEnd)
{
    ASSERT_NE(m_Rig.Manager().QueryEntity(Walker), nullptr);
    ASSERT_EQ(m_Rig.Manager().QueryEntity(Walker)->GetClassId(), JournalCreature::StaticClassId);
    JournalCreature& creature = Creature();
    ASSERT_NE(creature.GetMainObject(), nullptr) << "the creature is in play";
    int steps = 0;
    // 75 units at 7 a second take about 540 steps of 20 ms.
    while (creature.GetMainObject()->GetPosition().x < GoalX && steps < 1000)
    {
        m_Play.Step();
        ++steps;
        ASSERT_NE(m_Rig.Manager().QueryEntity(Walker), nullptr) << "lost after " << steps << " steps";
    }
    const Math::Vec2 at = creature.GetMainObject()->GetPosition();
    EXPECT_GE(at.x, GoalX) << "after " << steps << " steps";
    EXPECT_LT(steps, 600) << "at its walking speed all the way";
    EXPECT_EQ(m_Play.Game().GetMiniLevelZoneAt(at), 0);
    EXPECT_TRUE(creature.IsAlive());
    EXPECT_EQ(creature.GetMoveStateName(), "normal");
    EXPECT_NEAR(creature.GetLinearVelocity().x, 7.0f, 1.0f) << "at its walking speed";
    ASSERT_FALSE(creature.Moves.empty());
    EXPECT_EQ(creature.Moves.front(), "idle:") << "it starts standing";
    EXPECT_NE(std::find(creature.Moves.begin(), creature.Moves.end(), "normal:idle"), creature.Moves.end())
        << "then walks of its own accord";
}

// The model's skinning matrices after one camera pass of the creature, prepared as the display list does.
std::vector<Math::Mat4> DrawnPose(JournalCreature& creature, Entities::Camera& camera)
{
    creature.CameraUpdate(camera, 0);
    New3D::MeshInstance* model = creature.GetModel().Get();
    model->Prepare();
    return {model->GetTransforms(), model->GetTransforms() + model->GetNumTransforms()};
}

TEST_F(CreatureAILevelTest, APausedCreatureKeepsItsPoseFromFrameToFrame)
{
    JournalCreature& creature = Creature();
    m_Play.Steps(50);
    const New3D::MeshInstance* model = creature.GetModel().Get();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetNumTransforms(), 1u) << "a skinned model";
    Entities::EntitiesManager& manager = m_Rig.Manager();
    manager.SetGamePause(true);
    m_Play.Step();
    PieceTest::Owned<Entities::Camera> camera(static_cast<Entities::Camera*>(Entities::Camera::Inst()));
    const std::vector<Math::Mat4> posed = DrawnPose(creature, *camera);
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        m_Play.Step();
        // The frame's partition pass marks the creature moved, although it was not updated.
        creature.SetFlags(creature.GetFlags() | Entities::SceneEntity::FlagMoved);
        const std::vector<Math::Mat4> drawn = DrawnPose(creature, *camera);
        ASSERT_EQ(drawn.size(), posed.size());
        for (std::size_t j = 0; j < drawn.size(); ++j)
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(drawn[j].m[k / 4][k % 4], posed[j].m[k / 4][k % 4], 1e-4f) << "joint " << j;
    }
    manager.SetGamePause(false);
}

// Creatures dropped onto a static box from a table of heights and downward speeds: none may pass through
// its top line, which a box outlined the other way round turns to face into the box.
struct Drop
{
    float Height;
    float Speed;
};
const Drop Drops[] = {{0.5f, 0.0f},  {3.0f, 0.0f},    {3.0f, -15.0f},
                      {12.0f, 0.0f}, {12.0f, -30.0f}, {30.0f, -30.0f}};
constexpr System::EntityId FirstDropped = 0x7E571200;
constexpr System::EntityId DropGround = 0x7E5712FF;

void BuildDropLevel(GameTest::LevelBuilder& builder)
{
    builder.AddStaticBox(DropGround, Math::Vec2(0.0f, -5.0f), Math::Vec2(140.0f, 10.0f));
    builder.AddZone(HeadlessLevel::FirstZone, 0, Math::Vec2(-70.0f, -20.0f), Math::Vec2(140.0f, 120.0f), 1);
    for (std::size_t k = 0; k < std::size(Drops); ++k)
    {
        auto* creature = static_cast<JournalCreature*>(JournalCreature::Inst());
        creature->SetAnimGroup("creature");
        creature->SetStates(CharacterTest::CreatureStateList());
        creature->SetShapeType(Vorn::ST_Circle);
        creature->SetSize(Math::Vec2(2.0f, 2.0f));
        creature->SetDensity(1.0f);
        creature->SetInView(true);
        creature->SetCollisionMask(WalkerCollisionMask + static_cast<std::int32_t>(k));
        creature->SetScores(true);
        builder.AddPiece(creature, FirstDropped + static_cast<System::EntityId>(k),
                         Math::Vec2(-50.0f + 20.0f * static_cast<float>(k), 1.0f + Drops[k].Height));
    }
    builder.Flush();
}

class StaticBoxDropTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        GameTest::LevelCreature::UnRegClass();
        GameTest::TestCreature::UnRegClass();
        CharacterTest::RegisterAIClasses();
        CharacterTest::RegisterCreatureClasses();
        CharacterTest::FillCreatureGroup();
        m_Play.Play();
    }
    void TearDown() override { m_Play.Stop(); }

    GameTest::LevelRig m_Rig;
    GameTest::LevelPlay m_Play{m_Rig, &BuildDropLevel};
};

TEST_F(StaticBoxDropTest, CreaturesDroppedOnAStaticBoxStayOnItsTop)
{
    for (std::size_t k = 0; k < std::size(Drops); ++k)
    {
        auto* creature = static_cast<Vorn::Character*>(
            m_Rig.Manager().QueryEntity(FirstDropped + static_cast<System::EntityId>(k)));
        ASSERT_NE(creature, nullptr) << k;
        creature->SetLinearVelocity(Math::Vec2(0.0f, Drops[k].Speed), 0);
    }
    for (int step = 0; step < 150; ++step)
    {
        m_Play.Step();
        for (std::size_t k = 0; k < std::size(Drops); ++k)
        {
            auto* creature = static_cast<Vorn::Character*>(
                m_Rig.Manager().QueryEntity(FirstDropped + static_cast<System::EntityId>(k)));
            ASSERT_NE(creature, nullptr) << "drop " << k << ", step " << step;
            ASSERT_GT(creature->GetMainObject()->GetPosition().y, 0.5f)
                << "drop " << k << " (height " << Drops[k].Height << ", speed " << Drops[k].Speed
                << ") passed the top at step " << step;
        }
    }
}

} // namespace
