// The shape world of a playing level: a fixed grid of 80 columns by 20 rows over the
// level area. Shapes outside the area fall into the border cells. The game owns the
// grid; pieces add and remove their shapes, which re-file themselves when they move.
// Each shape takes a slot of the grid's own, which holds its dynamic box (as filed or
// last moved) and its query stamp side by side with every other shape's; the cells list
// slots. The queries read those tables rather than the shapes.
// Single-threaded; casts share one process-wide candidate list and must not be nested.
#pragma once

#include "World2D/IWorld2D.h"

#include <cstdint>

namespace World2D
{

class World2DGrid : public IWorld2D
{
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 20;

    // size: width and height of the level area. A grid without area answers nothing.
    explicit World2DGrid(const Math::Vec2& size);
    World2DGrid(const World2DGrid&) = delete;
    World2DGrid& operator=(const World2DGrid&) = delete;

    bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, ContactInfo* result, IShape* ignore,
                        ShapeFilter filter, void* userData) override;
    bool SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius, ContactInfo* result,
                           IShape* ignore, ShapeFilter filter, void* userData) override;
    void GetCloseShapes(const Math::Vec2& centre, const Math::Vec2& size, const Math::Vec2& direction,
                        ShapeList& out) override;
    void GetCloseShapes(const Math::Vec2& from, const Math::Vec2& to, ShapeList& out) override;
    void GetCloseShapes(const Math::AABB2& box, ShapeList& out) override;
    void GetCloseShapes(IShape* shape, ShapeList& out) override;
    void AddShape(IShape* shape) override;
    void RemoveShape(IShape* shape) override;
    void GetShapes(ShapeList& out) const override;
    const ShapeList& GetShapes() const override;
    void OnShapeMoved(IShape* shape) override;

private:
    struct CellRange
    {
        int firstColumn;
        int lastColumn;
        int firstRow;
        int lastRow;

        bool operator==(const CellRange& other) const;
    };

    using Slot = uint32_t;
    using CellList = System::TVector<Slot>;

    bool HasArea() const { return m_HasArea; }
    int GetColumn(float x) const;
    int GetRow(float y) const;
    // Empty for an empty box, a box that is not finite, or a grid without area.
    CellRange GetCellRange(const Math::AABB2& box) const;
    CellList& Cell(int column, int row) { return m_Cells[column * Rows + row]; }
    void FileSlot(Slot slot, const CellRange& range);
    void UnfileSlot(Slot slot, const CellRange& range);
    // Stamps the slot with the current query stamp; false when it carried it already.
    bool TakeQueryStamp(Slot slot);

    // The collectors append to out under the current query stamp.
    void CollectBox(const Math::AABB2& box, ShapeList& out);
    void CollectSegment(const Math::Vec2& from, const Math::Vec2& to, ShapeList& out);
    void CollectOrientedBox(const Math::Vec2 corners[4], ShapeList& out);
    // Every shape of row `row` from the column of xa to the column of xb, no box test.
    void CollectRow(int row, float xa, float xb, ShapeList& out);

    ShapeList m_Shapes;
    CellList m_Cells[Columns * Rows];
    // Per slot: the shape (null for a free slot), its dynamic box and its query stamp.
    ShapeList m_SlotShapes;
    System::TVector<Math::AABB2> m_SlotBoxes;
    System::TVector<uint32_t> m_SlotStamps;
    System::TVector<Slot> m_FreeSlots;
    // The box query's slots of one cell whose boxes overlap, before duplicates are dropped.
    System::TVector<Slot> m_Overlapping;
    float m_CellWidth;
    float m_CellHeight;
    // The size never changes: worked out once, every query asks it.
    bool m_HasArea;
    uint32_t m_QueryStamp = 0;
};

} // namespace World2D
