// Spawners in a real game over the level kit: the templates used in turn, the pending count, the mini-level
// gate, the channel of a coloured spawner, the hold at the "SPAW" tag and the release, the rests between
// releases, bad templates and the paces a hand-written file can set.
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Game.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/Spawner.h"
#include "Vorn/VornObject.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace SpawnerTests
{

using Vorn::Spawner;

// The expected log text in the bad template test spells this id out, so the two have to change
// together.
constexpr System::EntityId SpawnerId = 0x7C1B0001;
constexpr System::EntityId Listener = 0x7C1B00FF;
// Over the ground of mini-level 0 and of mini-level 1 of the kit's level.
const Math::Vec2 InZero(-40.0f, 20.0f);
const Math::Vec2 InOne(40.0f, 20.0f);
// Where the test model carries "SPAW", below the spawner's centre.
const Math::Vec3 SpawnSpot(0.0f, -4.0f, 0.0f);
// The 30 frames of "spawn_vorn" at 30 frames a second, in milliseconds.
constexpr float SpawnMs = 1000.0f;

CF::ArrayOfStrings Names(std::initializer_list<const char*> names)
{
    CF::ArrayOfStrings list;
    for (const char* name : names)
        list.Append(name);
    return list;
}

// What the creation callbacks heard, in order.
struct Heard
{
    // Kept only for comparing addresses. The created piece is recorded by id instead, so a test
    // looks it up again and can notice that it is gone.
    Vorn::Piece* Creator;
    System::EntityId Created;
    std::string Template;
    System::EntityId Listener;
    bool Animated;
};
// Global because Record is passed as a plain function and has no object to write to. It outlives a
// single test, so the fixture empties it on both sides of each one.
std::vector<Heard> g_Heard;

// The listener is the id given to AddCreationCallback, handed back with each piece. The template
// name is copied into a string, so the entry stays readable after the piece is destroyed.
void Record(Vorn::Piece* creator, Vorn::Piece* created, System::EntityId listener)
{
    g_Heard.push_back({creator, created->GetId(), created->GetTemplate().c_str(), listener,
                       dynamic_cast<Vorn::Animated*>(created) != nullptr});
}

// The length follows from the frame count at 30 frames a second: 30 frames last 1000 ms, 15 last
// 500 ms. Blending is always on, looping only on request.
Anim::KeyframedAnimation* Still(System::EntityId id, const char* name, unsigned frames, bool loop,
                                System::TVector<Anim::KeyframedAnimation::Marker> markers = {})
{
    const std::uint32_t flags = Anim::FileFormat::AnimBlending | (loop ? Anim::FileFormat::AnimLoop : 0u);
    return new Anim::KeyframedAnimation(id, name, frames, 30.0f, flags, std::move(markers), {});
}

class SpawnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
        // that checks m_Play.
        ASSERT_TRUE(m_Scene.Ok());
        // Registered before the inheritance table is built, so that the table can include the
        // class.
        Spawner::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        Math::Mat4 spot = Math::Mat4::Identity;
        spot.SetPosition(SpawnSpot);
        HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "spawner", {System::FourCC("COLO")},
                                     {{System::FourCC("SPAW"), spot}});
        // One second of spawning: made at frame 2, let go at frame 18 of 30.
        Anim::AnimationManager::Inst()
            .QueryGroup("spawners", true)
            ->Refill({
                // GetSpawnAnimation gives the 30-frame one. At speed 1 its markers fall about 67
                // ms and 600 ms in, so a piece is held for roughly 533 ms; at speed 2 for half of
                // that.
                Still(1, "idle", 60, true),
                Still(2, "spawnstart", 9, false),
                Still(3, "spawn_vorn", 30, true, {{2.0f, "spawn"}, {18.0f, "release"}}),
                Still(4, "spawnend", 9, false),
                Still(5, "victory", 15, false),
                Still(6, "defeat", 15, false),
            });
        const auto write = [this](const std::string& name, const std::string& text) {
            m_Scene.Rig().Meshes().WriteFile("templates/spawned/" + name + ".tpl",
                                             {text.begin(), text.end()});
        };
        // The balls derive from Animated and the box below from DynamicBody. That difference
        // decides whether a spawner holds the piece until the release marker or lets it go at
        // once.
        for (const char* ball : {"Ball1", "Ball2", "Ball3"})
            write(ball,
                  "<Template parent=\"Animated\"><ShapeType>ST_Circle</ShapeType><Size>(2,2)</Size>"
                  "<UsesAnimations>false</UsesAnimations><CollisionMask>131071</CollisionMask></Template>");
        write("Box",
              "<Template parent=\"DynamicBody\"><Size>(2,2)</Size><CollisionMask>131071</CollisionMask>"
              "</Template>");
        // Comes after the writes, since it reads the folder they fill.
        CF::TemplateFactory::Inst().LoadTemplates("templates/spawned/", false, false);
        g_Heard.clear();
    }
    void TearDown() override
    {
        // Tests that play several levels stop and reset each one themselves, which leaves nothing
        // to stop here.
        if (m_Play)
            m_Play->Stop();
        g_Heard.clear();
    }

    // The kit's level with one spawner of the colour at the place, its three ball templates in turn, set up
    // further by `setup`; one step in, with a listener.
    Spawner& Play(const char* color, const Math::Vec2& at, std::function<void(Spawner&)> setup = nullptr)
    {
        // The builder function captures by value, so it does not depend on this call's locals. For
        // `color` only the pointer is copied, which suits the string literals the tests pass.
        HazardTest::SetExtras(
            [=](GameTest::LevelBuilder& builder)
            {
                auto* spawner = static_cast<Spawner*>(Spawner::Inst());
                spawner->SetModel(System::TString("spawner"));
                spawner->SetAnimGroup("spawners");
                spawner->SetColor(color);
                spawner->SetShapeType(Vorn::ST_Rect);
                spawner->SetSize(Math::Vec2(8.0f, 4.0f));
                spawner->SetFixed(true);
                spawner->SetGravityApplies(false);
                spawner->SetCollisionMask(GameTest::LevelBuilder::BodyMask(SpawnerId));
                spawner->SetSpawned(Names({"Ball1", "Ball2", "Ball3"}));
                // Runs after the defaults so that it can override them, the template list
                // included, and before the spawner joins the level.
                if (setup)
                    setup(*spawner);
                builder.AddPiece(spawner, SpawnerId, at);
            });
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // Get dereferences its result unchecked, so the level is played and stepped once before
        // the spawner is looked up. StartMiniLevel is left to the test, and until then the spawner
        // rests.
        m_Play->Step();
        Spawner& spawner = Get<Spawner>(SpawnerId);
        spawner.AddCreationCallback(&Record, Listener);
        return spawner;
    }

    // Gives null for an id that is gone and for an entity of another type, so it suits checks that
    // something is missing.
    template <class T> static T* Find(System::EntityId id)
    {
        return dynamic_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    // Only for entities known to exist with that type; a null from Find would be dereferenced.
    template <class T> static T& Get(System::EntityId id) { return *Find<T>(id); }
    Vorn::Game& Game() { return m_Play->Game(); }

    // Steps until the condition holds, at most `limit` steps; whether it held.
    bool StepUntil(const std::function<bool()>& done, int limit = 1000)
    {
        // The condition is tested before each step and once more after the last, so one that
        // already holds costs no step, and a condition that also records things sees the state
        // after each step.
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            m_Play->Step();
        }
        return done();
    }

    // Feeds the red channel of mini-level 0 by `value` before each of `count` steps.
    void FeedRed(float value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Game().AddPlayerValue(1, 0, value);
            m_Play->Step();
        }
    }

    static std::vector<std::string> HeardTemplates()
    {
        std::vector<std::string> names;
        for (const Heard& heard : g_Heard)
            names.push_back(heard.Template);
        return names;
    }

    // Declared before m_Play, so it is destroyed after it; the level uses this scene's rig.
    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(SpawnerTest, AColourlessSpawnerUsesItsListInTurnOnceItsMiniLevelHasStarted)
{
    Spawner& spawner = Play("No color", InZero, [](Spawner& s) { s.SetSpawnFrequency(2.0f); });
    m_Play->Steps(100);
    EXPECT_EQ(spawner.GetPhase(), Spawner::Resting) << "no start message, no release";
    EXPECT_EQ(spawner.GetReleasedCount(), 0);

    Game().StartMiniLevel();
    m_Play->Step();
    EXPECT_NE(spawner.GetPhase(), Spawner::Resting) << "no initial wait: the first update starts the cycle";
    // Waits for the callbacks and not for the released count, because a release is counted before
    // its piece arrives.
    ASSERT_TRUE(StepUntil([&] { return g_Heard.size() == 8; }));
    // Time for a ninth release, which must not come. Eight releases over three templates give two
    // full rounds and then Ball1 and Ball2.
    m_Play->Steps(300);
    EXPECT_EQ(HeardTemplates(), (std::vector<std::string>{"Ball1", "Ball2", "Ball3", "Ball1", "Ball2",
                                                          "Ball3", "Ball1", "Ball2"}));
    EXPECT_EQ(spawner.GetReleasedCount(), 8);
    EXPECT_EQ(spawner.GetPhase(), Spawner::Resting) << "closed after its count";
    for (const Heard& heard : g_Heard)
    {
        EXPECT_EQ(heard.Creator, &spawner);
        EXPECT_EQ(heard.Listener, Listener);
        EXPECT_TRUE(heard.Animated);
    }
}

