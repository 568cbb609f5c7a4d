/*
 * Solves drag-free flights in a vertical plane, with positive gravity pulling towards -y. One
 * solver keeps the launch speed and finds the two directions that reach an offset; the other keeps
 * the direction and finds the speed. A false return leaves the output arguments untouched.
 */
#include "Math/Ballistic.h"

#include <algorithm>
#include <cmath>

namespace Math
{
namespace Ballistic
{

namespace
{

double LengthOf(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

Vec2 AtAngle(double speed, double angle)
{
    return Vec2(static_cast<float>(speed * std::cos(angle)), static_cast<float>(speed * std::sin(angle)));
}

} // namespace

bool AdjustDirection(const Vec2& velocity, float gravity, const Vec2& offset, Vec2& first, Vec2& second)
{
    const double speed = LengthOf(velocity.x, velocity.y);
    if (speed <= 0.0001)
        return false;
    const double dx = offset.x;
    const double distance = LengthOf(dx, offset.y);
    if (distance <= 0.0001)
    {
        first = second = velocity;
        return true;
    }
    if (std::fabs(gravity) <= 1e-6)
    {
        first = second =
            Vec2(static_cast<float>(speed * dx / distance), static_cast<float>(speed * offset.y / distance));
        return true;
    }
    // Upward acceleration is the same flight mirrored in y.
    const double mirror = gravity < 0.0f ? -1.0 : 1.0;
    const double g = gravity * mirror;
    const double dy = offset.y * mirror;
    const double s2 = speed * speed;
    // A negative value means the target is out of reach at this speed. With speed 10, g 10 and
    // offset (5, 0) it is 7500, which gives launches at about 15 and 75 degrees.
    const double disc = s2 * s2 - g * (g * dx * dx + 2.0 * dy * s2);
    if (disc < 0.0)
        return false;
    const double root = std::sqrt(disc);
    // atan2 instead of a quotient also handles targets behind (dx < 0) and straight above or below
    // (dx = 0).
    first = AtAngle(speed, std::atan2(s2 - root, g * dx));
    second = AtAngle(speed, std::atan2(s2 + root, g * dx));
    first.y *= static_cast<float>(mirror);
    second.y *= static_cast<float>(mirror);
    return true;
}

float GetVelocityDistFactor(const Vec2& velocity, const Vec2& solution)
{
    return (velocity - solution).Length() / std::max(solution.Length(), 0.001f);
}

bool AdjustLength(const Vec2& velocity, float gravity, const Vec2& offset, Vec2& result, float& time)
{
    const double length = LengthOf(velocity.x, velocity.y);
    if (!(length > 0.0))
        return false;
    const double ux = velocity.x / length;
    const double uy = velocity.y / length;
    const double x = offset.x;
    const double y = offset.y;
    if (!(ux * x > 0.0))
        return false;
    // Solves y = x·uy/ux - g·x²/(2·speed²·ux²) for speed². At 45 degrees, gravity 10 and offset
    // (10, 0) it is 100, so the speed is 10 and the time about 1.41.
    const double speedSq = gravity * x * x / (2.0 * ux * (x * uy - y * ux));
    if (!(speedSq > 0.0) || !std::isfinite(speedSq))
        return false;
    const double speed = std::sqrt(speedSq);
    result = Vec2(static_cast<float>(speed * ux), static_cast<float>(speed * uy));
    time = static_cast<float>(x / (speed * ux));
    return true;
}

} // namespace Ballistic
} // namespace Math
