/*
 * Builds levels in code from ground, boxes, bodies, creatures, zones and counters. Every Add
 * method ends in Place, which identifies the piece, registers it with the shared entities manager
 * and reports it to the page. Properties are therefore set first, and Flush follows once a batch
 * is complete. Two ready-made levels are put together from these calls, a small headless one and a
 * larger bench one, with ids counted up from fixed bases that must not run into each other.
 */
#include "support/LevelBuilder.h"

#include "CF/ArrayProperty.h"
#include "Entities/EntitiesManager.h"
#include "System/MemoryStream.h"
#include "Vorn/Character.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplineRecord.h"
#include "Vorn/StaticBody.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelCreature.h"
#include "support/SplineShapes.h"
#include "support/TestMiniLevelZone.h"
#include "support/TestPage.h"

#include <functional>
#include <utility>

namespace GameTest
{

std::int32_t LevelBuilder::BodyMask(System::EntityId id)
{
    // The low part is 2 plus the id's lowest 15 bits, so it runs from 2 to 0x8001 and never
    // touches bit 16, which is always set. Id 5 gives 0x00010007. Ids that differ by a multiple of
    // 0x8000 get the same mask.
    return static_cast<std::int32_t>(0x00010000u | (2u + (id & 0x7FFFu)));
}

template <class T> T& LevelBuilder::Place(T* piece, System::EntityId id, const Math::Vec2& position)
{
    // Id, position and context are in place before the piece is registered, and the page hears of
    // it only after that. The piece must not be null.
    piece->SetId(id);
    piece->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    piece->SetContext(&m_Page.GetContext());
    Entities::EntitiesManager::Inst().Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    m_Page.OnPieceCreated(piece);
    return *piece;
}

Vorn::SplinePiece& LevelBuilder::AddGround(System::EntityId id, const std::vector<Math::Vec3>& points)
{
    auto* ground = static_cast<Vorn::SplinePiece*>(Vorn::SplinePiece::Inst());
    Vorn::Spline spline;
    PieceTest::ShapeSpline(spline, points, false);
    // The spline goes in through its serialized record, written here and read straight back. The
    // record has to fit this fixed buffer, and out.Tell() then limits the reader to the bytes
    // really written.
    std::vector<unsigned char> bytes(16384);
    System::MemoryStream out(bytes.data(), bytes.size(), false);
    Vorn::WriteSplineRecord(out, spline, static_cast<std::uint32_t>(id));
    System::MemoryStream in(bytes.data(), out.Tell(), false);
    ground->FinalizeDeserialization(in, static_cast<int>(out.Tell()));
    ground->SetCollisionMask(GroundMask);
    // Placed at the origin, so the points need no shift and can be given in level coordinates.
    return Place(ground, id, Math::Vec2(0.0f, 0.0f));
}

Vorn::StaticBody& LevelBuilder::AddStaticBox(System::EntityId id, const Math::Vec2& centre,
                                             const Math::Vec2& size)
{
    auto* body = static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst());
    // Corners are relative to the centre, where the body is placed: a size of (6, 1) gives x = ±3
    // and y = ±0.5.
    const Math::Vec2 half = size * 0.5f;
    CF::ArrayOfVec2s points(Math::Vec2(0.0f, 0.0f));
    // Clockwise: each line's left normal faces out of the box, so the top line holds what lands on it.
    for (const Math::Vec2& corner : {Math::Vec2(-half.x, -half.y), Math::Vec2(-half.x, half.y),
                                     Math::Vec2(half.x, half.y), Math::Vec2(half.x, -half.y)})
        points.Append(corner);
    CF::ArrayOfInts lines(-1);
    // Read in pairs, one line per pair; the last pair, 3 and 0, closes the box.
    for (int index : {0, 1, 1, 2, 2, 3, 3, 0})
        lines.Append(index);
    body->SetPoints(points);
    body->SetLines(lines);
    body->SetCollisionMask(GroundMask);
    return Place(body, id, centre);
}

Vorn::DynamicBody& LevelBuilder::AddCrate(System::EntityId id, const Math::Vec2& centre,
                                          const Math::Vec2& size)
{
    auto* crate = static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
    crate->SetShapeType(Vorn::ST_Rect);
    crate->SetSize(size);
    crate->SetDensity(1.0f);
    crate->SetInView(true);
    crate->SetCollisionMask(BodyMask(id));
    return Place(crate, id, centre);
}

Vorn::DynamicBody& LevelBuilder::AddBall(System::EntityId id, const Math::Vec2& centre, float radius)
{
    auto* ball = static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
    ball->SetShapeType(Vorn::ST_Circle);
    // The size is the full width, so a radius of 1 becomes 2 by 2.
    ball->SetSize(Math::Vec2(2.0f * radius, 2.0f * radius));
    ball->SetDensity(1.0f);
    ball->SetInView(true);
    ball->SetCollisionMask(BodyMask(id));
    return Place(ball, id, centre);
}

