// Triggers and triggerable pieces on the channels of a real game over the level kit: the shared switch,
// the mini-level gate, auto-off, touch, crossing, click and the manual generator, the timed trigger, and
// the look that follows a triggerable piece's state.
#include "CF/ClassFactory.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Door.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/TimedTrigger.h"
#include "Vorn/Trigger.h"
#include "Vorn/Triggerable.h"
#include "Vorn/VornObject.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace TriggerChannelTests
{

using Vorn::Door;
using Vorn::TimedTrigger;
using Vorn::Trigger;

// The same ids go to the builder and into each piece's collision mask through Shape, and the tests
// find their pieces again by them in Get. Mover is the crate that touches or crosses a trigger.
constexpr System::EntityId First = 0x7C1A0001;
constexpr System::EntityId Second = 0x7C1A0002;
constexpr System::EntityId Third = 0x7C1A0003;
constexpr System::EntityId Mover = 0x7C1A0010;
// In mini-level 0 and in mini-level 1 of the kit's level.
const Math::Vec2 InZero(-40.0f, 10.0f);
const Math::Vec2 InOne(40.0f, 10.0f);

// Effect lists are read by colour number, counting from one, so the order of the names matters: in
// {"red", "green"} colour 1 gets "red" and colour 2 gets "green".
CF::ArrayOfStrings Names(std::initializer_list<const char*> names)
{
    CF::ArrayOfStrings list;
    for (const char* name : names)
        list.Append(name);
    return list;
}

// Keeps the loop sound's state instead of playing it.
class LoopRecordingTrigger : public Trigger
{
public:
    // Volume and pitch are dropped. Cue stays set after a stop, since StopLoopSound clears Playing
    // alone, so a test must read Playing to learn whether the loop still runs.
    void PlayLoopSound(const System::TString& cue, float /*volume*/, float /*pitch*/) override
    {
        Cue = cue;
        Playing = true;
    }
    void StopLoopSound() override { Playing = false; }

    System::TString Cue;
    bool Playing = false;
};

// A floating 2 x 10 piece of the kit's level.
template <class T> T* Shape(T* piece, const char* color, System::EntityId id)
{
    // The piece comes back with its own type, so a caller can go on setting trigger or door
    // properties before handing it to the builder. Without gravity and with the body fixed it
    // stays where AddPiece puts it, however many steps a test plays.
    piece->SetColor(color);
    piece->SetShapeType(Vorn::ST_Rect);
    piece->SetSize(Math::Vec2(2.0f, 10.0f));
    piece->SetGravityApplies(false);
    piece->SetFixed(true);
    piece->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
    return piece;
}

// A test describes its pieces in the function it gives to Play, fetches them by id with Get, then
// acts on them directly and counts steps of 20 ms. What the channel holds is read through
// RedSwitch, the flag that toggling flips, and RedValue, the amount that was fed; the two change
// at different times.
class TriggerChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, which is one reason
        // why it checks m_Play before stopping it.
        ASSERT_TRUE(m_Scene.Ok());
        Vorn::Triggerable::RegClass();
        Trigger::RegClass();
        TimedTrigger::RegClass();
        Door::RegClass();
        // The inheritance table is built after the four registrations, so that it can take in the
        // classes the tests create.
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // LevelPlay takes the build function without arguments for it, so the extra pieces have to
        // be stored before the level is built. The single step at the end means that a test's own
        // step count starts from a level that has already been updated once.
        HazardTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        m_Play->Step();
    }
    void TearDown() override
    {
        // A test that never calls Play, such as the one on effect lists, leaves m_Play null.
        if (m_Play)
            m_Play->Stop();
    }

    template <class T> static T& Get(System::EntityId id)
    {
        // The cast is unchecked: T must be a type that the piece under this id really has, and the
        // level must be playing.
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    Vorn::Game& Game() { return m_Play->Game(); }
    // Player 1 is the channel of the pieces coloured "Red"; "Green" is 2. The mini-level is part
    // of the key, and 0 is where InZero lies.
    bool RedSwitch(int miniLevel = 0) { return Game().GetPlayerFlag(1, miniLevel); }
    float RedValue(int miniLevel = 0) { return Game().GetPlayerValue(1, miniLevel); }

    // Adds the registered effect actors playing `effect` to `seen` (an actor of an effect without
    // emitters ends soon after it starts); returns how many were ever seen.
    static std::size_t SeeEffects(const char* effect, std::set<System::EntityId>& seen)
    {
        // Ids collect in the caller's set over several calls, so an actor seen in two steps counts
        // once and one that has ended still counts. A caller has to look while an actor is
        // registered, since one that came and went between two calls is missed.
        for (const auto& entry : Entities::EntitiesManager::Inst().GetEntities())
        {
            if (auto* actor = dynamic_cast<Entities::EffectActor*>(entry.second);
                actor && actor->GetEffect() == effect)
                seen.insert(entry.first);
        }
        return seen.size();
    }

    // The toucher travels as an untyped pointer inside the message, and its id is passed
    // separately to OnTriggerContact, so a caller must make both name the same piece.
    static Msg::Message Touch(Vorn::RigidBody* toucher)
    {
        Msg::Message touch(Vorn::Animated::TouchEvent);
        touch.SetEvent(true);
        touch.SetVoidData(toucher);
        return touch;
    }

    // The scene is declared before the play because the play is built on the scene's rig: members
    // are destroyed in reverse order, so the play goes first.
    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(TriggerChannelTest, AnEffectListGivesNothingBelowColourOneOrBeyondItsEnd)
{
    const CF::ArrayOfStrings effects = Names({"red", "green"});
    // Colour n reads entry n - 1. The rows take both sides of each limit: 0 and -1 lie below the
    // first entry, 2 is the last of the two names, and 3 is one past it.
    const struct
    {
        int Color;
        const char* Effect;
    } rows[] = {{-1, ""}, {0, ""}, {1, "red"}, {2, "green"}, {3, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(Vorn::EffectOfColor(effects, row.Color), row.Effect) << row.Color;
}

TEST_F(TriggerChannelTest, TwoTriggersOfAColourShareOneSwitchAndBothFeedItFromTheNextStep)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            builder.AddPiece(Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", First), First, InZero);
            builder.AddPiece(Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", Second), Second,
                             InZero + Math::Vec2(10.0f, 0.0f));
            builder.AddPiece(Shape(static_cast<Door*>(Door::Inst()), "Red", Third), Third,
                             InZero + Math::Vec2(20.0f, 0.0f));
        });
    Trigger& first = Get<Trigger>(First);
    Trigger& second = Get<Trigger>(Second);
    ASSERT_EQ(first.GetMiniLevelId(), 0);
    // The toggle happens between steps and flips the flag at once, while the value needs two
    // steps: in the first the triggers add to it, and in the second the sum can be read. The door
    // reads the value, so it follows with the same delay.
    first.Toggle();
    EXPECT_TRUE(first.IsSwitchOn());
    EXPECT_TRUE(second.IsSwitchOn()) << "the switch is the colour's, not the trigger's";
    EXPECT_EQ(RedValue(), 0.0f) << "what triggers add is seen a step later";
    m_Play->Step();
    EXPECT_EQ(RedValue(), 0.0f) << "added in this step";
    m_Play->Step();
    EXPECT_EQ(RedValue(), 1.0f) << "both fed, capped at 1";
    EXPECT_TRUE(Get<Door>(Third).IsTriggered());
    second.Toggle();
    EXPECT_FALSE(first.IsSwitchOn()) << "either trigger switches the colour off";
    // Two steps again, because what was added before the switch went off is still readable for one
    // more step.
    m_Play->Steps(2);
    EXPECT_EQ(RedValue(), 0.0f);
}

TEST_F(TriggerChannelTest, ATriggerOutsideThePlayedMiniLevelSwitchesNothingUnlessItMovesPlayOn)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            for (System::EntityId id : {First, Second})
            {
                auto* trigger = Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", id);
                // Push-once makes an accepted toggle visible: the trigger locks itself when it
                // switches, so an unlocked trigger afterwards proves that the toggle was refused.
                // The flag of mini-level 0 would not show that.
                trigger->SetPushOnce(true);
                trigger->SetIsUsedForMiniLevelTransition(id == Second);
                // Both triggers stand in mini-level 1, at x = 40 and x = 50, so the transition
                // flag is the one setting in which they differ.
                builder.AddPiece(trigger, id, InOne + Math::Vec2(id == First ? 0.0f : 10.0f, 0.0f));
            }
        });
    Trigger& plain = Get<Trigger>(First);
    Trigger& transition = Get<Trigger>(Second);
    ASSERT_EQ(plain.GetMiniLevelId(), 1);
    plain.Toggle();
    transition.Toggle();
    EXPECT_FALSE(plain.IsLocked()) << "mini-level 1 is not current: nothing happened";
    EXPECT_TRUE(transition.IsLocked()) << "the transition flag skips the mini-level test";

    // Mini-level 1 current, its zone not active yet (no creature stands in it).
    Game().ChangeMiniLevel(1);
    // The two assertions that follow pin down the cause: with mini-level 1 current, the refusal of
    // the next toggle can no longer come from the mini-level test, which leaves the inactive zone.
    m_Play->Step();
    ASSERT_EQ(Game().GetCurrentMiniLevelId(), 1);
    ASSERT_FALSE(Game().GetMiniLevelZone(1)->IsActive());
    plain.Toggle();
    EXPECT_FALSE(plain.IsLocked()) << "its zone is inactive";
}

