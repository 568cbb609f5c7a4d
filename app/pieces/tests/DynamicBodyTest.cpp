/*
 * Tests DynamicBody inside a small test game: the shape built when a piece is added, the grouping
 * and loudness of contacts, respawning, shapes taken from collision model files, and a crate
 * coming to rest. The fixtures create bodies, set their properties and then add them to the game,
 * and the tests inspect the main object that results. Contact results are read from a list shared
 * by all bodies, so a test must know which call filled it last.
 */
#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/GameManager.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "support/ModelWriter.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

using Vorn::DynamicBody;
using Vorn::VornObject;

using BodyPtr = PieceTest::Owned<DynamicBody>;
using StaticPtr = PieceTest::Owned<Vorn::StaticBody>;

// Registers both piece classes before any test calls Inst. Bodies are held in the tests' local
// pointers, so they are released before the fixture's game and rig.
class DynamicBodyTest : public testing::Test
{
protected:
    DynamicBodyTest()
    {
        DynamicBody::RegClass();
        Vorn::StaticBody::RegClass();
    }

    // The body is not in a game yet; the caller can still change properties before AddPiece.
    // Density 1 makes a rectangle's mass equal its area, which the impact numbers below rely on.
    // It is put in view because contacts of a body out of view are skipped.
    BodyPtr NewBody(Vorn::ShapeType shape, const Math::Vec2& size,
                    const Math::Vec2& position = Math::Vec2(0, 0))
    {
        BodyPtr body(static_cast<DynamicBody*>(DynamicBody::Inst()));
        body->SetShapeType(shape);
        body->SetSize(size);
        body->SetDensity(1.0f);
        body->SetPosition(Math::Vec3(position.x, position.y, 0));
        body->SetInView(true);
        return body;
    }
    // A 2 by 2 crate: mass 4.
    BodyPtr PlayCrate(const Math::Vec2& position = Math::Vec2(0, 0))
    {
        BodyPtr body = NewBody(Vorn::ST_Rect, Math::Vec2(2, 2), position);
        m_Game.AddPiece(body.get());
        return body;
    }

    // Declared before m_Game, so it is set up first and torn down last.
    PieceTest::PieceRig m_Rig;
    GameTest::TestGame m_Game;
};

TEST_F(DynamicBodyTest, LevelStartBuildsTheShapeAtTheBodyOrigin)
{
    BodyPtr ball = NewBody(Vorn::ST_Circle, Math::Vec2(3, 3), Math::Vec2(5, 6));
    BodyPtr crate = NewBody(Vorn::ST_Rect, Math::Vec2(2, 4), Math::Vec2(-5, 6));
    BodyPtr odd = NewBody(static_cast<Vorn::ShapeType>(7), Math::Vec2(2, 2));
    // The capture has to exist before AddPiece, where the odd shape is reported.
    TestSupport::LogCapture log;
    for (DynamicBody* body : {ball.get(), crate.get(), odd.get()})
        m_Game.AddPiece(body);
    EXPECT_EQ(ball->GetMainObject()->GetGeometry()->GetType(), Flatland::GeometryCircle);
    // The size is a full width, so 3 gives a radius of 1.5.
    EXPECT_FLOAT_EQ(ball->GetMainObject()->GetGeometry()->GetRadius(), 1.5f);
    EXPECT_FLOAT_EQ(ball->GetSpawnPosition().x, 5.0f);
    EXPECT_EQ(crate->GetMainObject()->GetGeometry()->GetType(), Flatland::GeometryBox);
    EXPECT_FLOAT_EQ(crate->GetMainObject()->GetPosition().x, -5.0f);
    EXPECT_TRUE(ball->CanBeLaunched());
    EXPECT_FALSE(crate->CanBeBounced());
    // An unknown shape is a level's fault: a circle stands in.
    EXPECT_EQ(odd->GetMainObject()->GetGeometry()->GetType(), Flatland::GeometryCircle);
    EXPECT_TRUE(log.Contains("LEVEL DESIGN ERROR> "));
    EXPECT_EQ(crate->GetMainObject()->GetSurface().contactCallback, &DynamicBody::ContactCallback);
}

// ---- contacts

