// A message to one teleporter exit of a colour, and the vehicles' collision filter.
#include "CF/ClassFactory.h"
#include "Entities/MessagesManager.h"
#include "System/Deterministic.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace GameTest
{

// A rigid body that steers its answer to other pieces.
class FilterBody : public Vorn::RigidBody
{
    // The id given here is the class's own, and Describe registers no properties, so the body
    // differs from a plain rigid body only in how it answers contacts.
    CF_DECLARE_CLASS(FilterBody, Vorn::RigidBody, 0x7E57E001)
public:
    bool AcceptsContactWith(Vorn::RigidBody* other) override
    {
        // Keeping the pointer lets a test tell a refusal given by this piece from one the filter
        // reached without asking it.
        Asked = other;
        return Accepts;
    }
    bool Accepts = true;
    Vorn::RigidBody* Asked = nullptr;
};

CF_IMPLEMENT_CLASS(FilterBody, "FilterBody", 1)

void FilterBody::Describe(CF::ClassBuilder<FilterBody>&) {}

// Stands in for the teleporter exit: its class id and its colour property.
class ExitBody : public Vorn::RigidBody
{
    CF_DECLARE_CLASS(ExitBody, Vorn::RigidBody, 0x00101115)
public:
    const System::TString& GetTeleportColor() const { return m_Color; }
    void SetTeleportColor(const System::TString& color) { m_Color = color; }

private:
    System::TString m_Color;
};

CF_IMPLEMENT_CLASS(ExitBody, "TeleporterOut", 1)

void ExitBody::Describe(CF::ClassBuilder<ExitBody>& c)
{
    c.Property<CF::PRT_String>("TeleportColor", &ExitBody::GetTeleportColor, &ExitBody::SetTeleportColor,
                               "Red");
}

// Carries a class id of its own, so it counts as an exit only if the search goes by inheritance
// and not by an equal id.
class DerivedExitBody : public ExitBody
{
    CF_DECLARE_CLASS(DerivedExitBody, ExitBody, 0x7E57E002)
};

CF_IMPLEMENT_CLASS(DerivedExitBody, "DerivedExit", 1)

void DerivedExitBody::Describe(CF::ClassBuilder<DerivedExitBody>&) {}

} // namespace GameTest

namespace
{

using GameTest::DerivedExitBody;
using GameTest::ExitBody;
using GameTest::FilterBody;

class PieceMessagingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FilterBody::RegClass();
        ExitBody::RegClass();
        DerivedExitBody::RegClass();
        // Comes after the three registrations so that the table can take in the test classes and
        // the step from DerivedExitBody to ExitBody.
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    void TearDown() override
    {
        // The game's list holds plain pointers to these bodies, so it is emptied before they are
        // destroyed.
        m_Game.GetRigidBodies().clear();
        for (Vorn::RigidBody* body : m_Bodies)
            body->Destruct(true);
        // The message queue is a singleton that outlives the fixture; messages left in it would
        // turn up in the next test's Posted().
        Entities::MessagesManager::Inst().Clear();
    }

    // The body is recorded in m_Bodies and destroyed in TearDown, so tests must not destroy it
    // themselves. It is not put into the game's list: AddExit does that for exits, and a test does
    // it by hand for other pieces.
    template <typename Body> Body* Make(System::EntityId id)
    {
        auto* body = static_cast<Body*>(Body::Inst());
        body->SetId(id);
        m_Bodies.push_back(body);
        return body;
    }

    // An exit of that colour in play.
    ExitBody* AddExit(System::EntityId id, const char* color, bool derived = false)
    {
        ExitBody* exit = derived ? Make<DerivedExitBody>(id) : Make<ExitBody>(id);
        exit->SetTeleportColor(color);
        m_Game.GetRigidBodies().push_back(exit);
        return exit;
    }

    // The receivers of the queued teleport messages, with the sender id they carry.
    std::vector<std::pair<System::EntityId, int>> Posted() const
    {
        std::vector<std::pair<System::EntityId, int>> posted;
        for (const Entities::MessageRecord& record : Entities::MessagesManager::Inst().GetRecords())
        {
            // The checks sit in the helper so that they run for each queued record a test reads.
            // The Sender field is expected to be 0; the sending piece is found in the message's
            // int data instead.
            EXPECT_EQ(record.Message->GetType(), 0xC216848Au);
            EXPECT_EQ(record.Sender, 0u);
            EXPECT_EQ(record.Remaining, 1.0f);
            posted.emplace_back(record.Receiver, record.Message->GetIntData());
        }
        return posted;
    }

    // Declared ahead of m_Game, so it is built first and destroyed last.
    PieceTest::PieceRig m_Rig;
    GameTest::TestGame m_Game;
    std::vector<Vorn::RigidBody*> m_Bodies;
};