TEST_F(SpawnerTest, TheReleasesStillToComeCountForTheScoreTypeTheGameAsksAbout)
{
    Spawner& spawner = Play("No color", InZero,
                            [](Spawner& s)
                            {
                                s.SetSpawnFrequency(2.0f);
                                s.SetSpawnsScore(true);
                                s.SetSpawnScoreType(Vorn::CST_Male);
                            });
    // Read while all eight releases are still to come, and compared as a difference so that other
    // pieces in the level do not matter.
    const int malesBefore = Game().GetNumPending(Vorn::CST_Male);
    EXPECT_EQ(spawner.GetPendingCount(Vorn::CST_All), 8);
    Game().StartMiniLevel();
    ASSERT_TRUE(StepUntil([&] { return spawner.GetReleasedCount() == 3; }));
    // Three of eight are out, which leaves 5. They count for their own score type and for CST_All,
    // and give 0 for the other types.
    const struct
    {
        Vorn::CharacterScoreType Kind;
        int Pending;
    } rows[] = {{Vorn::CST_All, 5}, {Vorn::CST_Male, 5}, {Vorn::CST_Female, 0}, {Vorn::CST_Other, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(spawner.GetPendingCount(row.Kind), row.Pending) << row.Kind;
    EXPECT_EQ(Game().GetNumPending(Vorn::CST_Male), malesBefore - 3) << "the game sums the pieces' counts";

    // Five releases are still to come, yet none of them counts once the spawner does not score.
    spawner.SetSpawnsScore(false);
    EXPECT_EQ(spawner.GetPendingCount(Vorn::CST_All), 0);
}

TEST_F(SpawnerTest, ASpawnerWaitsForItsOwnMiniLevelAndItsActiveZone)
{
    Spawner& spawner = Play("No color", InOne);
    ASSERT_EQ(spawner.GetMiniLevelId(), 1);
    // Three conditions are met one after another, with a wait after the first two to show that
    // neither is enough: the start message with the spawner's own id, the current mini-level, and
    // the active zone. The message goes straight to the spawner because the game is still in
    // mini-level 0.
    Msg::Message start(Spawner::StartMiniLevelMessage);
    start.SetIntData(1);
    spawner.ProcessMessage(0, start);
    ASSERT_TRUE(spawner.HasMiniLevelStarted());
    m_Play->Steps(100);
    EXPECT_EQ(spawner.GetPhase(), Spawner::Resting) << "mini-level 0 is played";

    Game().ChangeMiniLevel(1);
    m_Play->Step();
    ASSERT_EQ(Game().GetCurrentMiniLevelId(), 1);
    ASSERT_FALSE(Game().GetMiniLevelZone(1)->IsActive());
    m_Play->Steps(100);
    EXPECT_EQ(spawner.GetPhase(), Spawner::Resting) << "its zone is not active";

    Game().GetMiniLevelZone(1)->SetActive(true);
    m_Play->Step();
    EXPECT_NE(spawner.GetPhase(), Spawner::Resting);
}

TEST_F(SpawnerTest, AColouredSpawnerRunsOnlyAboveItsThresholdAtAPaceSetByTheChannel)
{
    const struct
    {
        // The threshold lies above 0.2 and at or below 0.5. Once running, the speed is frequency
        // times channel value for this 1000 ms animation: 2 * 0.5 = 1 and 2 * 1.0 = 2. Below the
        // threshold it stays at the plain frequency, 2.
        float Value;
        bool Starts;
        float Speed; // of the spawn animation, at a frequency of 2 and a 1000 ms animation
    } rows[] = {{0.2f, false, 2.0f}, {0.5f, true, 1.0f}, {1.0f, true, 2.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Value);
        Spawner& spawner = Play("Red", InZero, [](Spawner& s) { s.SetSpawnFrequency(2.0f); });
        ASSERT_EQ(spawner.GetSpawnAnimation()->GetLength(), SpawnMs);
        Game().StartMiniLevel();
        FeedRed(row.Value, 3);
        EXPECT_EQ(spawner.GetPhase() != Spawner::Resting, row.Starts);
        EXPECT_EQ(spawner.IsTriggered(), row.Starts);
        EXPECT_FLOAT_EQ(spawner.GetSpawnAnimation()->GetSpeed(), row.Speed);
        m_Play->Stop();
        // Play assigns a new level to m_Play, and the old one would be destroyed only after the
        // new one was built. Resetting first keeps the two from overlapping; `spawner` must not be
        // used after this.
        m_Play.reset();
    }
}

TEST_F(SpawnerTest, AHeldPieceRidesTheTagAndIsLetGoThereWithTheReleaseVelocity)
{
    for (bool randomOffset : {false, true})
    {
        SCOPED_TRACE(randomOffset ? "a random offset" : "no offset");
        g_Heard.clear();
        Spawner& spawner = Play("No color", InZero,
                                [=](Spawner& s)
                                {
                                    s.SetSpawnCount(1);
                                    s.SetReleaseVelocity(Math::Vec2(3.0f, -10.0f));
                                    s.SetAddRandomOffset(randomOffset);
                                });
        Game().StartMiniLevel();
        ASSERT_TRUE(StepUntil([&] { return spawner.GetHeldPiece() != 0; }));
        auto& held = Get<Vorn::Animated>(spawner.GetHeldPiece());
        // Worked out once for the whole pass: the spawner is fixed and ignores gravity, so the tag
        // stays where it is.
        const Math::Vec3 tag = spawner.GetConcatTransform().TransformPoint(SpawnSpot);
        EXPECT_EQ(held.GetParent(), SpawnerId);
        EXPECT_FALSE(held.GetMainObject()->IsEnabled()) << "a held piece's bodies rest";
        m_Play->Step();
        EXPECT_NEAR(held.GetWorldPosition().x, tag.x, 1e-3f);
        EXPECT_NEAR(held.GetWorldPosition().y, tag.y, 1e-3f);

        // Letting go clears the held id and wakes the bodies in the same step, but the parent is
        // removed one step later. The place is therefore read from the body here, and from the
        // piece only after the next step.
        ASSERT_TRUE(StepUntil([&] { return spawner.GetHeldPiece() == 0; }));
        EXPECT_TRUE(held.GetMainObject()->IsEnabled());
        const Math::Vec2 at = held.GetMainObject()->GetPosition();
        const Math::Vec2 off(at.x - tag.x, at.y - tag.y);
        if (randomOffset)
        {
            EXPECT_LE(std::fabs(off.x), 0.5f);
            EXPECT_LE(std::fabs(off.y), 0.5f);
            // The limits alone would also accept no offset; this shows that one was really added.
            EXPECT_GT(std::fabs(off.x) + std::fabs(off.y), 0.0f);
        }
        else
        {
            EXPECT_NEAR(off.x, 0.0f, 1e-3f);
            EXPECT_NEAR(off.y, 0.0f, 1e-3f);
        }
        // Read before any further step, so that gravity has not yet changed the velocity given at
        // the release.
        const Math::Vec2 velocity = held.GetMainObject()->GetLinearVelocity();
        EXPECT_NEAR(velocity.x, 3.0f, 1e-3f);
        EXPECT_NEAR(velocity.y, -10.0f, 1e-3f);
        m_Play->Step();
        EXPECT_EQ(held.GetParent(), 0u) << "detached at the next flush";
        const Math::Vec2 body = held.GetMainObject()->GetPosition();
        EXPECT_NEAR(held.GetWorldPosition().x, body.x, 1e-3f) << "free, the piece follows its body";
        EXPECT_NEAR(held.GetWorldPosition().y, body.y, 1e-3f);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(SpawnerTest, BelowOneReleaseASecondTheSpawnerRestsBetweenReleasesAndFromOneItKeepsSpawning)
{
    const struct
    {
        // At 0.5 a release is due every 2000 ms, longer than the 1000 ms animation, so there is
        // time left to rest. At 1.5 it is due about every 667 ms, which leaves none.
        float Frequency;
        bool RestsBetween;
    } rows[] = {{0.5f, true}, {1.5f, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Frequency);
        Spawner& spawner = Play("No color", InZero, [&](Spawner& s) { s.SetSpawnFrequency(row.Frequency); });
        Game().StartMiniLevel();
        ASSERT_TRUE(StepUntil([&] { return spawner.GetReleasedCount() == 1; }));
        bool rested = false;
        // The condition doubles as an observer: StepUntil calls it around every step, so a rest
        // anywhere between the first and second release is noticed.
        ASSERT_TRUE(StepUntil(
            [&]
            {
                if (spawner.GetPhase() == Spawner::Resting)
                {
                    rested = true;
                    EXPECT_EQ(spawner.GetSpawnAnimation()->GetSpeed(), 0.0f) << "stopped while it rests";
                }
                return spawner.GetReleasedCount() == 2;
            }));
        EXPECT_EQ(rested, row.RestsBetween);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(SpawnerTest, AnUnknownOrMissingTemplateCountsItsReleaseAndMakesNothing)
{
    const struct
    {
        const char* Name;
        std::vector<const char*> Spawned;
        // An unknown name is reported at each release, so two releases give two lines. An empty
        // list is passed over in silence.
        bool Logged;
    } rows[] = {{"an unknown template", {"NoSuchPiece"}, true}, {"an empty list", {}, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        TestSupport::LogCapture log;
        Spawner& spawner = Play("No color", InZero,
                                [&](Spawner& s)
                                {
                                    CF::ArrayOfStrings names;
                                    for (const char* name : row.Spawned)
                                        names.Append(name);
                                    s.SetSpawned(names);
                                    s.SetSpawnCount(2);
                                    s.SetSpawnFrequency(2.0f);
                                });
        Game().StartMiniLevel();
        // Failed releases still count; otherwise a spawner with a bad template would never reach
        // its count and end its run.
        ASSERT_TRUE(StepUntil([&] { return spawner.GetReleasedCount() == 2; }));
        // Pieces arrive after their release is counted, so the empty list of callbacks is checked
        // only after some more steps.
        m_Play->Steps(100);
        EXPECT_TRUE(g_Heard.empty());
        EXPECT_EQ(spawner.GetHeldPiece(), 0u);
        EXPECT_EQ(spawner.GetPhase(), Spawner::Resting) << "the run ended";
        EXPECT_EQ(log.Count("LEVEL DESIGN ERROR> Spawner 0x7C1B0001: no template 'NoSuchPiece' to spawn\n"),
                  row.Logged ? 2 : 0)
            << log.Text();
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(SpawnerTest, WithoutAFrequencyTheRestNeverEndsAndWithoutASpawnAnimationThePaceIsOne)
{
    // The first release needs no wait, so it happens even at a frequency of 0. The rest after it
    // is set to the largest float, which the steps never use up.
    Spawner& timed = Play("No color", InZero, [](Spawner& s) { s.SetSpawnFrequency(0.0f); });
    Game().StartMiniLevel();
    m_Play->Steps(400);
    EXPECT_EQ(timed.GetReleasedCount(), 1) << "one release, then a rest without end";
    EXPECT_EQ(timed.GetRestTimer(), std::numeric_limits<float>::max());
    m_Play->Stop();
    m_Play.reset();

    TestSupport::LogCapture log;
    // No animation has this name, so the length is 0 and there are no markers to make or release a
    // piece. Even a full channel therefore leaves the released count at 0.
    Spawner& coloured = Play("Red", InZero, [](Spawner& s) { s.SetSpawnAnim("missing"); });
    Game().StartMiniLevel();
    FeedRed(1.0f, 20);
    EXPECT_EQ(coloured.GetSpawnAnimation()->GetLength(), 0.0f);
    EXPECT_EQ(coloured.GetSpawnAnimation()->GetSpeed(), 1.0f) << "no division by a length of 0";
    EXPECT_EQ(coloured.GetReleasedCount(), 0);
}

TEST_F(SpawnerTest, APieceThatIsNotAnimatedIsLetGoWhereItIsMadeButListenersAndTheCameraGetIt)
{
    Spawner& spawner = Play("No color", InZero,
                            [](Spawner& s)
                            {
                                s.SetSpawned(Names({"Box"}));
                                s.SetSpawnCount(1);
                            });
    Game().StartMiniLevel();
    ASSERT_TRUE(StepUntil([&] { return g_Heard.size() == 1; }));
    auto* box = Find<Vorn::DynamicBody>(g_Heard[0].Created);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(g_Heard[0].Template, "Box");
    EXPECT_EQ(spawner.GetHeldPiece(), 0u) << "not held";
    EXPECT_EQ(box->GetParent(), 0u) << "not attached";
    // The spawner's point of interest for the camera lists entities by id, and a piece that was
    // never held must be in it too.
    const auto& framed = spawner.GetGroupPointOfInterest().GetEntities();
    EXPECT_NE(std::find(framed.begin(), framed.end(), box->GetId()), framed.end());
}

TEST_F(SpawnerTest, APieceLoadedAfterItsSpawnerIsGoneStaysFree)
{
    Spawner& spawner = Play("No color", InZero, [](Spawner& s) { s.SetSpawnCount(1); });
    Game().StartMiniLevel();
    ASSERT_TRUE(StepUntil([&] { return spawner.GetReleasedCount() == 1; }));
    // The release is counted but its piece has not arrived yet, so the spawner disappears in
    // between. `spawner` is not to be used after this line.
    Entities::EntitiesManager::Inst().Release(SpawnerId, true);
    m_Play->Steps(2);
    EXPECT_EQ(Find<Spawner>(SpawnerId), nullptr);
    EXPECT_TRUE(g_Heard.empty()) << "nobody to tell";
    int balls = 0;
    // With the spawner gone no callback gives the ball's id, so it is found by its template.
    // Entities that are not pieces give null in the cast and are skipped before their template is
    // read.
    for (const auto& entry : Entities::EntitiesManager::Inst().GetEntities())
    {
        auto* piece = dynamic_cast<Vorn::Piece*>(entry.second);
        if (!piece || piece->GetTemplate() != "Ball1")
            continue;
        ++balls;
        EXPECT_EQ(piece->GetParent(), 0u);
    }
    EXPECT_EQ(balls, 1) << "the ball came all the same";
}

} // namespace SpawnerTests
