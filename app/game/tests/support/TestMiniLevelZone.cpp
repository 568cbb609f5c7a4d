/*
 * Answers zone queries from a stored extent and world-space camera bounds, converting between
 * world and local coordinates through the piece's position.
 */
#include "support/TestMiniLevelZone.h"

namespace GameTest
{

CF_IMPLEMENT_CLASS(TestMiniLevelZone, "TestMiniLevelZone", 1)

void TestMiniLevelZone::Describe(CF::ClassBuilder<TestMiniLevelZone>&) {}

namespace
{

Math::Vec2 PlanePosition(const Vorn::StaticBody& zone)
{
    const Math::Vec3 position = zone.GetWorldPosition();
    return Math::Vec2(position.x, position.y);
}

} // namespace

void TestMiniLevelZone::GetRect(Math::AABB2& out, bool local)
{
    out.min = local ? Math::Vec2(0.0f, 0.0f) : PlanePosition(*this);
    out.max = out.min + Extent;
}

void TestMiniLevelZone::GetCameraBounds(Math::AABB2& out, bool local)
{
    out = CameraBounds;
    if (local)
    {
        // For a zone at (10, 5), bounds of (0, 0) to (100, 100) become (-10, -5) to (90, 95).
        const Math::Vec2 position = PlanePosition(*this);
        out.min -= position;
        out.max -= position;
    }
}

void TestMiniLevelZone::SetActive(bool active)
{
    // Switching on, off and on again records only true and false, since the second switch sets
    // Done.
    if (Done || active == Active)
        return;
    Active = active;
    Done = !active;
    Switches.push_back(active);
}

} // namespace GameTest
