// The velocity forcer in a test game over the real physics world: its creature store (spacing, release
// order, break-out, the creature hooks), its touches and its running sound.
#include "Entities/EntitiesManager.h"
#include "Flatland/FixedJoint.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Character.h"
#include "Vorn/Enumerations.h"
#include "Vorn/VelForcer.h"
#include "Vorn/VornObject.h"
#include "support/ActorRig.h"
#include "support/ZoneRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{

using TriggerTest::InGame;
using Vorn::Character;
using Vorn::VelForcer;

// Both ids stay clear of each other because creatures count upwards from ForcerFirstCreature.
// Tests also name ids by hand, such as ForcerFirstCreature + 100, so a test that adds many
// creatures has to keep its counter below those.
constexpr System::EntityId ForcerId = 0x7E5F0001;
constexpr System::EntityId ForcerFirstCreature = 0x7E5F0010;
// The store location of the forcer's model, above its origin.
constexpr float StoreHeight = 1.0f;

// Keeps the last loop sound request instead of playing it.
class LoopRecordingForcer : public VelForcer
{
public:
    // Stores the request as it comes, so a test can compare cue, volume and pitch after a single
    // update.
    void PlayLoopSound(const System::TString& cue, float volume, float pitch) override
    {
        Cue = cue;
        Volume = volume;
        Pitch = pitch;
        Playing = true;
    }
    // Clears only the flag. Cue, Volume and Pitch keep the values of the last request, so they say
    // nothing about a stopped sound.
    void StopLoopSound() override { Playing = false; }

    System::TString Cue;
    float Volume = 0.0f;
    float Pitch = 0.0f;
    bool Playing = false;
};

// Owns the rig and the scene that the forcer and its creatures share. The store model is written
// once in the constructor, and AddForcer then names it for every forcer it makes.
class VelForcerTest : public testing::Test
{
protected:
    VelForcerTest()
    {
        VelForcer::RegClass();
        MeshWriter::LevelDesc level = EntityTest::RigidLevel(0.0f);
        Math::Mat4 store = Math::Mat4::Identity;
        // The tag is an unturned frame moved straight up by StoreHeight. This is why the tests
        // expect a held creature's joint offset to have y = -1: the offset runs from the creature
        // down to the forcer's origin.
        store.SetPosition(Math::Vec3(0.0f, StoreHeight, 0.0f));
        level.tags.push_back(New3D::MeshTagRecord{store, System::FourCC("SLOC"), 0});
        m_Rig.WriteLodSet("forcer", {level});
    }

    // A floating, storing, anchored forcer 6 by 2 at the position, in play.
    InGame<LoopRecordingForcer> AddForcer(const Math::Vec2& position, bool fixed = true,
                                          const std::function<void(VelForcer&)>& setUp = nullptr,
                                          LoopRecordingForcer* forcer = new LoopRecordingForcer())
    {
        forcer->SetShapeType(Vorn::ST_Rect);
        forcer->SetSize(Math::Vec2(6.0f, 2.0f));
        forcer->SetModel(System::TString("forcer"));
        forcer->SetIsAnchored(true);
        forcer->SetStoreCharacters(true);
        forcer->SetGravityApplies(false);
        forcer->SetFixed(fixed);
        // With creatures of volume 0.25 this leaves room for twelve, so the store is full only in
        // tests that lower the limit.
        forcer->SetMaxStoreVolume(3.0f);
        forcer->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
        // Runs after the defaults and before the forcer is registered and loaded. A test can
        // therefore override any default, and the forcer sees the changed value when its level is
        // loaded.
        if (setUp)
            setUp(*forcer);
        m_Rig.Register(forcer, ForcerId);
        m_Scene.Game().AddPiece(forcer);
        forcer->OnLevelLoaded();
        forcer->FeedTransform();
        // The handle takes over the forcer. Resetting it, or leaving its scope, takes the forcer
        // out of the scene's game, and several tests depend on that moment.
        return InGame<LoopRecordingForcer>(forcer, TriggerTest::InGameDeleter{&m_Scene.Game()});
    }

    Character& AddCreature(const Math::Vec2& position)
    {
        // Ids follow the order of creation, the first creature getting ForcerFirstCreature itself.
        // The release test relies on this, as its rows list creatures by id.
        Character& creature =
            m_Scene.AddCreature(position, ForcerFirstCreature + static_cast<System::EntityId>(m_Added++));
        creature.SetStoreVolume(0.25f);
        return creature;
    }

