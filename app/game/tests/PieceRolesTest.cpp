/*
 * Checks how a piece is recognised as a creature or a mini level zone, and when it counts as a
 * good creature. The fixture registers the piece classes and builds the inheritance table first,
 * because the tests create their real pieces through the classes' Inst(). Beside these stand two
 * impostors that report a role's class id without having its interface. Each piece is held by a
 * PiecePtr, so it ends through Destruct rather than a plain delete.
 */
#include "CF/ClassFactory.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/StaticBody.h"
#include "support/PieceRig.h"
#include "support/TestCreature.h"
#include "support/TestMiniLevelZone.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using GameTest::TestCreature;
using GameTest::TestMiniLevelZone;

struct PieceDeleter
{
    void operator()(CF::IPropContainer* piece) const { piece->Destruct(true); }
};
using PiecePtr = std::unique_ptr<Vorn::RigidBody, PieceDeleter>;

// Bodies that claim a role's class id without carrying its interface.
class CreatureImpostor : public Vorn::DynamicBody
{
public:
    System::ClassId GetClassId() const override { return Vorn::ICreature::ClassId; }
    // Lets the impostor pass as a character, so that in the group test only the lack of the
    // interface can make it fail.
    bool IsCharacter() override { return true; }
};
class ZoneImpostor : public Vorn::StaticBody
{
public:
    System::ClassId GetClassId() const override { return Vorn::IMiniLevelZone::ClassId; }
};

class PieceRolesTest : public testing::Test
{
protected:
    PieceRolesTest()
    {
        Vorn::DynamicBody::RegClass();
        Vorn::StaticBody::RegClass();
        TestCreature::RegClass();
        TestMiniLevelZone::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    // Members are built before the constructor's body runs, so the rig is there when the classes
    // are registered.
    PieceTest::PieceRig m_Rig;
};

TEST_F(PieceRolesTest, APieceIsACreatureOrAZoneOnlyByItsClassAndItsInterface)
{
    PiecePtr creature(static_cast<TestCreature*>(TestCreature::Inst()));
    PiecePtr zone(static_cast<TestMiniLevelZone*>(TestMiniLevelZone::Inst()));
    PiecePtr body(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()));
    PiecePtr ground(static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst()));
    PiecePtr creatureImpostor(new CreatureImpostor());
    PiecePtr zoneImpostor(new ZoneImpostor());
    struct Case
    {
        const char* Name;
        Vorn::Piece* Piece;
        Vorn::ICreature* Creature;
        Vorn::IMiniLevelZone* Zone;
    };
    // The expected interface pointers come from static casts to the concrete class, which shift
    // the address to the right base; a lookup that merely reinterpreted the piece's pointer would
    // not match. The last row passes null and expects null back from both lookups.
    const Case cases[] = {
        {"creature", creature.get(), static_cast<TestCreature*>(creature.get()), nullptr},
        {"zone", zone.get(), nullptr, static_cast<TestMiniLevelZone*>(zone.get())},
        {"dynamic body", body.get(), nullptr, nullptr},
        {"static body", ground.get(), nullptr, nullptr},
        {"creature id, no creature", creatureImpostor.get(), nullptr, nullptr},
        {"zone id, no zone", zoneImpostor.get(), nullptr, nullptr},
        {"none", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Vorn::AsCreature(c.Piece), c.Creature) << c.Name;
        EXPECT_EQ(Vorn::AsMiniLevelZone(c.Piece), c.Zone) << c.Name;
    }
    // The interface found is the piece's own, reached across its two bases.
    static_cast<TestCreature*>(creature.get())->DestinationMiniLevelId = 3;
    EXPECT_EQ(Vorn::AsCreature(creature.get())->GetDestinationMiniLevelId(), 3);
}

TEST_F(PieceRolesTest, AGoodCreatureIsACharacterOfAGroupThePlayerSaves)
{
    struct Case
    {
        Vorn::CharacterGroup Group;
        bool Good;
    };
    const Case cases[] = {
        {Vorn::CG_Male, true},    {Vorn::CG_Female, true},          {Vorn::CG_Baby, true},
        {Vorn::CG_BadGuy, false}, {Vorn::CG_SpaceCharacter, false},
    };
    for (const Case& c : cases)
    {
        PiecePtr piece(static_cast<TestCreature*>(TestCreature::Inst()));
        // Set straight on the test creature, so the group is the only thing that differs between
        // the rows.
        static_cast<TestCreature*>(piece.get())->Group = c.Group;
        EXPECT_EQ(piece->IsGoodCreature(), c.Good) << c.Group;
    }
    // A plain body has neither the class nor the interface of a creature and must answer false.
    PiecePtr body(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()));
    EXPECT_FALSE(body->IsGoodCreature());
    // A character without the creature's interface has no group to be good by.
    PiecePtr impostor(new CreatureImpostor());
    EXPECT_FALSE(impostor->IsGoodCreature());
}

} // namespace
