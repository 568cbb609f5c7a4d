#pragma once

#include "System/TVector.h"
#include "World2D/IShape.h"

namespace World2D
{

// A closed outline of world points; edge i runs from point i to point i + 1, the last
// one closing back to point 0.
class Polygon : public IShape
{
public:
    Polygon(void* userData, const System::TVector<Math::Vec2>& points);

    int32_t GetType() const override { return ShapePolygon; }
    bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) override;
    // Only the left side of an edge stops the sweep.
    bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result) override;

    const System::TVector<Math::Vec2>& GetPoints() const { return m_Points; }
    // Point normal i: the normalised sum of the normals of the edges meeting at point i.
    const System::TVector<Math::Vec2>& GetPointNormals() const { return m_PointNormals; }
    // Line normal i: the unit left perpendicular of edge i.
    const System::TVector<Math::Vec2>& GetLineNormals() const { return m_LineNormals; }

private:
    System::TVector<Math::Vec2> m_Points;
    System::TVector<Math::Vec2> m_PointNormals;
    System::TVector<Math::Vec2> m_LineNormals;
};

} // namespace World2D