    // Physics, creatures, then the forcer, as a game step runs them.
    void Step(VelForcer& forcer, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Physics has to come first: the forcer's update then works on the joints and
            // velocities of the current step. Both get 20 milliseconds, so 50 calls make one
            // second.
            m_Scene.Step(20.0f);
            forcer.Update(20.0f);
            forcer.FeedTransform();
        }
    }

    static bool Holds(const VelForcer& forcer, const Character& creature)
    {
        // Asks the forcer's own records and not the creature's holder id. The two are separate
        // pieces of state that have to agree, so tests check them separately.
        return forcer.GetHeld().count(creature.GetId()) == 1;
    }

    TriggerTest::ZoneRig m_Rig;
    CharacterTest::WalkingScene m_Scene{m_Rig};
    int m_Added = 0;
};

// ---- the store

struct SpacingRow
{
    std::vector<float> Xs;      // creature positions, in the order they are taken in
    std::vector<float> Targets; // the target offsets of the creatures from left to right
};

// Offsets run from creature to forcer, so the leftmost creature has the largest positive x. In the
// last row the creatures sort to -3, -1, 0.5, 2 and 4 and get 5, 2.5, 0, -2.5 and -5. The spacing
// depends on how many are held: two end up 5.2 apart, five 2.5 apart.
TEST_F(VelForcerTest, HeldCreaturesAreSpreadEvenlyAndKeepTheirLeftToRightOrder)
{
    const SpacingRow rows[] = {
        {{0.5f}, {0.0f}},
        {{1.0f, -1.0f}, {2.6f, -2.6f}},
        {{2.0f, -3.0f, 0.5f, 4.0f, -1.0f}, {5.0f, 2.5f, 0.0f, -2.5f, -5.0f}},
    };
    for (const SpacingRow& row : rows)
    {
        SCOPED_TRACE(row.Xs.size());
        InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f));
        std::vector<Character*> creatures;
        for (float x : row.Xs)
        {
            creatures.push_back(&AddCreature(Math::Vec2(x, 21.0f)));
            // Each creature taken in changes the targets of those already held, so the targets are
            // read only after the whole row is stored.
            forcer->StoreCharacter(*creatures.back());
        }
        // The expected targets are listed from left to right while the creatures were stored in
        // mixed order. No physics step has run yet, so the sort sees them before any sliding
        // towards the targets.
        std::sort(creatures.begin(), creatures.end(),
                  [](const Character* a, const Character* b)
                  { return a->GetWorldPosition().x < b->GetWorldPosition().x; });
        for (std::size_t i = 0; i < creatures.size(); ++i)
        {
            const VelForcer::HeldRecord& record = forcer->GetHeld().at(creatures[i]->GetId());
            EXPECT_NEAR(record.TargetOffset.x, row.Targets[i], 1e-4f) << "creature " << i << " from the left";
            EXPECT_NEAR(record.TargetOffset.y, -StoreHeight, 1e-4f);
            EXPECT_EQ(creatures[i]->GetHolder(), ForcerId);
        }
        // The volume is the sum over the held creatures, for example 5 * 0.25 = 1.25 in the last
        // row.
        EXPECT_NEAR(forcer->GetStoredVolume(), 0.25f * static_cast<float>(creatures.size()), 1e-5f);
    }
}

TEST_F(VelForcerTest, JointOffsetsSlideTenUnitsASecondOntoTheirTargets)
{
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f));
    Character& creature = AddCreature(Math::Vec2(1.0f, 21.0f));
    forcer->StoreCharacter(creature);
    // The joint belongs to the held record, so it is fetched after storing and used only while the
    // creature stays held.
    const dJointID joint = forcer->GetHeld().at(creature.GetId()).Joint;
    const float start = Flatland::GetFixedJointOffset(joint).x;
    Step(*forcer);
    // Ten units a second over 20 milliseconds is 0.2. The creature stands to the right of the
    // forcer, so its offset starts negative and grows towards 0.
    EXPECT_NEAR(Flatland::GetFixedJointOffset(joint).x, start + 0.2f, 1e-4f);
    // Ten more steps could cover another 2.0, more than the single unit there was to close. An
    // offset that did not stop at its target would show up as overshoot here.
    Step(*forcer, 10);
    EXPECT_NEAR(Flatland::GetFixedJointOffset(joint).x, 0.0f, 1e-5f) << "stops on the target";
    EXPECT_NEAR(Flatland::GetFixedJointOffset(joint).y, -StoreHeight, 1e-5f);
}