TEST_F(TriggerChannelTest, AutoOffEndsTheChannelAfterItsTimeEvenForALockedTrigger)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* trigger = Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", First);
            // At 20 ms a step, 3000 ms are 150 steps, so the test looks once after 149 steps and
            // once after one more.
            trigger->SetAutoOffDuration(3000.0f);
            trigger->SetPushOnce(true);
            builder.AddPiece(trigger, First, InZero);
        });
    Trigger& trigger = Get<Trigger>(First);
    // The count lives in a singleton and may carry over from earlier tests, so it is compared with
    // its value at the start and not with a fixed number.
    const int clicks = Vorn::GameManager::Inst().GetToggleSwitchCount();
    trigger.OnGrabbed(0);
    EXPECT_TRUE(RedSwitch());
    EXPECT_TRUE(trigger.IsLocked());
    EXPECT_EQ(Vorn::GameManager::Inst().GetToggleSwitchCount(), clicks + 1);
    // The release makes the second grab a new click. The switch staying on and the count standing
    // still then both show that the lock refused it, though the lock does not keep auto-off from
    // ending the channel.
    trigger.OnGrabReleased();
    trigger.OnGrabbed(0);
    EXPECT_TRUE(RedSwitch()) << "a locked trigger ignores clicks";
    EXPECT_EQ(Vorn::GameManager::Inst().GetToggleSwitchCount(), clicks + 1);
    m_Play->Steps(149);
    EXPECT_TRUE(RedSwitch()) << "2980 ms";
    m_Play->Step();
    EXPECT_FALSE(RedSwitch()) << "3000 ms";
    // These 200 steps are 4000 ms, longer than one whole auto-off time, so a timer that started
    // over would have toggled the switch on again by now.
    m_Play->Steps(200);
    EXPECT_FALSE(RedSwitch()) << "off stays off";
    EXPECT_LT(trigger.GetAutoOffTimer(), 0.0f) << "the timer of a switch that is off runs no more";
}