struct ContactRow
{
    // One case for the contact test. OnDynamic picks the second crate instead of the bare ground
    // as the other object, and Side is passed on to ProcessContacts. Volumes lists the expected
    // volume of each group in order; with Side 0, an empty list means that no group may form.
    const char* Name;
    bool OnDynamic;
    int Side;
    Math::Vec2 Velocity;
    std::vector<std::pair<Math::Vec2, Math::Vec2>> Contacts; // position, normal
    std::vector<float> Volumes;
};

// The crate weighs 4: against the ground sqrt(3 * 4), against a resting crate of 12 sqrt(16).
const ContactRow ContactRows[] = {
    {"a separating contact", false, 0, {0, 100}, {{{0, -1}, {0, 1}}}, {}},
    {"an impact below 500", false, 0, {0, -140}, {{{0, -1}, {0, 1}}}, {}},
    {"an impact of 2000 on the ground", false, 0, {0, -2000 / std::sqrt(12.0f)}, {{{0, -1}, {0, 1}}}, {1.0f}},
    {"an impact from 8000 on", false, 0, {0, -3000}, {{{0, -1}, {0, 1}}}, {2.0f}},
    {"on another body the masses add", true, 0, {0, -125}, {{{0, -1}, {0, 1}}}, {0.5f}},
    {"the other side's call returns", true, 1, {0, -3000}, {{{0, -1}, {0, 1}}}, {}},
    {"contacts 3 apart merge", false, 0, {0, -3000}, {{{0, -1}, {0, 1}}, {{3, -1}, {0, 1}}}, {2.0f}},
    {"contacts 5 apart stay two", false, 0, {0, -3000}, {{{0, -1}, {0, 1}}, {{5, -1}, {0, 1}}}, {2.0f, 2.0f}},
};

TEST_F(DynamicBodyTest, ContactsMakeOneShakePerClusterByImpact)
{
    for (const ContactRow& row : ContactRows)
    {
        SCOPED_TRACE(row.Name);
        // A new game for each row keeps bodies of earlier rows out. It is declared before the
        // crates, so they are released first.
        GameTest::TestGame game;
        BodyPtr crate = NewBody(Vorn::ST_Rect, Math::Vec2(2, 2));
        game.AddPiece(crate.get());
        BodyPtr other = NewBody(Vorn::ST_Rect, Math::Vec2(2, 6), Math::Vec2(0, -4));
        // A static object without body or geometry; it adds no mass of its own, so these rows use
        // the crate's factor sqrt(12).
        VornObject ground(nullptr, 0.0f, nullptr, &game, nullptr, true);
        Flatland::Object* second = &ground;
        if (row.OnDynamic)
        {
            game.AddPiece(other.get());
            second = other->GetMainObject();
        }
        // The impact is the speed against the normal times the mass factor. 140 * sqrt(12) is
        // about 485 and stays under 500, while 125 * sqrt(4 + 12) is exactly 500 and expects
        // volume 0.5. 3000 * sqrt(12) is about 10392, past 8000, and expects 2.
        crate->GetMainObject()->SetLinearVelocity(row.Velocity);
        Flatland::ContactList contacts;
        contacts.Reset(crate->GetMainObject(), second);
        for (const auto& [position, normal] : row.Contacts)
            contacts.AddContact(position, normal, 0.01f);
        crate->ProcessContacts(contacts, true, row.Side);
        const auto& groups = DynamicBody::GetContactGroups();
        const bool returned = row.Side != 0;
        // For side 1 the call returns early and the shared list may still hold an earlier row's
        // groups, so it is not compared.
        if (returned)
            continue;
        ASSERT_EQ(groups.size(), row.Volumes.size());
        for (std::size_t i = 0; i < groups.size(); ++i)
            EXPECT_NEAR(groups[i].Volume, row.Volumes[i], 1e-3f);
        // Merged contacts take the middle of their positions: x 0 and 3 give 1.5.
        if (row.Contacts.size() == 2 && groups.size() == 1)
        {
            EXPECT_FLOAT_EQ(groups[0].Position.x, 1.5f);
        }
    }
}