struct ReleaseRow
{
    const char* Name;
    float Frequency;
    bool Grabbed;
    std::vector<int> Leaves; // the update in which each creature leaves, by id; -1 never
};

// At frequency 1 a period lasts 50 updates of 20 milliseconds, which gives updates 1, 51 and 101.
// A grabbed forcer ignores the period and lets one go in each update. At frequency 0 the first
// creature still leaves, but no second one follows.
TEST_F(VelForcerTest, FlaggedCreaturesLeaveOnePerPeriodInIdOrder)
{
    const ReleaseRow rows[] = {
        {"once a second", 1.0f, false, {1, 51, 101}},
        {"grabbed", 1.0f, true, {1, 2, 3}},
        {"frequency 0", 0.0f, false, {1, -1, -1}},
    };
    for (const ReleaseRow& row : rows)
    {
        SCOPED_TRACE(row.Name);
        InGame<LoopRecordingForcer> forcer = AddForcer(
            Math::Vec2(0.0f, 20.0f), true, [&](VelForcer& f) { f.SetStoreReleaseFrequency(row.Frequency); });
        std::vector<Character*> creatures;
        // The creatures are made from right to left, so ascending ids run against their order in
        // space. A release sorted by position from the left would give different results.
        for (float x : {2.0f, 0.0f, -2.0f})
        {
            creatures.push_back(&AddCreature(Math::Vec2(x, 21.0f)));
            forcer->StoreCharacter(*creatures.back());
        }
        forcer->SetGrabbed(row.Grabbed);
        // The press comes after all three are stored, so all of them are waiting when the first
        // update runs.
        forcer->OnPress(0);
        // -1 stands for a creature that is still held, and it matches the "never" entries of the
        // rows.
        std::vector<int> left(creatures.size(), -1);
        // 150 updates go past the last expected release at 101 and end just before another period
        // would start at 151.
        for (int update = 1; update <= 150; ++update)
        {
            Step(*forcer);
            for (std::size_t i = 0; i < creatures.size(); ++i)
            {
                // The test on left[i] keeps the first update in which the creature is missing.
                // Without it, later updates would overwrite the number.
                if (left[i] < 0 && !Holds(*forcer, *creatures[i]))
                    left[i] = update;
            }
        }
        EXPECT_EQ(left, row.Leaves);
        for (std::size_t i = 0; i < creatures.size(); ++i)
        {
            // The creature's side has to agree with the forcer's: the holder id is zero exactly
            // for those that left.
            EXPECT_EQ(creatures[i]->GetHolder() == 0u, left[i] > 0);
        }
        // Every row registers its forcer under the same ForcerId, so this one has to be gone
        // before the next is added.
        forcer.reset();
    }
}

TEST_F(VelForcerTest, AnOverloadedCreatureBreaksOutCappedAndIsNotRetakenNearby)
{
    // The forcer is not fixed, so it can be given a speed of its own, and a maximum force of 0
    // makes the hold break in a single update.
    InGame<LoopRecordingForcer> forcer =
        AddForcer(Math::Vec2(0.0f, 20.0f), false, [](VelForcer& f) { f.SetStoreMaxForce(0.0f); });
    Character& creature = AddCreature(Math::Vec2(0.0f, 21.0f));
    creature.SetWalkSpeed(2.0f);
    forcer->StoreCharacter(creature);
    // Only physics is stepped here. The velocities are set afterwards, so the forcer's update
    // meets exactly 4 and 20, which another physics step would have altered.
    m_Scene.Step(20.0f);
    forcer->SetLinearVelocity(Math::Vec2(4.0f, 0.0f), Vorn::PR_None);
    creature.SetLinearVelocity(Math::Vec2(20.0f, 0.0f), Vorn::PR_None);
    forcer->Update(20.0f);

    ASSERT_FALSE(Holds(*forcer, creature));
    // The creature is 20 - 4 = 16 faster than the forcer, which is cut to 3. Half the forcer's own
    // speed, 4 / 2 = 2, is added, giving 5.
    EXPECT_NEAR(creature.GetLinearVelocity().x, 3.0f + 2.0f, 1e-3f)
        << "relative speed capped at 3, plus half";
    EXPECT_EQ(creature.GetMoveStateName(), "flying");
    EXPECT_EQ(forcer->GetRecentlyReleased(), std::vector<System::EntityId>{creature.GetId()});

    // The creature is still beside the forcer. Its entry in the recently released list is what
    // keeps this touch from taking it straight back.
    forcer->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    EXPECT_FALSE(Holds(*forcer, creature)) << "recently released";

    // The body is moved directly and its transform fed before the update, which then measures a
    // distance of about 10 units and drops the entry.
    creature.GetMainObject()->SetPosition(Math::Vec2(10.0f, 21.0f));
    creature.FeedTransform();
    forcer->Update(20.0f);
    EXPECT_TRUE(forcer->GetRecentlyReleased().empty()) << "beyond StoreLeaveDistance";
}