TEST_F(TriggerChannelTest, ATouchSwitchesOnceUntilTheToucherHasBeenAwayForItsIgnoreTime)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* trigger = Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", First);
            trigger->SetTriggerOnTouch(true);
            builder.AddPiece(trigger, First, InZero);
            builder.AddCrate(Mover, InZero + Math::Vec2(10.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
        });
    Trigger& trigger = Get<Trigger>(First);
    auto& crate = Get<Vorn::RigidBody>(Mover);
    // The crate is not yet allowed to trigger, so this touch must neither switch nor start an
    // ignore time; otherwise the first touch of the loop below would be swallowed.
    trigger.OnTriggerContact(Mover, Touch(&crate));
    EXPECT_FALSE(RedSwitch()) << "a piece that cannot trigger";
    crate.SetCanTrigger(true);
    // Twenty steps are 400 ms, more than three ignore times of 120 ms. If a touch did not renew
    // the time, the switch would flip several times in this loop.
    for (int step = 0; step < 20; ++step)
    {
        trigger.OnTriggerContact(Mover, Touch(&crate));
        m_Play->Step();
    }
    EXPECT_TRUE(RedSwitch()) << "a resting piece switches once: each touch renews its 120 ms";
    // The loop ended with a step after its last touch, so 20 ms have already passed, and four more
    // steps make 100. The touch that follows is ignored but renews the time, which is why the next
    // wait is six full steps, 120 ms, and not one.
    m_Play->Steps(4);
    trigger.OnTriggerContact(Mover, Touch(&crate));
    EXPECT_TRUE(RedSwitch()) << "100 ms after the last touch";
    m_Play->Steps(6);
    trigger.OnTriggerContact(Mover, Touch(&crate));
    EXPECT_FALSE(RedSwitch()) << "120 ms after the last touch: it switches again";
}