TEST_F(DynamicBodyTest, ABodyOutOfViewSkipsItsContacts)
{
    BodyPtr crate = PlayCrate();
    crate->SetInView(false);
    VornObject ground(nullptr, 0.0f, nullptr, &m_Game, nullptr, true);
    crate->GetMainObject()->SetLinearVelocity(Math::Vec2(0, -3000));
    Flatland::ContactList contacts;
    contacts.Reset(crate->GetMainObject(), &ground);
    contacts.AddContact(Math::Vec2(0, -1), Math::Vec2(0, 1), 0.01f);
    // A list left by an earlier call shows that nothing ran.
    DynamicBody::ContactCallback(&contacts, true, 0);
    // The same contact and velocity are used again, so being in view is the only difference, and
    // one group must result.
    crate->SetInView(true);
    DynamicBody::ContactCallback(&contacts, true, 0);
    EXPECT_EQ(DynamicBody::GetContactGroups().size(), 1u);
}

// ---- respawn

TEST_F(DynamicBodyTest, RespawnPutsTheBodyBackFadingInAndCountsTowardTheAchievement)
{
    BodyPtr crate = PlayCrate(Math::Vec2(3, 4));
    crate->SetUseRespawnForAchievements(true);
    crate->SetPlayRespawnSound(false);
    crate->GetMainObject()->SetLinearVelocity(Math::Vec2(5, 5));
    // Moved well away from the spawn point (3, 4), so that the return can be seen.
    crate->GetMainObject()->SetPosition(Math::Vec2(30, 40));
    crate->FeedTransform();
    // One update at this speed fades the body far enough to switch its collisions off, a state
    // that Respawn must undo. The assertion below makes sure the test really starts from there.
    crate->SetFadeSpeed(10.0f);
    crate->Update(20.0f);
    ASSERT_FALSE(crate->GetMainObject()->IsCollisionEnabled());
    Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
    // Two below 50, so the two respawns count 49 and then 50. The save data is shared, so the
    // count is set here and not assumed.
    data.m_NumCratesRespawned = 48;
    crate->Respawn();
    EXPECT_NEAR(crate->GetMainObject()->GetPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(crate->GetMainObject()->GetPosition().y, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(crate->GetMainObject()->GetStartPosition().x, crate->GetMainObject()->GetPosition().x);
    EXPECT_TRUE(crate->GetMainObject()->IsCollisionEnabled());
    EXPECT_TRUE(crate->GetMainObject()->IsEnabled());
    EXPECT_FALSE(crate->GetMainObject()->IsFixed());
    EXPECT_FLOAT_EQ(crate->GetLinearVelocity().x, 0.0f);
    // Respawn starts nearly transparent, and the negative speed, opposite in sign to the 10 that
    // faded the body out, brings it back.
    EXPECT_FLOAT_EQ(crate->GetAlpha(), 0.01f);
    EXPECT_LT(crate->GetFadeSpeed(), 0.0f);
    EXPECT_EQ(data.m_NumCratesRespawned, 49u);
    crate->Respawn();
    // The 50th.
    EXPECT_EQ(data.m_NumCratesRespawned, 50u);
    EXPECT_TRUE(data.IsModified());
}

// ---- shape from a collision model

class DynamicBodyModelTest : public DynamicBodyTest
{
protected:
    // Maps "~" to the scratch folder for reading, so a test writes a file by name and loads it as
    // "~/name". m_Folder is declared further down but, as a member, is already constructed when
    // this body runs. The destructor removes the accessor again, so it does not carry over to
    // other tests.
    DynamicBodyModelTest()
    {
        System::FileAccessor::CreateInst().Mount("~", m_Folder.Path(), System::FileAccessor::Read);
    }
    ~DynamicBodyModelTest() override { System::FileAccessor::DestroyInst(); }

    void Write(const std::string& name, const GameTest::Bytes& bytes)
    {
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    TestSupport::ScratchFolder m_Folder;
};

TEST_F(DynamicBodyModelTest, BodyVolumesOfTheModelGiveTheShape)
{
    // The SMOK sphere comes first and has other numbers, so a loader that took the first sphere
    // whatever its tag would fail the checks. The counts in HEAD match the chunks that follow.
    GameTest::ModelWriter sphereOnly;
    sphereOnly.Chunk("HEAD", sphereOnly.Head(2, 0, 0))
        .Chunk("SHER", sphereOnly.Sphere(9, 9, 9, 7, "SMOK"))
        .Chunk("SHER", sphereOnly.Sphere(1, 2, 3, 4, "BODY"))
        .Chunk("END.", {});
    Write("ball.meshcol", sphereOnly.GetBytes());
    // With a sphere and a box both tagged BODY, the box must decide the shape.
    GameTest::ModelWriter both;
    both.Chunk("HEAD", both.Head(1, 1, 0))
        .Chunk("SHER", both.Sphere(1, 2, 3, 4, "BODY"))
        .Chunk("BOX.", both.Box(10, "BODY"))
        .Chunk("END.", {});
    Write("crate.meshcol", both.GetBytes());

    // Starts with the opposite shape and no size, so both must come from the model. The crate
    // below does the same the other way round.
    BodyPtr ball = NewBody(Vorn::ST_Rect, Math::Vec2(0, 0));
    ball->LoadDynamicCollisionModel("~/ball.meshcol");
    EXPECT_EQ(ball->GetShapeType(), Vorn::ST_Circle);
    EXPECT_FLOAT_EQ(ball->GetRadius(), 2.0f);
    // The offset is the sphere's centre (1, 2, 3) negated, which brings the centre to the body's
    // origin.
    EXPECT_FLOAT_EQ(ball->GetModelOffset().x, -1.0f);
    EXPECT_FLOAT_EQ(ball->GetModelOffset().z, -3.0f);

    BodyPtr crate = NewBody(Vorn::ST_Circle, Math::Vec2(0, 0));
    crate->LoadDynamicCollisionModel("~/crate.meshcol");
    // Corner i is (10 + i, 2i, -i): x 10 to 17, y 0 to 14.
    EXPECT_EQ(crate->GetShapeType(), Vorn::ST_Rect);
    EXPECT_FLOAT_EQ(crate->GetSize().x, 7.0f);
    EXPECT_FLOAT_EQ(crate->GetSize().y, 14.0f);
    // The middle of x 10 and 17 is 13.5, negated.
    EXPECT_FLOAT_EQ(crate->GetModelOffset().x, -13.5f);

    TestSupport::LogCapture log;
    BodyPtr missing = NewBody(Vorn::ST_Circle, Math::Vec2(0, 0));
    missing->LoadDynamicCollisionModel("~/missing.meshcol");
    EXPECT_TRUE(log.Contains("ERROR> Couldn't find collision file '~/missing.meshcol'...\n"));
    // A failed load leaves the size at the zero it was given.
    EXPECT_FLOAT_EQ(missing->GetRadius(), 0.0f);
}

// ---- a crate on the ground

TEST_F(DynamicBodyTest, ACrateDroppedOnAStaticSquareSettlesAndSleeps)
{
    StaticPtr ground(static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst()));
    CF::ArrayOfVec2s points(Math::Vec2(0, 0));
    // Clockwise, so that each segment's left normal faces out of the ground.
    for (const Math::Vec2& p :
         {Math::Vec2(-20, 0), Math::Vec2(20, 0), Math::Vec2(20, -10), Math::Vec2(-20, -10)})
        points.Append(p);
    CF::ArrayOfInts lines(-1);
    // Index pairs, one per segment: 0-1, 1-2, 2-3 and 3-0, which closes the square.
    for (int index : {0, 1, 1, 2, 2, 3, 3, 0})
        lines.Append(index);
    ground->SetPoints(points);
    ground->SetLines(lines);
    // Category 1 in both, different groups.
    ground->SetCollisionMask(0x00010001);
    m_Game.AddPiece(ground.get());
    BodyPtr crate = NewBody(Vorn::ST_Rect, Math::Vec2(2, 2), Math::Vec2(0, 5));
    crate->SetCollisionMask(0x00010002);
    m_Game.AddPiece(crate.get());
    bool asleep = false;
    // The loop ends at the first step that leaves the body disabled; 500 steps are the limit for a
    // crate that never comes to rest.
    for (int step = 0; step < 500 && !asleep; ++step)
    {
        m_Game.StepPhysics(20.0f);
        crate->Update(20.0f);
        asleep = !crate->GetMainObject()->IsEnabled();
    }
    EXPECT_TRUE(asleep);
    // The ground's top is at y 0 and the crate is 2 high, so its centre rests near 1. The
    // tolerance leaves room for a small overlap or gap at the contact.
    EXPECT_NEAR(crate->GetMainObject()->GetPosition().y, 1.0f, 0.1f);
    crate.reset();
    ground.reset();
}

} // namespace