TEST_F(VelForcerTest, ANonPhysicalForcerMeetsNothingAndHeldCreaturesPassThroughTheirHolder)
{
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f));
    Character& held = AddCreature(Math::Vec2(0.0f, 21.0f));
    Character& free = AddCreature(Math::Vec2(5.0f, 21.0f));
    forcer->StoreCharacter(held);
    // Refusing contact is limited to the creature this forcer holds; the free one beside it still
    // collides.
    EXPECT_FALSE(forcer->AcceptsContactWith(&held));
    EXPECT_TRUE(forcer->AcceptsContactWith(&free));
    EXPECT_TRUE(forcer->CanTrigger());
    // A forcer that is not physical refuses all contacts, even with no object given.
    forcer->SetPhysical(false);
    EXPECT_FALSE(forcer->AcceptsContactWith(&free));
    EXPECT_FALSE(forcer->AcceptsContactWith(nullptr));
}

// ---- the creature hooks

TEST_F(VelForcerTest, ACreatureLetsGoOfItsHolderInAZoneWhenKilledAndWhenDestroyed)
{
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f));
    Character& zoned = AddCreature(Math::Vec2(-2.0f, 21.0f));
    Character& killed = AddCreature(Math::Vec2(0.0f, 21.0f));
    // Both are held at the start, so the later checks show each one leaving by its own route:
    // entering a zone or being killed.
    for (Character* creature : {&zoned, &killed})
        forcer->StoreCharacter(*creature);

    zoned.EnterZone();
    EXPECT_FALSE(Holds(*forcer, zoned));
    EXPECT_EQ(zoned.GetHolder(), 0u);
    EXPECT_EQ(zoned.GetMoveStateName(), "normal");
    // This differs from a break-out: no entry is made, so nothing in that list would stop the
    // forcer from taking the creature again.
    EXPECT_TRUE(forcer->GetRecentlyReleased().empty()) << "a creature let go this way is not listed";

    killed.Kill(1, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_FALSE(Holds(*forcer, killed));
    // Both shares of 0.25 have been given back, so neither route leaves volume behind that would
    // make the store look fuller than it is.
    EXPECT_NEAR(forcer->GetStoredVolume(), 0.0f, 1e-6f);

    // Destroyed while held: the forcer forgets it at once.
    Character* destroyed = m_Rig.NewCreature(Math::Vec2(2.0f, 21.0f));
    destroyed->SetStoreVolume(0.25f);
    // This creature is built by hand because the test destroys it itself. Its id lies 100 above
    // the first, away from the ids AddCreature gives out.
    m_Rig.Register(destroyed, ForcerFirstCreature + 100);
    m_Scene.Game().AddPiece(destroyed);
    forcer->StoreCharacter(*destroyed);
    // The creature leaves the game and the entity list before it is destructed. No forcer update
    // runs in between, so the record has to vanish through the creature's own teardown and not
    // through a later check by the forcer.
    m_Scene.Game().RemovePiece(destroyed);
    Entities::EntitiesManager::Inst().RemoveFromList(destroyed->GetId());
    Entities::EntitiesManager::Inst().Flush();
    destroyed->Destruct(true);
    EXPECT_TRUE(forcer->GetHeld().empty());
}