TEST_F(TriggerChannelTest, ACrossingSwitchesByItsDirectionWithinTheLineOnceAStep)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* trigger = Shape(static_cast<Trigger*>(Trigger::Inst()), "Red", First);
            // The crate is meant to pass through, so the trigger is not physical. The crate itself
            // starts 20 above it without gravity, and its motion is set by hand in each row.
            trigger->SetPhysical(false);
            builder.AddPiece(trigger, First, InZero);
            auto& crate = builder.AddCrate(Mover, InZero + Math::Vec2(0.0f, 20.0f), Math::Vec2(1.0f, 1.0f));
            crate.SetCanTrigger(true);
            crate.SetGravityApplies(false);
        });
    Trigger& trigger = Get<Trigger>(First);
    auto& crate = Get<Vorn::RigidBody>(Mover);
    // The half length of 1.5 used in the rows is half of this radius, so a change of the piece's
    // size or of the radius rule would make the limits 1.4 and 1.6 meaningless.
    ASSERT_FLOAT_EQ(trigger.GetRadius(), 3.0f);
    const Math::Vec2 origin = trigger.GetBodyOrigin2D();
    // Offsets from the trigger's body origin: along X crosses, along Y is the line (half length 1.5).
    const struct
    {
        // Going toward larger x is an enter and toward smaller x an exit. What counts along Y is
        // where the path meets the line, not where it ends: from (-1, -1.6) to (1, 1.6) both ends
        // lie beyond 1.5, yet the path crosses at y = 0 and switches. The last row stays on one
        // side and never crosses.
        bool OnEnter, OnExit;
        Math::Vec2 From, To;
        // Null means that no switch is expected; a text is the exact log of the one crossing that
        // is.
        const char* Log;
    } rows[] = {
        {true, false, {-1, 0}, {1, 0}, "Enter\n"},      {true, false, {1, 0}, {-1, 0}, nullptr},
        {false, true, {-1, 0}, {1, 0}, nullptr},        {false, true, {1, 0}, {-1, 0}, "Exit\n"},
        {true, true, {-1, 1.4f}, {1, 1.4f}, "Enter\n"}, {true, true, {-1, 1.6f}, {1, 1.6f}, nullptr},
        {true, true, {-1, -1.6f}, {1, -1.6f}, nullptr}, {true, true, {-1, -1.6f}, {1, 1.6f}, "Enter\n"},
        {true, true, {1, 0}, {2, 0}, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.From.x << "," << row.From.y << " -> " << row.To.x << ","
                                        << row.To.y << " enter " << row.OnEnter << " exit " << row.OnExit);
        // A piece that crossed is remembered for the step, so time has to pass between rows, or
        // the crate would still count as handled from the row before.
        m_Play->Steps(2);
        trigger.SetTriggerOnEnter(row.OnEnter);
        trigger.SetTriggerOnExit(row.OnExit);
        Vorn::VornObject* object = crate.GetMainObject();
        // The crossing test works on the way from start position to position, so setting both
        // moves the crate across in one go without playing a step.
        object->SetPosition(origin + row.To);
        object->SetStartPosition(origin + row.From);
        const bool before = RedSwitch();
        TestSupport::LogCapture log;
        // The second argument picks which list of handled pieces is used. A crossing row therefore
        // switches with true, is ignored with true again and switches back with false, so that
        // each row leaves the switch as it found it. The log is read after the first call, before
        // the third can add to it.
        trigger.ProcessCrossing(&crate, true);
        EXPECT_EQ(RedSwitch() != before, row.Log != nullptr);
        EXPECT_EQ(log.Text(), row.Log ? row.Log : "");
        trigger.ProcessCrossing(&crate, true);
        EXPECT_EQ(RedSwitch() != before, row.Log != nullptr) << "the piece is in this step's list";
        trigger.ProcessCrossing(&crate, false);
        EXPECT_EQ(RedSwitch(), before) << "a crossing switches again through the list the other path fills";
    }
}

