#pragma once

#include "World2D/Edge.h"
#include "World2D/IShape.h"

namespace World2D
{

// A box of half size h about the shape's position, turned with its axes. Its world
// corners, counter-clockwise from (-h.x, -h.y), are refreshed with the dynamic box.
class Quad : public IShape
{
public:
    Quad(void* userData, const Math::Vec2& halfSize);

    int32_t GetType() const override { return ShapeQuad; }
    bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) override;
    // Only the outer side of an edge stops the sweep.
    bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result) override;
    void UpdateDynamicBBox() override;

    const Math::Vec2& GetCorner(int i) const { return m_Corners[i]; }

private:
    Math::Vec2 m_Corners[4];
    // Edge i runs from corner i to corner i + 1.
    Edge m_Edges[4];
};

} // namespace World2D