TEST_F(VelForcerTest, AHolderThatIsGoneIsLoggedAndTheCreatureStaysAsItIs)
{
    Character& creature = AddCreature(Math::Vec2(0.0f, 21.0f));
    // No entity is registered under this id, so looking up the holder fails.
    creature.SetHolder(0x7E5F0FFF);
    TestSupport::LogCapture log;
    creature.EnterZone();
    EXPECT_TRUE(log.Contains("DEBUG> Missing a VelForcer for a character to be released from it\n"));
    EXPECT_EQ(creature.GetHolder(), 0x7E5F0FFFu);
    // A creature also lets go of its holder when it is destroyed, so the invented id is cleared
    // before the scene is torn down.
    creature.SetHolder(0);
}

TEST_F(VelForcerTest, ADestroyedForcerLetsItsCreaturesGo)
{
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f));
    Character& creature = AddCreature(Math::Vec2(0.0f, 21.0f));
    forcer->StoreCharacter(creature);
    forcer.reset();
    EXPECT_EQ(creature.GetHolder(), 0u);
    TestSupport::LogCapture log;
    // Entering a zone makes a creature look for its holder. A stale id left by the destroyed
    // forcer would be logged as missing here.
    creature.EnterZone();
    EXPECT_FALSE(log.Contains("Missing a VelForcer"));
}

TEST_F(VelForcerTest, AHeldCreatureOnTheGroundTellsItsHolder)
{
    struct GroundedForcer : LoopRecordingForcer
    {
        // Replaces the forcer's own reaction, so the test counts only the notification itself.
        void OnHeldCharacterGrounded() override { ++Grounded; }
        int Grounded = 0;
    };
    // The handle below knows the forcer only as a LoopRecordingForcer, so this pointer is kept to
    // read the counter. It does not own the forcer and is valid only while the handle is.
    auto* grounded = new GroundedForcer();
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f), true, nullptr, grounded);
    Character& creature = AddCreature(Math::Vec2(0.0f, 21.0f));
    forcer->StoreCharacter(creature);
    // The two calls differ only in their first argument, and only the one with true reaches the
    // holder.
    creature.TryGrab(false, Math::Vec2(0.0f, 1.0f));
    EXPECT_EQ(grounded->Grounded, 0);
    creature.TryGrab(true, Math::Vec2(0.0f, 1.0f));
    EXPECT_EQ(grounded->Grounded, 1);
}

// ---- touches

struct TouchRow
{
    const char* Name;
    // May be empty; the row then runs with the common settings only.
    std::function<void(VelForcer&, Character&)> SetUp;
    Math::Vec2 Velocity; // of the creature after the touch
    bool Taken;
};

TEST_F(VelForcerTest, ATouchTakesInForcesOrLeavesTheMover)
{
    // Without sideways speed and with a fall of 4, the outcomes can be told apart: forcing changes
    // x, attenuation changes y, and being ignored changes neither.
    const Math::Vec2 start(0.0f, -4.0f);
    // Forcing sets x to the forced velocity times the walk speed, 3 * 2 = 6, and keeps y.
    // Attenuation works in its place: 0.5 halves the fall to -2 and x stays 0. A creature that is
    // refused because the store is full or because it is protected is still forced, while one
    // above the height limit or held elsewhere is left alone.
    const TouchRow rows[] = {
        {"move speed 0", [](VelForcer&, Character& c) { c.SetWalkSpeed(0.0f); }, start, false},
        {"speed 2 on (3, 0), vertical kept", nullptr, Math::Vec2(6.0f, -4.0f), false},
        {"a forced velocity too short",
         [](VelForcer& f, Character&) { f.SetForcedVelocity(Math::Vec2(0.005f, 0.005f)); }, start, false},
        {"attenuation 0.5", [](VelForcer& f, Character&) { f.SetCurrentVelocityAttenuation(0.5f); },
         Math::Vec2(0.0f, -2.0f), false},
        {"taken in", [](VelForcer& f, Character&) { f.SetStoreCharacters(true); }, start, true},
        {"full",
         [](VelForcer& f, Character&)
         {
             f.SetStoreCharacters(true);
             // The creature's 0.25 exceeds this limit, so even an empty store has no room for it.
             f.SetMaxStoreVolume(0.2f);
         },
         Math::Vec2(6.0f, -4.0f), false},
        {"above the height limit",
         [](VelForcer& f, Character& c)
         {
             f.SetStoreCharacters(true);
             // 1.5 above the forcer's origin, where the other rows have the creature 0.5 below it.
             c.GetMainObject()->SetPosition(Math::Vec2(0.0f, 21.5f));
             c.FeedTransform();
         },
         start, false},
        {"protected",
         [](VelForcer& f, Character& c)
         {
             f.SetStoreCharacters(true);
             c.EnterZone();
         },
         Math::Vec2(6.0f, -4.0f), false},
        {"held elsewhere",
         [](VelForcer& f, Character& c)
         {
             f.SetStoreCharacters(true);
             c.SetHolder(0x7E5F0FFF);
         },
         start, false},
    };
    for (const TouchRow& row : rows)
    {
        SCOPED_TRACE(row.Name);
        InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f), true,
                                                       [](VelForcer& f)
                                                       {
                                                           f.SetForcedVelocity(Math::Vec2(3.0f, 0.0f));
                                                           // Turns off the storing that AddForcer switches on,
                                                           // so the rows that need a store enable it themselves
                                                           // after the forcer has been loaded.
                                                           f.SetStoreCharacters(false);
                                                       });
        // Beside the store location (the forcer's origin: it stored nothing at its start) and below it.
        Character& creature = AddCreature(Math::Vec2(1.0f, 19.5f));
        creature.SetWalkSpeed(2.0f);
        if (row.SetUp)
            row.SetUp(*forcer, creature);
        // Set after the row's own setup, so a setup that changes the creature's motion cannot
        // disturb the starting velocity.
        creature.SetLinearVelocity(start, Vorn::PR_None);
        forcer->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
        EXPECT_NEAR(creature.GetLinearVelocity().x, row.Velocity.x, 1e-4f);
        EXPECT_NEAR(creature.GetLinearVelocity().y, row.Velocity.y, 1e-4f);
        EXPECT_EQ(Holds(*forcer, creature), row.Taken);
        // Clears the invented holder of the "held elsewhere" row. A creature this forcer really
        // holds keeps its id, so that the forcer can let it go in the ordinary way.
        if (creature.GetHolder() != ForcerId)
            creature.SetHolder(0);
        forcer.reset();
    }
}