TEST_F(TriggerChannelTest, ClickableAndPhysicalDecideWhatTheCursorAndThePiecesMeet)
{
    auto* trigger = static_cast<Trigger*>(Trigger::Inst());
    const struct
    {
        bool Clickable, Generator;
        int Type;
    } rows[] = {{true, false, 1}, {true, true, 3}, {false, false, 0}, {false, true, 0}};
    for (const auto& row : rows)
    {
        // The generator flag counts only on a clickable trigger, where it raises the type from 1
        // to 3; without clickable the type is 0 either way.
        trigger->SetClickable(row.Clickable);
        trigger->SetManualGenerator(row.Generator);
        EXPECT_EQ(trigger->GetInteractionType(), row.Type) << row.Clickable << row.Generator;
    }
    EXPECT_TRUE(trigger->AcceptsContactWith(nullptr));
    trigger->SetPhysical(false);
    EXPECT_FALSE(trigger->AcceptsContactWith(nullptr)) << "pieces pass through";
    // This trigger was never added to a level, so the test has to destroy it itself.
    trigger->Destruct(true);
}

TEST_F(TriggerChannelTest, AHeldGeneratorFeedsTheChannelWhileTheControllerTurnsInCircles)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            // The recording class is not registered with the class factory, so it is created with
            // new instead of through Inst.
            auto* trigger = Shape(new LoopRecordingTrigger(), "Red", First);
            trigger->SetManualGenerator(true);
            trigger->SetIdleEffects(Names({"idle_red"}));
            // Both lists are needed: idle effects alone attach nothing, and the look checked below
            // has one effect of each kind.
            trigger->SetTriggerEffects(Names({"on_red"}));
            builder.AddPiece(trigger, First, InZero);
        });
    auto& generator = Get<LoopRecordingTrigger>(First);
    generator.OnGrabbed(0);
    ASSERT_EQ(generator.GetHoldingCursor(), 0);
    // One second of an unchanging acceleration: the controller is held but does not turn, so
    // nothing may be fed.
    for (int step = 0; step < 50; ++step)
    {
        Game().SetCursorAcceleration(0, 0.0f, 9.8f, 0.0f, 1.0f);
        m_Play->Step();
    }
    EXPECT_EQ(RedValue(), 0.0f) << "held still";
    EXPECT_FALSE(generator.Playing);
    EXPECT_FALSE(RedSwitch()) << "a generator feeds without switching";

    // Round the origin once the 5 the generator takes off x is added: radius 20, a turn a second.
    float time = 0.0f;
    for (int step = 0; step < 150; ++step)
    {
        time += GameTest::LevelPlay::StepMs / 1000.0f;
        const float angle = 2.0f * 3.14159265f * time;
        // Each 20 ms step turns the vector by 7.2 degrees. The first one gives x = 5 + 19.84 and y
        // = 2.51, which is a point on the circle of radius 20 once the 5 is taken off. The 150
        // steps make three turns.
        Game().SetCursorAcceleration(0, 5.0f + 20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f, 1.0f);
        m_Play->Step();
    }
    EXPECT_GT(RedValue(), 0.2f);
    EXPECT_TRUE(generator.Playing);
    EXPECT_EQ(generator.Cue, "running");
    // This refers to the trigger's own map, so the visibility read after the release is the
    // current one and not a copy from here.
    const auto& effects = generator.GetAttachedEffects();
    ASSERT_NE(generator.GetTriggerEffectId(), 0u);
    EXPECT_TRUE(effects.at(generator.GetTriggerEffectId()).Visible);
    EXPECT_FALSE(effects.at(generator.GetIdleEffectId()).Visible);

    generator.OnGrabReleased();
    EXPECT_EQ(generator.GetHoldingCursor(), -1);
    m_Play->Step();
    EXPECT_FALSE(generator.Playing) << "let go";
    EXPECT_TRUE(effects.at(generator.GetIdleEffectId()).Visible);
}

