// An outline drawn point by point that never crosses itself, in time linear in its
// points: each new point does exactly what Tesselator::UpdateSimpleContours followed by
// appending the point does to an outline and a contour list that start empty, but the
// outline stays in fixed point, only the new point is converted, and the new segment is
// tested only against the segments near it.
#pragma once

#include "Math/Vec3.h"
#include "System/TVector.h"

#include <memory>

namespace Tesselator
{

class ContourBuilder
{
public:
    ContourBuilder();
    ~ContourBuilder();
    ContourBuilder(const ContourBuilder&) = delete;
    ContourBuilder& operator=(const ContourBuilder&) = delete;

    // Cuts off the loops that the segment to point closes (once the outline holds three
    // points), then appends point.
    void Add(const Math::Vec3& point);

    // The outline as UpdateSimpleContours leaves it: rounded to the fixed-point grid
    // except for points added since its last cut test.
    const System::TVector<Math::Vec3>& Outline() const;
    // Every loop cut off so far, in cutting order.
    System::TVector<System::TVector<Math::Vec3>> Contours() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Tesselator
