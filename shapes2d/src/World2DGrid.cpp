/*
 * Finds the shapes near a box, segment or turned box by walking grid cells, and casts rays and
 * circles against those candidates. Adding a shape gives it a slot and files that slot in the
 * cells its dynamic box covers; moving it updates the slot's box and refiles it when the cell
 * range changes. A query first raises the stamp, then lists a slot only if it does not carry that
 * stamp yet.
 */
#include "World2D/World2DGrid.h"

#include "World2D/ContactInfo.h"
#include "World2D/IShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace World2D
{

namespace
{

// The candidates of the cast in progress; casts are never nested.
ShapeList s_CastCandidates;

// A float, so that row / RowCount keeps its fraction: 7 / 20 gives 0.35, where integer division
// would give 0.
constexpr float RowCount = static_cast<float>(World2DGrid::Rows);

bool IsFinite(const Math::Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

template <typename T> void RemoveFirst(System::TVector<T>& list, const T& item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// y = slope·x + offset through two points.
struct EdgeLine
{
    float slope;
    float offset;

    // The points must differ in x, and XAt needs a slope other than zero. Row scans are limited to
    // directions well off both axes for this reason.
    EdgeLine(const Math::Vec2& a, const Math::Vec2& b)
        : slope((b.y - a.y) / (b.x - a.x)), offset(a.y - slope * a.x)
    {
    }
    float XAt(float y) const { return (y - offset) / slope; }
};

// The x of one side of a scan-converted box, row by row downwards: on the edge from
// the top corner to this side's corner above the corner's row, the corner itself in
// its row, and on the edge from the corner to the bottom corner below it. Each edge is
// taken where it lies farthest out within the row.
class BoxSide
{
public:
    BoxSide(const Math::Vec2& top, const Math::Vec2& corner, const Math::Vec2& bottom, int cornerRow)
        : m_Top(top), m_Corner(corner), m_Bottom(bottom), m_CornerRow(cornerRow)
    {
    }

    // Rows must be asked for one by one from the top down, as each call after the first on an edge
    // just adds the step to the last x.
    float XInRow(int row, float rowBottom, float rowTop, float cellHeight)
    {
        if (row == m_CornerRow)
        {
            m_Started = false;
            return m_Corner.x;
        }
        if (!m_Started)
        {
            // Lines are built only when a row needs them: an edge of a box without width
            // has no slope.
            const EdgeLine edge =
                row > m_CornerRow ? EdgeLine(m_Top, m_Corner) : EdgeLine(m_Corner, m_Bottom);
            m_X = edge.XAt(row > m_CornerRow ? rowBottom : rowTop);
            // One row down lowers y by cellHeight: with slope 2 and cellHeight 1, x changes by
            // -0.5.
            m_Step = -cellHeight / edge.slope;
            m_Started = true;
            return m_X;
        }
        m_X += m_Step;
        return m_X;
    }

private:
    Math::Vec2 m_Top;
    Math::Vec2 m_Corner;
    Math::Vec2 m_Bottom;
    int m_CornerRow;
    bool m_Started = false;
    float m_X = 0.0f;
    float m_Step = 0.0f;
};

} // namespace

bool World2DGrid::CellRange::operator==(const CellRange& other) const
{
    return firstColumn == other.firstColumn && lastColumn == other.lastColumn && firstRow == other.firstRow &&
           lastRow == other.lastRow;
}

// A size that is not positive and finite leaves m_HasArea false: shapes can still be added and
// listed, but they are filed in no cell.
World2DGrid::World2DGrid(const Math::Vec2& size)
    : IWorld2D(size.x, size.y), m_CellWidth(size.x / Columns), m_CellHeight(size.y / Rows),
      m_HasArea(m_Width > 0.0f && m_Height > 0.0f && std::isfinite(m_Width) && std::isfinite(m_Height))
{
    for (CellList& cell : m_Cells)
        cell.reserve(10);
}

// Column 0 starts at -width / 2: x = 0 gives 40 and x = width / 4 gives 60. The limits are checked
// on the float, because converting one outside int's range is undefined.
int World2DGrid::GetColumn(float x) const
{
    const float column = (x / m_Width + 0.5f) * Columns;
    if (!(column >= 0.0f)) // also NaN
        return 0;
    if (column >= Columns)
        return Columns - 1;
    return static_cast<int>(column);
}

int World2DGrid::GetRow(float y) const
{
    const float row = (y / m_Height + 0.5f) * Rows;
    if (!(row >= 0.0f))
        return 0;
    if (row >= Rows)
        return Rows - 1;
    return static_cast<int>(row);
}

World2DGrid::CellRange World2DGrid::GetCellRange(const Math::AABB2& box) const
{
    // First above last makes the cell loops run zero times, and two such ranges compare equal, so
    // a move between them refiles nothing.
    if (!HasArea() || box.IsEmpty() || !IsFinite(box.min) || !IsFinite(box.max))
        return CellRange{0, -1, 0, -1};
    return CellRange{GetColumn(box.min.x), GetColumn(box.max.x), GetRow(box.min.y), GetRow(box.max.y)};
}

void World2DGrid::FileSlot(Slot slot, const CellRange& range)
{
    for (int column = range.firstColumn; column <= range.lastColumn; ++column)
    {
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            Cell(column, row).push_back(slot);
    }
}

void World2DGrid::UnfileSlot(Slot slot, const CellRange& range)
{
    for (int column = range.firstColumn; column <= range.lastColumn; ++column)
    {
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            RemoveFirst(Cell(column, row), slot);
    }
}

bool World2DGrid::TakeQueryStamp(Slot slot)
{
    const bool fresh = m_SlotStamps[slot] != m_QueryStamp;
    m_SlotStamps[slot] = m_QueryStamp;
    return fresh;
}

void World2DGrid::AddShape(IShape* shape)
{
    Slot slot = static_cast<Slot>(m_SlotShapes.size());
    if (m_FreeSlots.empty())
    {
        m_SlotShapes.push_back(shape);
        m_SlotBoxes.push_back(shape->GetDynamicBBox());
        // The current stamp marks the slot as already listed, but the next query raises the stamp
        // first and so can find it.
        m_SlotStamps.push_back(m_QueryStamp);
    }
    else
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_SlotShapes[slot] = shape;
        m_SlotBoxes[slot] = shape->GetDynamicBBox();
        m_SlotStamps[slot] = m_QueryStamp;
    }
    shape->SetWorldSlot(slot);
    FileSlot(slot, GetCellRange(shape->GetDynamicBBox()));
    m_Shapes.push_back(shape);
    IWorld2D::AddShape(shape);
}

void World2DGrid::RemoveShape(IShape* shape)
{
    const Slot slot = shape->GetWorldSlot();
    IWorld2D::RemoveShape(shape);
    RemoveFirst(m_Shapes, shape);
    if (slot >= m_SlotShapes.size() || m_SlotShapes[slot] != shape)
        return;
    // The slot's box is used rather than the shape's, because it gives the cells the slot is filed
    // in; other cells would leave stale entries behind.
    UnfileSlot(slot, GetCellRange(m_SlotBoxes[slot]));
    m_SlotShapes[slot] = nullptr;
    m_FreeSlots.push_back(slot);
    shape->SetWorldSlot(IShape::NoSlot);
}

void World2DGrid::OnShapeMoved(IShape* shape)
{
    const Slot slot = shape->GetWorldSlot();
    if (slot >= m_SlotShapes.size() || m_SlotShapes[slot] != shape)
        return;
    // A shape that did not move (a body at rest) keeps its cells.
    const Math::AABB2 oldBox = m_SlotBoxes[slot];
    const Math::AABB2& box = shape->GetDynamicBBox();
    if (oldBox.min == box.min && oldBox.max == box.max)
        return;
    // Stored even when the cells stay the same, because box queries test against this copy.
    m_SlotBoxes[slot] = box;
    const CellRange before = GetCellRange(oldBox);
    const CellRange after = GetCellRange(box);
    if (before == after)
        return;
    UnfileSlot(slot, before);
    FileSlot(slot, after);
}

void World2DGrid::GetShapes(ShapeList& out) const
{
    out = m_Shapes;
}

// A live view of the list: adding or removing a shape changes it, so a loop over it must do
// neither.
const ShapeList& World2DGrid::GetShapes() const
{
    return m_Shapes;
}

void World2DGrid::GetCloseShapes(const Math::AABB2& box, ShapeList& out)
{
    out.clear();
    ++m_QueryStamp;
    CollectBox(box, out);
}

void World2DGrid::GetCloseShapes(IShape* shape, ShapeList& out)
{
    GetCloseShapes(shape->GetDynamicBBox(), out);
}

void World2DGrid::GetCloseShapes(const Math::Vec2& from, const Math::Vec2& to, ShapeList& out)
{
    out.clear();
    ++m_QueryStamp;
    // Two finite ends can still be so far apart that their difference overflows, hence the last
    // test.
    if (HasArea() && IsFinite(from) && IsFinite(to) && IsFinite(to - from))
        CollectSegment(from, to, out);
}

void World2DGrid::GetCloseShapes(const Math::Vec2& centre, const Math::Vec2& size,
                                 const Math::Vec2& direction, ShapeList& out)
{
    out.clear();
    ++m_QueryStamp;
    if (!HasArea() || !IsFinite(centre) || !IsFinite(size) || !IsFinite(direction))
        return;

    // The larger half extent goes along e, and e points downwards.
    Math::Vec2 e = direction;
    float major = size.x / 2.0f;
    float minor = size.y / 2.0f;
    if (major < minor)
    {
        e = direction.RotatedPI2();
        std::swap(major, minor);
    }
    Math::Vec2 f = e.RotatedPI2();
    if (e.y > 0.0f)
    {
        e = -e;
        f = -f;
    }
    const Math::Vec2 alongE = e * major;
    const Math::Vec2 alongF = f * minor;
    // In order around the box.
    const Math::Vec2 corners[4] = {centre - alongE - alongF, centre - alongE + alongF,
                                   centre + alongE + alongF, centre + alongE - alongF};

    // Direction (0.8, 0.6) with size.x of a cell width or more is scanned by rows, while (1, 0)
    // takes the bounding box, whose query also tests the shapes' boxes.
    const bool scanRows = (size.x >= m_CellWidth || size.y >= m_CellHeight) &&
                          std::fabs(direction.x) >= 0.1f && std::fabs(direction.y) >= 0.1f;
    if (scanRows)
    {
        CollectOrientedBox(corners, out);
        return;
    }
    Math::AABB2 bounds;
    for (const Math::Vec2& corner : corners)
        bounds.Extend(corner);
    CollectBox(bounds, out);
}

void World2DGrid::CollectBox(const Math::AABB2& box, ShapeList& out)
{
    const CellRange range = GetCellRange(box);
    // Copies the writes cannot alias, so the loop keeps them in registers.
    const Math::AABB2 query = box;
    const Math::AABB2* boxes = m_SlotBoxes.data();
    for (int column = range.firstColumn; column <= range.lastColumn; ++column)
    {
        for (int row = range.firstRow; row <= range.lastRow; ++row)
        {
            const CellList& cell = Cell(column, row);
            // Room for the whole cell is needed even when little overlaps, since each slot is
            // written before its test counts. The buffer only grows and is reused by later
            // queries.
            if (m_Overlapping.size() < cell.size())
                m_Overlapping.resize(cell.size());
            // Without a branch on the box test, which no predictor guesses: every slot is written and
            // only those that overlap are kept. Touching the box's right or top edge is not overlapping it.
            Slot* overlapping = m_Overlapping.data();
            std::size_t count = 0;
            // For slots 4, 7 and 9 where 7 misses: 4 goes to index 0, 7 to index 1 without raising
            // count, and 9 overwrites it there, leaving 4 and 9 with count 2.
            for (const Slot slot : cell)
            {
                const Math::AABB2& shapeBox = boxes[slot];
                overlapping[count] = slot;
                count += static_cast<std::size_t>(
                    (query.min.x <= shapeBox.max.x) & (shapeBox.min.x < query.max.x) &
                    (query.min.y <= shapeBox.max.y) & (shapeBox.min.y < query.max.y));
            }
            // A shape that misses misses in every cell, so only those that overlap need the stamp.
            for (std::size_t i = 0; i < count; ++i)
            {
                if (TakeQueryStamp(overlapping[i]))
                    out.push_back(m_SlotShapes[overlapping[i]]);
            }
        }
    }
}

void World2DGrid::CollectSegment(const Math::Vec2& from, const Math::Vec2& to, ShapeList& out)
{
    // Less than two cells wide, or level to within 0.0001: the bounding box is used, which also
    // keeps the divisions below away from zero.
    if (std::fabs(from.x - to.x) < 2.0f * m_CellWidth || std::fabs(from.y - to.y) < 0.0001f)
    {
        Math::AABB2 box;
        box.Extend(from);
        box.Extend(to);
        CollectBox(box, out);
        return;
    }

    // Walk the rows from the lower end up, with the x where the line leaves each row.
    const Math::Vec2& low = to.y < from.y ? to : from;
    const Math::Vec2& high = to.y < from.y ? from : to;
    const int firstRow = GetRow(low.y);
    const int lastRow = GetRow(high.y);
    const float slope = (to.y - from.y) / (to.x - from.x);
    const float step = m_CellHeight / slope;
    float x0 = low.x;
    // The x where the line crosses the top of firstRow. With height 20, from (0, -9.5) and to (20,
    // -7.5), the slope is 0.1 and the top is y = -9, so x1 is 5 and step is 10: row 0 takes x 0 to
    // 5, row 1 takes 5 to 15 and row 2 takes 15 to 20.
    float x1 = (m_Height * ((firstRow + 1) / RowCount - 0.5f) - (from.y - from.x * slope)) / slope;
    for (int row = firstRow; row < lastRow; ++row)
    {
        CollectRow(row, x0, x1, out);
        x0 = x1;
        x1 = x1 + step;
    }
    // The last row ends at the higher point, not at the row's top. When both ends share a row, x0
    // is still low.x here.
    CollectRow(lastRow, x0, high.x, out);
}

// Scans a turned box row by row from its top corner down, gathering in each row the cells between
// the two sides. The corners must be in order around the box, since the bottom is taken as the one
// two places on from the top.
void World2DGrid::CollectOrientedBox(const Math::Vec2 corners[4], ShapeList& out)
{
    int topIndex = 0;
    for (int i = 1; i < 4; ++i)
    {
        if (corners[i].y > corners[topIndex].y)
            topIndex = i;
    }
    const Math::Vec2& top = corners[topIndex];
    const Math::Vec2& bottom = corners[(topIndex + 2) % 4];
    const Math::Vec2& sideA = corners[(topIndex + 1) % 4];
    const Math::Vec2& sideB = corners[(topIndex + 3) % 4];
    const bool aIsUpper = sideA.y >= sideB.y;
    const Math::Vec2& upper = aIsUpper ? sideA : sideB;
    const Math::Vec2& lower = aIsUpper ? sideB : sideA;

    BoxSide upperSide(top, upper, bottom, GetRow(upper.y));
    BoxSide lowerSide(top, lower, bottom, GetRow(lower.y));
    const int bottomRow = GetRow(bottom.y);
    for (int row = GetRow(top.y); row >= bottomRow; --row)
    {
        const float rowBottom = m_Height * (row / RowCount - 0.5f);
        const float rowTop = m_Height * ((row + 1) / RowCount - 0.5f);
        const float xUpper = upperSide.XInRow(row, rowBottom, rowTop, m_CellHeight);
        const float xLower = lowerSide.XInRow(row, rowBottom, rowTop, m_CellHeight);
        CollectRow(row, xUpper, xLower, out);
    }
}

// The two x may come in either order, and those beyond the area fall into a border column. A shape
// listed here shares a cell with the row's stretch but may still miss the box or segment.
void World2DGrid::CollectRow(int row, float xa, float xb, ShapeList& out)
{
    const int lastColumn = GetColumn(std::max(xa, xb));
    for (int column = GetColumn(std::min(xa, xb)); column <= lastColumn; ++column)
    {
        for (const Slot slot : Cell(column, row))
        {
            if (TakeQueryStamp(slot))
                out.push_back(m_SlotShapes[slot]);
        }
    }
}

bool World2DGrid::RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, ContactInfo* result,
                                 IShape* ignore, ShapeFilter filter, void* userData)
{
    result->distance = 10.0f;
    const Math::Vec2 d = to - from;
    if (!(d.Length() > 0.0f))
        return false;
    GetCloseShapes(from, to, s_CastCandidates);
    bool hit = false;
    // The filter runs while this list is being walked, so a cast started from it would empty the
    // list under the loop.
    for (IShape* shape : s_CastCandidates)
    {
        if (shape == ignore || (filter && !filter(shape, this, userData)))
            continue;
        hit |= shape->RayCast(from, d, result);
    }
    return hit;
}

bool World2DGrid::SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius,
                                    ContactInfo* result, IShape* ignore, ShapeFilter filter, void* userData)
{
    result->distance = 10.0f;
    const Math::Vec2 d = to - from;
    const float length = d.Length();
    if (!(length > 0.0f) || !std::isfinite(length) || !(radius >= 0.0f) || !std::isfinite(radius))
        return false;
    // The box covers the whole swept circle, a radius longer at both ends: from (0, 0) to (8, 6)
    // with radius 1 it is 12 by 2 about (4, 3), along (0.8, 0.6).
    GetCloseShapes((from + to) / 2.0f, Math::Vec2(length + 2.0f * radius, 2.0f * radius), d / length,
                   s_CastCandidates);
    // Lengthened by the radius so that the far end of the sweep is tested too.
    const Math::Vec2 sweep = d * (length + radius) / length;
    bool hit = false;
    // No stop at the first hit, because the candidates come in cell order, not by distance.
    for (IShape* shape : s_CastCandidates)
    {
        if (shape == ignore || (filter && !filter(shape, this, userData)))
            continue;
        hit |= shape->SphereCast(from, sweep, radius, result);
    }
    if (hit)
        result->distance *= length / (length + radius);
    return hit;
}

} // namespace World2D