TestMiniLevelZone& LevelBuilder::AddZone(System::EntityId id, int zoneId, const Math::Vec2& min,
                                         const Math::Vec2& extent, int numToSave)
{
    auto* zone = static_cast<TestMiniLevelZone*>(TestMiniLevelZone::Inst());
    zone->ZoneId = zoneId;
    zone->NumToSave = numToSave;
    zone->Extent = extent;
    // The zone is placed by its lower corner, not its centre, and the camera bounds cover the same
    // rectangle in level coordinates.
    zone->CameraBounds = Math::AABB2(min, min + extent);
    return Place(zone, id, min);
}

LevelCreature& LevelBuilder::AddCreature(System::EntityId id, const Math::Vec2& position, int kind)
{
    auto* creature = static_cast<LevelCreature*>(LevelCreature::Inst());
    creature->SetShapeType(Vorn::ST_Rect);
    creature->SetSize(Math::Vec2(1.5f, 2.5f));
    creature->SetDensity(1.0f);
    creature->SetInView(true);
    creature->SetCollisionMask(BodyMask(id));
    creature->ScoreKind = kind;
    // Only kind 2 is female; every other value, not just 1, makes a male.
    creature->Group = kind == 2 ? Vorn::CG_Female : Vorn::CG_Male;
    return Place(creature, id, position);
}

CheckpointCounterPiece& LevelBuilder::AddCounter(System::EntityId id, int miniLevelId)
{
    auto* counter = static_cast<CheckpointCounterPiece*>(CheckpointCounterPiece::Inst());
    counter->MiniLevelId = miniLevelId;
    return Place(counter, id, Math::Vec2(0.0f, 0.0f));
}

Vorn::Piece& LevelBuilder::AddPiece(Vorn::Piece* piece, System::EntityId id, const Math::Vec2& position)
{
    return Place(piece, id, position);
}

Vorn::Character& LevelBuilder::AddCharacter(System::EntityId id, const Math::Vec2& position,
                                            Vorn::CharacterGroup group)
{
    auto* creature = static_cast<Vorn::Character*>(Vorn::Character::Inst());
    creature->SetShapeType(Vorn::ST_Circle);
    creature->SetSize(Math::Vec2(2.0f, 2.0f));
    creature->SetDensity(1.0f);
    creature->SetInView(true);
    creature->SetCollisionMask(BodyMask(id));
    creature->SetGroup(group);
    creature->SetScores(true);
    // The score type follows the group, and any group but male or female scores as Other.
    creature->SetScoreType(group == Vorn::CG_Male     ? Vorn::CST_Male
                           : group == Vorn::CG_Female ? Vorn::CST_Female
                                                      : Vorn::CST_Other);
    return Place(creature, id, position);
}

namespace
{

// Zones hold still and meet every body of the level.
void MakeStillZone(Vorn::VornZone& zone, System::EntityId id)
{
    zone.SetFixed(true);
    zone.SetGravityApplies(false);
    zone.SetSize(Math::Vec2(1.0f, 1.0f));
    zone.SetCollisionMask(LevelBuilder::BodyMask(id));
}

} // namespace

Vorn::MiniLevelCheckPoint& LevelBuilder::AddCheckPoint(System::EntityId id, const Math::Vec2& corner)
{
    auto* gate = static_cast<Vorn::MiniLevelCheckPoint*>(Vorn::MiniLevelCheckPoint::Inst());
    MakeStillZone(*gate, id);
    return Place(gate, id, corner);
}

Vorn::MiniLevelTrigger& LevelBuilder::AddGoal(System::EntityId id, const Math::Vec2& corner,
                                              const char* gateTemplate)
{
    auto* goal = static_cast<Vorn::MiniLevelTrigger*>(Vorn::MiniLevelTrigger::Inst());
    MakeStillZone(*goal, id);
    // The trigger's reach comes from its class constants and is set apart from the 1 by 1 size
    // given by MakeStillZone.
    goal->SetMaxDistance(Vorn::MiniLevelTrigger::Width);
    goal->SetMaxHeight(Vorn::MiniLevelTrigger::Height);
    goal->SetOutPieceTemplateName(gateTemplate);
    return Place(goal, id, corner);
}

void LevelBuilder::Flush()
{
    // Acts on the one shared manager, so it is not limited to pieces added through this builder.
    Entities::EntitiesManager::Inst().Flush();
}

