// The collision layer's view of one level's shape grid. The game creates it right after the grid and
// hands it to the physics world; the grid is not owned and must outlive it. Shapes registered by pieces
// carry their Flatland::Object as user data.
#pragma once

#include "Flatland/IWorld2DWrapper.h"
#include "World2D/IWorld2D.h"

namespace World2D
{
class World2DGrid;
}

namespace Vorn
{

class World2DWrapper : public Flatland::IWorld2DWrapper
{
public:
    explicit World2DWrapper(World2D::World2DGrid* grid);
    ~World2DWrapper() override;
    World2DWrapper(const World2DWrapper&) = delete;
    World2DWrapper& operator=(const World2DWrapper&) = delete;

    bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* out,
                        World2D::IShape* ignore, Flatland::CastShapeFilter filter, void* filterData) override;
    bool SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius,
                           World2D::ContactInfo* out, World2D::IShape* ignore,
                           Flatland::CastShapeFilter filter, void* filterData) override;
    // A view of the wrapper's scratch list, stale after the next call.
    void GetCloseShapes(World2D::IShape* shape, Flatland::Array<World2D::IShape*>* out) override;
    // A view of the grid's own list, stale once the grid changes.
    void GetShapes(Flatland::Array<World2D::IShape*>* out) override;
    void MoveShape(World2D::IShape* shape, const Math::Vec2* position, const Math::Vec2* direction) override;
    Flatland::Object* GetObject(World2D::IShape* shape) override;
    bool IsStatic(World2D::IShape* shape) override;
    // A line gives one line, a polygon of n points n lines (the last closing it), a composite the lines
    // of its children in order; any other shape none.
    void BuildLines(World2D::IShape* shape, Flatland::Array<Flatland::Line>* out) override;

private:
    static bool GridFilter(World2D::IShape* shape, World2D::IWorld2D* grid, void* wrapper);

    World2D::World2DGrid* m_Grid;
    World2D::ShapeList m_Scratch;
    Flatland::CastShapeFilter m_Filter = nullptr;
    void* m_FilterData = nullptr;
};

} // namespace Vorn