TEST_F(TriggerChannelTest, ATimedTriggerTogglesAfterItsWaitAndEachPeriodUntilItsCountIsUsed)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* timed = Shape(static_cast<TimedTrigger*>(TimedTrigger::Inst()), "Red", First);
            timed->SetInitialWait(500.0f);
            // A frequency of 1 means one toggle a second, so after the wait of 500 ms the three
            // toggles fall at 500, 1500 and 2500 ms. The second trigger keeps its defaults, to
            // show what happens without a wait.
            timed->SetFrequency(1.0f);
            timed->SetNumTriggers(3);
            builder.AddPiece(timed, First, InZero);
            auto* eager = Shape(static_cast<TimedTrigger*>(TimedTrigger::Inst()), "Green", Second);
            builder.AddPiece(eager, Second, InZero + Math::Vec2(10.0f, 0.0f));
        });
    auto& timed = Get<TimedTrigger>(First);
    auto& eager = Get<TimedTrigger>(Second);
    // This is 2000 ms, four times the initial wait, so a countdown that ran before the start
    // message would have toggled by now.
    m_Play->Steps(100);
    EXPECT_EQ(timed.GetToggleCount(), 0) << "no start message, no toggle";
    EXPECT_FALSE(RedSwitch());

    Game().StartMiniLevel();
    ASSERT_TRUE(timed.HasMiniLevelStarted());
    m_Play->Step();
    EXPECT_EQ(eager.GetToggleCount(), 1) << "no initial wait: the first update toggles";
    EXPECT_TRUE(Game().GetPlayerFlag(2, 0));

    std::vector<int> toggledAt;
    // Step 1 after the start was played above, so counting goes on at 2: step 25 is 25 * 20 = 500
    // ms. The loop runs to 6000 ms, far past step 175, where a fourth toggle would fall.
    for (int step = 2; step <= 300; ++step)
    {
        const int before = timed.GetToggleCount();
        m_Play->Step();
        if (timed.GetToggleCount() != before)
            toggledAt.push_back(step);
    }
    EXPECT_EQ(toggledAt, (std::vector<int>{25, 75, 125})) << "at 500, 1500 and 2500 ms";
    EXPECT_FALSE(timed.CanFireAgain());
    EXPECT_TRUE(RedSwitch()) << "three toggles leave it on";
    EXPECT_TRUE(eager.CanFireAgain()) << "100 never runs out";
}