void HeadlessLevel::Build(LevelBuilder& builder)
{
    builder.AddGround(Ground, {{-70, 0, 0}, {-30, 1, 0}, {30, -1, 0}, {70, 0, 0}});
    for (int zone = 0; zone < ZoneCount; ++zone)
        builder.AddZone(FirstZone + static_cast<System::EntityId>(zone), zone, ZoneMin(zone), ZoneExtent, 2);
    builder.AddCreature(Male, Math::Vec2(-45.0f, 3.0f), 1);
    builder.AddCreature(Female, Math::Vec2(-35.0f, 3.0f), 2);
    // CrateCount should be even. With an odd count the last crate would wrap round to level 0 of
    // the second pile and land inside the crate already there.
    const int perPile = CrateCount / 2;
    for (int k = 0; k < CrateCount; ++k)
    {
        const float x = k < perPile ? -55.0f : 40.0f;
        builder.AddCrate(FirstCrate + static_cast<System::EntityId>(k),
                         Math::Vec2(x, 2.5f + 2.05f * static_cast<float>(k % perPile)),
                         Math::Vec2(2.0f, 2.0f));
    }
    // One counter per zone, tied to it by using the zone's number as its mini-level.
    for (int zone = 0; zone < ZoneCount; ++zone)
        builder.AddCounter(FirstCounter + static_cast<System::EntityId>(zone), zone);
    builder.Flush();
}

namespace
{

std::function<void(LevelBuilder&)>& HeadlessExtras()
{
    // Made on first use and then kept for the whole run. Returning a reference lets SetExtras
    // replace the stored function.
    static std::function<void(LevelBuilder&)> extras;
    return extras;
}

} // namespace

void HeadlessLevel::BuildWithExtras(LevelBuilder& builder)
{
    Build(builder);
    // Calling an empty std::function throws, so having no extras has to be tested for. Build has
    // already flushed, so the extras are added to a finished level, and the second flush covers
    // what they add.
    if (HeadlessExtras())
        HeadlessExtras()(builder);
    builder.Flush();
}

void HeadlessLevel::SetExtras(std::function<void(LevelBuilder&)> extras)
{
    // Stays set until replaced, so it also affects levels built later in the same run; passing an
    // empty function clears it.
    HeadlessExtras() = std::move(extras);
}

void BenchLevel::Build(LevelBuilder& builder)
{
    // Ground k spans 52 units from x = -280 + 56 k along y = -150.
    constexpr float Width = 52.0f;
    // 56 minus the width of 52 leaves a gap of 4 between grounds: the first ends at x = -228 and
    // the next starts at -224.
    constexpr float Pitch = 56.0f;
    constexpr float Left = -280.0f;
    constexpr float GroundY = -150.0f;
    for (int k = 0; k < GroundCount; ++k)
    {
        const float x0 = Left + Pitch * static_cast<float>(k);
        builder.AddGround(FirstGround + static_cast<System::EntityId>(k),
                          {{x0, GroundY, 0}, {x0 + Width * 0.5f, GroundY, 0}, {x0 + Width, GroundY, 0}});
    }
    // Four shelves over each ground, clear of the piles.
    for (int k = 0; k < StaticCount; ++k)
    {
        // k / 4 picks the ground and k % 4 the place along it, at 6, 18, 30 or 42 units in. For k
        // = 5 that is ground 1, place 1: -280 + 56 + 6 + 12 = -206. The heights alternate between
        // 40 and 45 above the ground.
        const float x = Left + Pitch * static_cast<float>(k / 4) + 6.0f + 12.0f * static_cast<float>(k % 4);
        builder.AddStaticBox(FirstStatic + static_cast<System::EntityId>(k),
                             Math::Vec2(x, GroundY + 40.0f + 5.0f * static_cast<float>(k % 2)),
                             Math::Vec2(6.0f, 1.0f));
    }
    // Piles 6 apart from 3 units in, balls on the ground halfway between them.
    System::EntityId id = FirstBody;
    for (int ground = 0; ground < GroundCount; ++ground)
    {
        const float x0 = Left + Pitch * static_cast<float>(ground);
        for (int pile = 0; pile < PilesPerGround; ++pile)
        {
            for (int level = 0; level < PileHeight; ++level)
            {
                // The lowest crate's centre is 1.05 above the ground, which leaves 0.05 beneath
                // it, the same gap as between crates.
                builder.AddCrate(id++,
                                 Math::Vec2(x0 + 3.0f + 6.0f * static_cast<float>(pile),
                                            GroundY + 1.05f + 2.05f * static_cast<float>(level)),
                                 Math::Vec2(2.0f, 2.0f));
            }
        }
        // Balls sit at 6, 12, 18 and so on, between piles at 3, 9, 15. A crate reaches 1 to each
        // side and so does a ball, which leaves 1 unit free between them.
        for (int ball = 0; ball < BallsPerGround; ++ball)
            builder.AddBall(id++, Math::Vec2(x0 + 6.0f + 6.0f * static_cast<float>(ball), GroundY + 1.05f),
                            1.0f);
    }
    // One zone spans x from -300 to 300, which is room for ten grounds: the tenth ends at 276, and
    // an eleventh would stick out.
    builder.AddZone(Zone, 0, Math::Vec2(-300.0f, -200.0f), Math::Vec2(600.0f, 400.0f), 1);
    for (int k = 0; k < CounterCount; ++k)
        builder.AddCounter(FirstCounter + static_cast<System::EntityId>(k), 0);
    builder.Flush();
}

} // namespace GameTest
