/*
 * Adapts a World2DGrid to the queries the collision layer asks: closest hits, nearby shapes,
 * moving a shape and turning it into lines. Shape lists are handed out as views, not copies. A
 * cast with a filter parks the caller's function and data in members and gives the grid this
 * wrapper as callback data, from which GridFilter() finds its way back to them.
 */
#include "Vorn/World2DWrapper.h"

#include "Flatland/Geometry.h"
#include "World2D/Composite.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "World2D/World2DGrid.h"

#include <cfloat>

namespace Vorn
{

namespace
{

void ViewShapes(const World2D::ShapeList& shapes, Flatland::Array<World2D::IShape*>* out)
{
    // The collision layer only reads the view; the list stays its owner's.
    out->SetView(const_cast<World2D::IShape**>(shapes.data()), static_cast<std::uint32_t>(shapes.size()));
}

} // namespace

World2DWrapper::World2DWrapper(World2D::World2DGrid* grid) : m_Grid(grid) {}

World2DWrapper::~World2DWrapper() = default;

bool World2DWrapper::RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* out,
                                    World2D::IShape* ignore, Flatland::CastShapeFilter filter,
                                    void* filterData)
{
    // The members are written only when a filter is given; without one the grid gets null for both
    // and the old values are not consulted. They hold one filter, so a filtered cast has to end
    // before the next begins.
    if (filter)
    {
        m_Filter = filter;
        m_FilterData = filterData;
    }
    World2D::ContactInfo hit;
    // Starts at the largest float so that no real hit lies farther than the initial distance.
    hit.distance = FLT_MAX;
    const bool found = m_Grid->RayCastClosest(Math::Vec2(from), Math::Vec2(to), &hit, ignore,
                                              filter ? GridFilter : nullptr, filter ? this : nullptr);
    // A miss leaves the caller's record untouched.
    if (found)
        *out = hit;
    return found;
}

// Hands the filter over and treats a miss as RayCastClosest() does, but sweeps a radius along the
// path.
bool World2DWrapper::SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius,
                                       World2D::ContactInfo* out, World2D::IShape* ignore,
                                       Flatland::CastShapeFilter filter, void* filterData)
{
    if (filter)
    {
        m_Filter = filter;
        m_FilterData = filterData;
    }
    World2D::ContactInfo hit;
    hit.distance = FLT_MAX;
    const bool found = m_Grid->SphereCastClosest(Math::Vec2(from), Math::Vec2(to), radius, &hit, ignore,
                                                 filter ? GridFilter : nullptr, filter ? this : nullptr);
    if (found)
        *out = hit;
    return found;
}

bool World2DWrapper::GridFilter(World2D::IShape* shape, World2D::IWorld2D*, void* wrapper)
{
    World2DWrapper* self = static_cast<World2DWrapper*>(wrapper);
    return self->m_Filter(shape, self, self->m_FilterData);
}

// The view looks into m_Scratch, which each call reuses, so it is good only until the next
// GetCloseShapes().
void World2DWrapper::GetCloseShapes(World2D::IShape* shape, Flatland::Array<World2D::IShape*>* out)
{
    m_Grid->GetCloseShapes(shape, m_Scratch);
    ViewShapes(m_Scratch, out);
}

void World2DWrapper::GetShapes(Flatland::Array<World2D::IShape*>* out)
{
    ViewShapes(m_Grid->GetShapes(), out);
}

void World2DWrapper::MoveShape(World2D::IShape* shape, const Math::Vec2* position,
                               const Math::Vec2* direction)
{
    shape->SetPosition(Math::Vec2(*position), Math::Vec2(*direction));
}

// The user data is cast unchecked, so it must be a Flatland::Object pointer or null.
Flatland::Object* World2DWrapper::GetObject(World2D::IShape* shape)
{
    return static_cast<Flatland::Object*>(shape->GetUserData());
}

// Decided by the kind of shape alone; no body is looked at.
bool World2DWrapper::IsStatic(World2D::IShape* shape)
{
    const std::int32_t type = shape->GetType();
    return type == World2D::ShapeLine || type == World2D::ShapePolygon || type == World2D::ShapeComposite;
}

void World2DWrapper::BuildLines(World2D::IShape* shape, Flatland::Array<Flatland::Line>* out)
{
    switch (shape->GetType())
    {
    case World2D::ShapeLine:
    {
        const World2D::Line* line = static_cast<const World2D::Line*>(shape);
        if (out->Resize(1))
        {
            (*out)[0].Set(line->GetStartPoint(), line->GetEndPoint(), line->GetLineNormal(),
                          line->GetStartPointNormal(), line->GetEndPointNormal());
        }
        break;
    }
    case World2D::ShapePolygon:
    {
        const World2D::Polygon* polygon = static_cast<const World2D::Polygon*>(shape);
        const System::TVector<Math::Vec2>& points = polygon->GetPoints();
        const std::uint32_t n = static_cast<std::uint32_t>(points.size());
        if (!out->Resize(n))
            break;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The last point joins back to the first: with 4 points, i = 3 gives j = 0. Each line
            // also takes the normals of the points at both its ends.
            const std::uint32_t j = (i + 1) % n;
            (*out)[i].Set(points[i], points[j], polygon->GetLineNormals()[i], polygon->GetPointNormals()[i],
                          polygon->GetPointNormals()[j]);
        }
        break;
    }
    case World2D::ShapeComposite:
    {
        out->Reset();
        const World2D::Composite* composite = static_cast<const World2D::Composite*>(shape);
        for (World2D::IShape* child : composite->GetChildren())
        {
            // The recursive call writes its output from index 0, so each child needs an array of
            // its own. Children of 4 lines and 1 line land at 0 to 3 and at 4.
            Flatland::Array<Flatland::Line> childLines;
            BuildLines(child, &childLines);
            const std::uint32_t first = out->GetCount();
            // A failed Resize() ends the loop over the children, not just this child.
            if (!out->Resize(first + childLines.GetCount()))
                break;
            for (std::uint32_t i = 0; i < childLines.GetCount(); ++i)
                (*out)[first + i] = childLines[i];
        }
        break;
    }
    default:
        // Any other kind of shape has no lines, so what the caller's array held before is dropped.
        out->Reset();
        break;
    }
}

} // namespace Vorn
