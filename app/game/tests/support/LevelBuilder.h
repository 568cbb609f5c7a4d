// Builds levels for the game's tests and benchmark on a page: spline ground, static boxes, crates and
// balls, mini-level zones, creatures and checkpoint counters, each under the entity id it is given,
// registered with the entities manager and kept by the page, as a loaded level is. Two builds of one
// level give the same pieces under the same ids in the same order, so a level can be played again bit
// for bit. Bodies get collision groups from their ids, not from the process-wide counter.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "Vorn/Enumerations.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vorn
{
class Character;
class DynamicBody;
class Piece;
class MiniLevelCheckPoint;
class MiniLevelTrigger;
class SplinePiece;
class StaticBody;
} // namespace Vorn

namespace GameTest
{

class CheckpointCounterPiece;
class LevelCreature;
class TestMiniLevelZone;
class TestPage;

class LevelBuilder
{
public:
    // Collision words: every piece shares category 1; the ground and static boxes are group 1.
    static constexpr std::int32_t GroundMask = 0x00010001;

    explicit LevelBuilder(TestPage& page) : m_Page(page) {}

    // Category 1 and a group from the low 15 bits of the id: the bodies of one level's id block never
    // share a group, and a rebuild gives the same groups.
    static std::int32_t BodyMask(System::EntityId id);

    // Open ground through the points (automatic tangents).
    Vorn::SplinePiece& AddGround(System::EntityId id, const std::vector<Math::Vec3>& points);
    // A static box outline of that centre and size.
    Vorn::StaticBody& AddStaticBox(System::EntityId id, const Math::Vec2& centre, const Math::Vec2& size);
    Vorn::DynamicBody& AddCrate(System::EntityId id, const Math::Vec2& centre, const Math::Vec2& size);
    Vorn::DynamicBody& AddBall(System::EntityId id, const Math::Vec2& centre, float radius);
    // A zone whose rectangle and camera bounds are both (min, min + extent).
    TestMiniLevelZone& AddZone(System::EntityId id, int zoneId, const Math::Vec2& min,
                               const Math::Vec2& extent, int numToSave);
    // A 1.5 by 2.5 creature of the kind (1 male, 2 female).
    LevelCreature& AddCreature(System::EntityId id, const Math::Vec2& position, int kind);
    CheckpointCounterPiece& AddCounter(System::EntityId id, int miniLevelId);
    // Any other piece, made and set up by the caller.
    Vorn::Piece& AddPiece(Vorn::Piece* piece, System::EntityId id, const Math::Vec2& position);
    // A creature of the class Vorn::Character: a scoring circle of diameter 2 of the group, of the score
    // type of its sex (babies count as neither). Its class, and those of the two pieces below, are the
    // test's to register.
    Vorn::Character& AddCharacter(System::EntityId id, const Math::Vec2& position,
                                  Vorn::CharacterGroup group);
    // A fixed, weightless checkpoint gate with its lower-left corner at the position.
    Vorn::MiniLevelCheckPoint& AddCheckPoint(System::EntityId id, const Math::Vec2& corner);
    // A fixed, weightless mini-level trigger, 19 by 12 from level start, with its lower-left corner at the
    // position and its exit gate made from the template (empty: none).
    Vorn::MiniLevelTrigger& AddGoal(System::EntityId id, const Math::Vec2& corner, const char* gateTemplate);

    // Runs the entities manager's queue: the pieces are registered.
    void Flush();

private:
    // Id, position and context set, registration queued, kept by the page.
    template <class T> T& Place(T* piece, System::EntityId id, const Math::Vec2& position);

    TestPage& m_Page;
};

// The headless level: ground from x = -70 to 70 near y = 0 under two mini-levels, zone 0 from x = -70
// to -10 and zone 1 from 10 to 70 (y -20 to 60, two to save in each, their camera bounds their
// rectangles); the male and the female in zone 0, a pile of three crates in each zone, and a checkpoint
// counter of each mini-level.
namespace HeadlessLevel
{
constexpr System::EntityId Ground = 0x7E571000;
constexpr System::EntityId FirstZone = 0x7E571001;
constexpr System::EntityId Male = 0x7E571010;
constexpr System::EntityId Female = 0x7E571011;
// Crates FirstCrate to FirstCrate + CrateCount - 1: the first half in zone 0.
constexpr System::EntityId FirstCrate = 0x7E571020;
constexpr int CrateCount = 6;
// Counter of mini-level k: FirstCounter + k.
constexpr System::EntityId FirstCounter = 0x7E571030;
constexpr int ZoneCount = 2;
// Zone k spans ZoneMin(k) to ZoneMin(k) + ZoneExtent.
inline Math::Vec2 ZoneMin(int zone)
{
    return Math::Vec2(zone == 0 ? -70.0f : 10.0f, -20.0f);
}
const Math::Vec2 ZoneExtent(60.0f, 80.0f);

void Build(LevelBuilder& builder);
// The headless level, then the extra pieces the current test set up with SetExtras (none once cleared
// with nullptr).
void BuildWithExtras(LevelBuilder& builder);
void SetExtras(std::function<void(LevelBuilder&)> extras);
} // namespace HeadlessLevel

// The benchmark's level of 500 pieces over the default level box: 10 flat spline grounds side by side,
// 40 static boxes above them, on each ground 8 piles of five crates with a ball between every two of the
// first six (450 bodies), plus zone 0 over the whole level and CounterCount checkpoint counters.
namespace BenchLevel
{
constexpr System::EntityId FirstGround = 0x7E572000;
constexpr int GroundCount = 10;
constexpr System::EntityId FirstStatic = 0x7E572100;
constexpr int StaticCount = 40;
constexpr System::EntityId FirstBody = 0x7E573000;
constexpr int PilesPerGround = 8;
constexpr int PileHeight = 5;
constexpr int BallsPerGround = 5;
constexpr System::EntityId Zone = 0x7E574000;
constexpr System::EntityId FirstCounter = 0x7E574100;
constexpr int CounterCount = 20;

void Build(LevelBuilder& builder);
} // namespace BenchLevel

} // namespace GameTest
