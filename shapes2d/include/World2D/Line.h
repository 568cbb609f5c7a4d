#pragma once

#include "World2D/Edge.h"
#include "World2D/IShape.h"

namespace World2D
{

// A segment of static ground between two world points. The points are kept as given;
// the caller places the shape at the start point with SetPosition, so that the static
// box from (0, 0) to end - start lands on the segment.
class Line : public IShape
{
public:
    Line(void* userData, const Math::Vec2& start, const Math::Vec2& end);

    int32_t GetType() const override { return ShapeLine; }
    // Both sides of the line can be hit.
    bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) override;
    // Only the left side (of the direction start -> end) stops the sweep.
    bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result) override;

    // The point normals are the normalised sums of the line normal with the normals of
    // the previous and the next line. Both start as the line normal.
    void SetPointNormals(const Math::Vec2& previousNormal, const Math::Vec2& nextNormal);

    const Math::Vec2& GetStartPoint() const { return m_Start; }
    const Math::Vec2& GetEndPoint() const { return m_End; }
    const Math::Vec2& GetStartPointNormal() const { return m_StartNormal; }
    const Math::Vec2& GetEndPointNormal() const { return m_EndNormal; }
    // Unit left perpendicular of end - start.
    const Math::Vec2& GetLineNormal() const { return m_LineNormal; }

private:
    Math::Vec2 m_Start;
    Math::Vec2 m_End;
    Math::Vec2 m_StartNormal;
    Math::Vec2 m_EndNormal;
    Math::Vec2 m_LineNormal;
    Edge m_Edge;
};

} // namespace World2D
