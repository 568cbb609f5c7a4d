// Two mini-levels played through on the real physics world by the real game: the creatures gather in the
// first checkpoint, which fills and is checkpointed, walk out when the mini-level starts, are saved by the
// goal, whose exit gate opens as the next mini-level begins; there they gather, walk and are saved again,
// and the level is won.
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "System/AutoMemStream.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/Character.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "Vorn/MoveState.h"
#include "Vorn/PieceSkin.h"
#include "Vorn/VornObject.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

using Vorn::Character;
using Vorn::MiniLevelCheckPoint;
using Vorn::MiniLevelTrigger;

// Mini-level k spans x from -70 + 70 k to 70 k; in each a checkpoint on the left and a goal on the right.
constexpr System::EntityId PlayGround = 0x7E5D0001;
constexpr System::EntityId FirstPlayZone = 0x7E5D0010;
constexpr System::EntityId FirstCheckPoint = 0x7E5D0020;
constexpr System::EntityId FirstGoal = 0x7E5D0030;
constexpr System::EntityId FirstWalker = 0x7E5D0040;
constexpr int PlayZoneCount = 2;
constexpr int WalkerCount = 2;
const char* const ExitGateTemplate = "ExitGate";
void BuildTwoMiniLevels(GameTest::LevelBuilder& builder)
{
    builder.AddGround(PlayGround, {{-80, 0, 0}, {0, 0, 0}, {80, 0, 0}});
    for (int k = 0; k < PlayZoneCount; ++k)
    {
        const float left = -70.0f + 70.0f * static_cast<float>(k);
        const auto offset = static_cast<System::EntityId>(k);
        builder.AddZone(FirstPlayZone + offset, k, Math::Vec2(left, -20.0f), Math::Vec2(70.0f, 80.0f),
                        WalkerCount);
        builder.AddCheckPoint(FirstCheckPoint + offset, Math::Vec2(left + 5.0f, 0.0f));
        builder.AddGoal(FirstGoal + offset, Math::Vec2(left + 35.0f, 0.0f), ExitGateTemplate);
    }
    builder.AddCharacter(FirstWalker, Math::Vec2(-60.0f, 1.5f), Vorn::CG_Male);
    builder.AddCharacter(FirstWalker + 1, Math::Vec2(-56.0f, 1.5f), Vorn::CG_Female);
    builder.Flush();
}

// The classes of the level's pieces beside the kit's, registered before the kit builds its inheritance
// table. The real creature takes the creature's class id first, so the kit's own creature stays unused.
struct MiniLevelClasses
{
    MiniLevelClasses()
    {
        Vorn::RegisterEnumerations();
        Vorn::RegisterPieceSkinEnum();
        Entities::FSM::RegClass();
        Vorn::MoveState::RegClass();
        Vorn::Character::RegClass();
        Vorn::MiniLevelCheckPoint::RegClass();
        Vorn::MiniLevelTrigger::RegClass();
        Vorn::MiniLevelTriggerOut::RegClass();
    }
};

// A checkpoint gate's part of the game's checkpoint stream while it holds both walkers, which were made
// without a template: its entity and class ids, the count, two empty names.
std::vector<std::uint8_t> CheckPointRecord(System::EntityId gate)
{
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](const void* value, std::size_t size)
    {
        const auto* first = static_cast<const std::uint8_t*>(value);
        bytes.insert(bytes.end(), first, first + size);
    };
    for (std::uint32_t word :
         {static_cast<std::uint32_t>(gate), static_cast<std::uint32_t>(MiniLevelCheckPoint::StaticClassId),
          static_cast<std::uint32_t>(WalkerCount)})
        put(&word, sizeof(word));
    const std::uint16_t empty = 0;
    for (int k = 0; k < WalkerCount; ++k)
        put(&empty, sizeof(empty));
    return bytes;
}

bool HoldsRecord(const System::AutoMemStream& stream, const std::vector<std::uint8_t>& record)
{
    const auto* first = static_cast<const std::uint8_t*>(stream.GetMemory());
    const auto* last = first + stream.GetSize();
    return first && std::search(first, last, record.begin(), record.end()) != last;
}

class MiniLevelPlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_Folder.WriteFile(
            "templates/ExitGate.tpl",
            "<Template parent=\"MiniLevelTriggerOut\"><Fixed>1</Fixed><Size>(2,2)</Size></Template>");
        System::FileAccessor::Inst()->Mount("gates", m_Folder.Path(), System::FileAccessor::Read);
        CF::TemplateFactory::Inst().LoadTemplates("gates/templates/", false, false);
    }

    template <class T> T& Piece(System::EntityId id)
    {
        auto* piece = dynamic_cast<T*>(m_Rig.Manager().QueryEntity(id));
        EXPECT_NE(piece, nullptr) << std::hex << id;
        return *piece;
    }
    Character& Walker(int k) { return Piece<Character>(FirstWalker + static_cast<System::EntityId>(k)); }
    MiniLevelCheckPoint& CheckPoint(int k)
    {
        return Piece<MiniLevelCheckPoint>(FirstCheckPoint + static_cast<System::EntityId>(k));
    }
    MiniLevelTrigger& Goal(int k)
    {
        return Piece<MiniLevelTrigger>(FirstGoal + static_cast<System::EntityId>(k));
    }
    Vorn::Game& Game() { return m_Play.Game(); }

    // Steps until the condition holds, at most `limit` steps; the creatures walk right when asked, as their
    // AI would. Headless no animation pass plays a scripted animation to its end, so a creature's win
    // animation is ended here as its end would: until then the zones would not take the creature in.
    template <class Condition> bool StepUntil(Condition condition, int limit, bool walk)
    {
        for (int step = 0; step < limit; ++step)
        {
            if (condition())
                return true;
            if (walk)
                for (int k = 0; k < WalkerCount; ++k)
                {
                    // A creature the level lost walks no more; the checks after the walk tell.
                    auto* walker = dynamic_cast<Character*>(
                        m_Rig.Manager().QueryEntity(FirstWalker + static_cast<System::EntityId>(k)));
                    if (!walker)
                        continue;
                    if (walker->IsAnimationScripted())
                        walker->SetScriptedAction(nullptr, false);
                    Vorn::VornObject* body = walker->GetMainObject();
                    body->SetLinearVelocity(Math::Vec2(WalkSpeed, body->GetLinearVelocity().y));
                }
            m_Play.Step();
        }
        return condition();
    }

    // Faster than the goal's row pulls its creatures back to their places.
    static constexpr float WalkSpeed = 10.0f;

    MiniLevelClasses m_Classes;
    GameTest::LevelRig m_Rig;
    GameTest::LevelPlay m_Play{m_Rig, &BuildTwoMiniLevels};
    TestSupport::ScratchFolder m_Folder;
};

TEST_F(MiniLevelPlayTest, TheCreaturesGatherWalkAndAreSavedThroughBothMiniLevelsAndTheLevelIsWon)
{
    TestSupport::LogCapture log;
    m_Play.Play();
    const auto waits = [this](int count)
    { return [this, count]() { return m_Play.Callback().Count("waitplayer") == count; }; };

    // Mini-level 0, checkpointed by the level start: the creatures stand in its checkpoint, which fills.
    ASSERT_TRUE(StepUntil(waits(1), 50, false));
    EXPECT_EQ(log.Count("MiniLevelCheckPoint is full\n"), 1);
    EXPECT_EQ(CheckPoint(0).GetHeld().size(), 2u);
    Game().StartMiniLevel();
    EXPECT_TRUE(CheckPoint(0).IsOpen());
    EXPECT_FALSE(CheckPoint(1).IsOpen());

    // They walk out into the goal and are saved; the game moves on and the goal opens its gate.
    ASSERT_TRUE(StepUntil([this]() { return Game().GetRequestedMiniLevelId() == 1; }, 1500, true));
    for (int k = 0; k < WalkerCount; ++k)
        EXPECT_EQ(Walker(k).GetDestinationMiniLevelId(), 1) << k;
    EXPECT_TRUE(CheckPoint(0).GetHeld().empty());
    EXPECT_EQ(Goal(0).GetHeld().size(), 2u);
    EXPECT_TRUE(Goal(0).IsOpen());
    ASSERT_TRUE(Goal(0).IsGateLoaded());
    auto& gate = Piece<Vorn::MiniLevelTriggerOut>(Goal(0).GetGateId());
    EXPECT_EQ(gate.GetCurrentMoveNode(), gate.GetOpenAnimation());
    EXPECT_FALSE(Goal(1).IsOpen());

    // Mini-level 1 begins when they come in; they gather in its checkpoint, once full the game takes the
    // mini-level's automatic checkpoint.
    EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 0);
    ASSERT_TRUE(StepUntil(waits(2), 3000, true));
    EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 1);
    EXPECT_TRUE(HoldsRecord(m_Play.Stream(), CheckPointRecord(FirstCheckPoint + 1)))
        << "the gate records its two creatures, made without a template";
    EXPECT_EQ(log.Count("MiniLevelCheckPoint is full\n"), 2);
    EXPECT_EQ(Goal(0).GetHeld().size(), 0u) << "let go once wholly outside";
    Game().StartMiniLevel();
    EXPECT_TRUE(CheckPoint(1).IsOpen());

    // The last goal saves them and the level is won.
    ASSERT_TRUE(
        StepUntil([this]() { return Game().GetPendingEndState() == Vorn::IGame::Victory; }, 1500, true));
    EXPECT_EQ(Goal(1).GetHeld().size(), 2u);
    ASSERT_TRUE(StepUntil([this]() { return Game().GetEndState() == Vorn::IGame::Victory; }, 200, false));
    EXPECT_EQ(m_Play.Callback().Count("win"), 1);
    EXPECT_EQ(m_Play.Callback().Count("loose"), 0);
}

} // namespace