TEST_F(PieceMessagingTest, NoExitOfTheColourPostsNothing)
{
    FilterBody* sender = Make<FilterBody>(7);
    AddExit(20, "Red");
    // A piece in play that is no exit, which the search has to pass over.
    m_Game.GetRigidBodies().push_back(Make<FilterBody>(21));
    // The colour must match exactly: case and a trailing blank count, and an empty colour does not
    // act as a wildcard for the one "Red" exit.
    for (const char* color : {"Blue", "red", "Red ", ""})
    {
        SCOPED_TRACE(color);
        EXPECT_FALSE(Vorn::SendToRandomPiece(&m_Game, sender, color));
    }
    EXPECT_TRUE(Posted().empty());
}

TEST_F(PieceMessagingTest, OneExitOfTheColourIsPickedByTheSimulationsGenerator)
{
    FilterBody* sender = Make<FilterBody>(7);
    AddExit(20, "Green");
    AddExit(21, "Blue");
    AddExit(22, "Green", true);
    AddExit(23, "Green");
    // The candidates in the order they stand in the game's list, which is the order the random
    // index counts in. Exit 21 has another colour, and 22 is of the derived class.
    const std::vector<System::EntityId> greens = {20, 22, 23};

    // Both loops start from a reset generator and so draw the same numbers. A draw of 5 gives 5 %
    // 3 = 2, which is exit 23. The comparison also holds the function to one draw for each
    // message, since an extra draw would shift the later picks.
    System::Deterministic::Reset();
    std::vector<System::EntityId> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(greens[System::Deterministic::Rand() % greens.size()]);
    System::Deterministic::Reset();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Vorn::SendToRandomPiece(&m_Game, sender, "Green"));
    std::vector<System::EntityId> receivers;
    for (const auto& [receiver, data] : Posted())
    {
        receivers.push_back(receiver);
        // 7 is the id of the sender made above.
        EXPECT_EQ(data, 7);
    }
    EXPECT_EQ(receivers, expected);
}

TEST_F(PieceMessagingTest, TheCollisionFilterTable)
{
    FilterBody* own = Make<FilterBody>(1);
    FilterBody* piece = Make<FilterBody>(2);
    const dWorldID world = m_Game.GetPhysicsWorld().GetEngineWorld();
    struct Case
    {
        const char* What;
        bool OwnBody, OtherBody;
        bool OtherStatic, OtherOwned;
        bool OwnFixed, Accepts;
        bool SelfIsB;
        bool Collide;
        bool AsksPiece;
    };
    // Without a body on either side there is no contact, whatever the piece would say. Static
    // geometry stops a piece unless the piece is fixed, and an object without an owner is treated
    // the same way. Being fixed plays no part against another piece: there the answer of
    // AcceptsContactWith decides. In the last row only the other object has a body, and that is
    // enough for the piece to be asked.
    const Case cases[] = {
        {"both without a body", false, false, false, true, false, true, false, false, false},
        {"static geometry", true, false, true, true, false, true, false, true, false},
        {"static geometry, fixed piece", true, false, true, true, true, true, false, false, false},
        {"no owner counts as static", true, true, false, false, true, true, false, false, false},
        {"a piece that is accepted", true, true, false, true, true, true, false, true, true},
        {"a piece that is refused", true, true, false, true, false, false, false, false, true},
        {"self is the second object", false, true, false, true, false, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        own->SetFixed(c.OwnFixed);
        own->Accepts = c.Accepts;
        // Cleared for each row, or a row in which nobody is asked would still see the pointer from
        // the row before.
        own->Asked = nullptr;
        auto ownObject = std::make_unique<Vorn::VornObject>(
            nullptr, 0.0f, c.OwnBody ? dBodyCreate(world) : nullptr, &m_Game, own, false);
        auto otherObject =
            std::make_unique<Vorn::VornObject>(nullptr, 0.0f, c.OtherBody ? dBodyCreate(world) : nullptr,
                                               &m_Game, c.OtherOwned ? piece : nullptr, c.OtherStatic);
        // The third argument names the object whose owner is asked. Swapping the first two must
        // not change who asks whom, so Asked is expected to be the other piece in both orders.
        const bool result =
            c.SelfIsB ? Vorn::PieceCollisionFilter(otherObject.get(), ownObject.get(), ownObject.get())
                      : Vorn::PieceCollisionFilter(ownObject.get(), otherObject.get(), ownObject.get());
        EXPECT_EQ(result, c.Collide);
        EXPECT_EQ(own->Asked, c.AsksPiece ? piece : nullptr);
    }

    // Installed as an object's collide callback with the object as its context.
    auto ownObject =
        std::make_unique<Vorn::VornObject>(nullptr, 0.0f, dBodyCreate(world), &m_Game, own, false);
    auto otherObject =
        std::make_unique<Vorn::VornObject>(nullptr, 0.0f, dBodyCreate(world), &m_Game, piece, false);
    ownObject->SetCollideCallback(&Vorn::PieceCollisionFilter, ownObject.get());
    // Only Accepts changes between the two calls, so the differing results show that
    // CanCollideWith reaches the filter and that the filter asks this piece.
    own->Accepts = false;
    EXPECT_FALSE(ownObject->CanCollideWith(otherObject.get()));
    own->Accepts = true;
    EXPECT_TRUE(ownObject->CanCollideWith(otherObject.get()));
}

} // namespace
