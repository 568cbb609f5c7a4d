// Placed geometries with their bounds up to date, for the collider and pass tests.
#pragma once

#include "Flatland/Geometry.h"

#include <cmath>
#include <memory>

namespace GameTest
{

// A box turned counter-clockwise by the angle.
inline std::unique_ptr<Flatland::Geometry> MakeBox(const Math::Vec2& position, const Math::Vec2& size,
                                                   float angleDegrees = 0.0f)
{
    auto box = std::make_unique<Flatland::Block>(position, size.x, size.y);
    const double radians = angleDegrees * std::atan(1.0) / 45.0;
    box->SetDirection(Math::Vec2(float(std::cos(radians)), float(std::sin(radians))));
    box->UpdateBounds();
    return box;
}

// A line whose solid side is on the left of start -> end, with that normal at both ends.
inline std::unique_ptr<Flatland::Line> MakeLine(const Math::Vec2& start, const Math::Vec2& end)
{
    auto line = std::make_unique<Flatland::Line>();
    const Math::Vec2 normal = (end - start).Normalized().RotatedPI2();
    line->Set(start, end, normal, normal, normal);
    return line;
}

inline std::unique_ptr<Flatland::Geometry> MakeCircle(const Math::Vec2& position, float radius)
{
    return std::make_unique<Flatland::Circle>(position, radius);
}

} // namespace GameTest
