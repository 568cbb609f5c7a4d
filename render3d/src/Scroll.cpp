/*
 * Advances a texture offset with elapsed time and adds it to a matrix's position row.
 */
#include "Scroll.h"

#include "Math/Mat4.h"

#include <cstdio>

namespace New3D
{

namespace
{

// Once per update; 0.0 and 1.0 themselves stay.
float Wrap(float value)
{
    if (value > 1.0f)
        return value - 1.0f;
    if (value < 0.0f)
        return value + 1.0f;
    return value;
}

} // namespace

bool Scroll::InitFrom(const System::TString& text)
{
    std::sscanf(text.c_str(), "(%f,%f)", &speed.x, &speed.y);
    offset = Math::Vec2(0.0f, 0.0f);
    return true;
}

void Scroll::Update(float dtMs)
{
    // Time comes in milliseconds: speed 0.5 over 500 ms adds 0.25.
    offset += speed * (dtMs / 1000.0f);
    offset.x = Wrap(offset.x);
    offset.y = Wrap(offset.y);
}

// Only elements (3,0) to (3,2) are written; the caller fills the rest.
void Scroll::ApplyToMatrix(const Math::Mat4& source, Math::Mat4& destination)
{
    destination(3, 0) = source(3, 0) + offset.x;
    destination(3, 1) = source(3, 1) + offset.y;
    destination(3, 2) = source(3, 2);
}

} // namespace New3D