TEST_F(TriggerChannelTest, ATimedTriggerWithoutAFrequencyTogglesOnce)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* timed = Shape(static_cast<TimedTrigger*>(TimedTrigger::Inst()), "Red", First);
            // A frequency of zero has no finite period, so the countdown after the first toggle
            // must still be a number and must not bring a second one.
            timed->SetFrequency(0.0f);
            builder.AddPiece(timed, First, InZero);
        });
    auto& timed = Get<TimedTrigger>(First);
    Game().StartMiniLevel();
    m_Play->Steps(50);
    EXPECT_EQ(timed.GetToggleCount(), 1);
    // A NaN is unequal to itself, so this comparison fails for a NaN and for no other value.
    EXPECT_EQ(timed.GetCountdown(), timed.GetCountdown()) << "no NaN";
    EXPECT_TRUE(RedSwitch());
}

TEST_F(TriggerChannelTest, TheLookFollowsTheStateAndTheOneShotPlaysAtEachChange)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            auto* both = Shape(static_cast<Door*>(Door::Inst()), "Red", First);
            both->SetIdleEffects(Names({"idle_red"}));
            both->SetTriggerEffects(Names({"on_red"}));
            both->SetOneShotTriggerEffect("burst");
            builder.AddPiece(both, First, InZero);
            auto* idleOnly = Shape(static_cast<Door*>(Door::Inst()), "Red", Second);
            idleOnly->SetIdleEffects(Names({"idle_red"}));
            builder.AddPiece(idleOnly, Second, InZero + Math::Vec2(10.0f, 0.0f));
            auto* colourless = Shape(static_cast<Door*>(Door::Inst()), "No color", Third);
            colourless->SetIdleEffects(Names({"idle_red"}));
            colourless->SetTriggerEffects(Names({"on_red"}));
            colourless->SetOneShotTriggerEffect("burst");
            builder.AddPiece(colourless, Third, InZero + Math::Vec2(20.0f, 0.0f));
        });
    Door& both = Get<Door>(First);
    // The map is the door's own, so the same reference shows the visibility after each later step.
    const auto& effects = both.GetAttachedEffects();
    ASSERT_EQ(effects.size(), 2u) << "attached at the level start";
    EXPECT_TRUE(effects.at(both.GetIdleEffectId()).Visible);
    EXPECT_FALSE(effects.at(both.GetTriggerEffectId()).Visible);
    EXPECT_TRUE(Get<Door>(Second).GetAttachedEffects().empty()) << "idle effects alone show nothing";
    EXPECT_TRUE(Get<Door>(Third).GetAttachedEffects().empty()) << "no colour, no look";
    std::set<System::EntityId> bursts;
    EXPECT_EQ(SeeEffects("burst", bursts), 0u) << "no change at the start";

    // The value is added once, by hand and between steps, so it is readable in the next step
    // alone. That gives exactly one change to on and, a step later, one back to off.
    Game().AddPlayerValue(1, 0, 1.0f);
    m_Play->Step();
    EXPECT_TRUE(both.WasTriggered());
    EXPECT_FALSE(Get<Door>(Third).WasTriggered());
    EXPECT_TRUE(effects.at(both.GetTriggerEffectId()).Visible);
    EXPECT_FALSE(effects.at(both.GetIdleEffectId()).Visible);
    m_Play->Step();
    EXPECT_FALSE(both.WasTriggered()) << "nothing fed it again";
    EXPECT_EQ(SeeEffects("burst", bursts), 1u) << "registered at the step after it was made";
    // The burst for switching off was made in the step before and is registered in this one. The
    // test looks after each step because a burst actor does not last.
    m_Play->Step();
    EXPECT_EQ(SeeEffects("burst", bursts), 2u) << "off plays it too";
    // With no further change no further burst may come, so the count of different actors stays at
    // two.
    m_Play->Steps(5);
    EXPECT_EQ(SeeEffects("burst", bursts), 2u);
    EXPECT_EQ(effects.size(), 2u) << "attached once";
}

} // namespace TriggerChannelTests