TEST_F(VelForcerTest, AnUpsideDownForcerTakesNobodyIn)
{
    InGame<LoopRecordingForcer> forcer =
        AddForcer(Math::Vec2(0.0f, 20.0f), true,
                  [](VelForcer& f)
                  {
                      // Half a turn about z. The matrix replaces the whole transform, including
                      // the position AddForcer set just before, so the position is put into it
                      // again.
                      Math::Mat4 turned = Math::Mat4::FromEuler(Math::Vec3(0.0f, 0.0f, 3.14159265f), 0);
                      turned.SetPosition(Math::Vec3(0.0f, 20.0f, 0.0f));
                      f.SetTransform(turned);
                  });
    Character& creature = AddCreature(Math::Vec2(0.0f, 19.5f));
    creature.SetWalkSpeed(2.0f);
    forcer->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    EXPECT_FALSE(Holds(*forcer, creature));
}

// ---- the running sound

TEST_F(VelForcerTest, TheRunningSoundFollowsTheSpeed)
{
    struct SoundRow
    {
        float Speed;
        bool Playing;
        float Volume;
        float Pitch;
    };
    // The pitch is (speed - 10) / 75 + 0.5: 40 / 75 + 0.5 = 1.033 at speed 50, and 112.5 / 75 +
    // 0.5 = 2 at 122.5. At speed 10 the sound is off.
    const SoundRow rows[] = {
        {10.0f, false, 0.0f, 0.0f},
        {50.0f, true, 1.0f, 40.0f / 75.0f + 0.5f},
        {122.5f, true, 1.0f, 2.0f},
    };
    InGame<LoopRecordingForcer> forcer = AddForcer(Math::Vec2(0.0f, 20.0f), false);
    for (const SoundRow& row : rows)
    {
        SCOPED_TRACE(row.Speed);
        // Starts from the opposite state, so the update has to start or stop the sound itself. A
        // flag left over from the previous row could otherwise pass.
        forcer->Playing = !row.Playing;
        forcer->SetLinearVelocity(Math::Vec2(row.Speed, 0.0f), Vorn::PR_None);
        forcer->Update(20.0f);
        EXPECT_EQ(forcer->Playing, row.Playing);
        if (!row.Playing)
            continue;
        EXPECT_EQ(forcer->Cue, "running");
        EXPECT_NEAR(forcer->Volume, row.Volume, 1e-5f);
        EXPECT_NEAR(forcer->Pitch, row.Pitch, 1e-5f);
    }
}

} // namespace
