/*
 * Gives a static body a flat outline and turns it into 2D collision lines. The outline is a list
 * of points and a flat list of index pairs into it, taken from the properties or, when no points
 * are set, cut from a collision model in OnInitialized. Cutting slices triangles at the body's
 * height, joins close points and then simplifies the result. OnGameStart needs the finished
 * outline: it widens the bounding box, follows the segments into chains and makes one line shape
 * per chain edge. The same lists serve the winding check after loading and the debug drawing.
 */
#include "Vorn/StaticBody.h"

#include "PointHashGrid.h"

#include "Entities/EntitiesManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/CollisionFile.h"
#include "Vorn/CollisionModel.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/VornObject.h"
#include "World2D/Composite.h"
#include "World2D/Line.h"
#include "World2D/World2DGrid.h"

#include <cmath>
#include <vector>

namespace Vorn
{

CF_IMPLEMENT_CLASS(StaticBody, "StaticBody", 1)

namespace
{

// Segments whose directions differ less than this in their dot product are one segment.
constexpr float CollinearTolerance = 0.001f;

// Where a triangle's corner lies against the cutting plane; On covers heights within
// PlaneTolerance of it.
enum class Side
{
    Below,
    On,
    Above,
};

// The point where the ray from `from` along the unit direction meets the plane z = planeZ; t gets the
// distance along the ray.
Math::Vec3 CrossPlane(const Math::Vec3& from, const Math::Vec3& direction, float planeZ, float& t)
{
    // From z = 1 to a plane at z = 3 with direction.z = 0.5, t is 2 / 0.5 = 4. An edge parallel to
    // the plane divides by zero, and the caller's range test on t has to reject the result.
    t = (planeZ - from.z) / direction.z;
    return from + direction * t;
}

Math::Vec2 Flat(const Math::Vec3& v)
{
    return {v.x, v.y};
}

} // namespace

StaticBody::~StaticBody() = default;

// The corner order decides which way the normal points, and AddSegment turns each segment by that
// normal. Swapping two corners would flip the line.
StaticBody::Triangle::Triangle(const Math::Vec3& a, const Math::Vec3& b, const Math::Vec3& c)
    : Vertices{a, b, c}, Normal((b - a).Cross(c - a).Normalized())
{
}

void StaticBody::Describe(CF::ClassBuilder<StaticBody>& c)
{
    using S = StaticBody;
    c.Property<CF::PRT_Bool>("NotStaticForRaycast", &S::GetNotStaticForRaycast, &S::SetNotStaticForRaycast,
                             false);
    // A known array class stays as its library registered it.
    CF::ArrayOfVec2s::RegClass();
    c.Property<CF::PRT_PropContainer>("Points", &S::GetPoints, &S::SetPoints,
                                      CF::ArrayOfVec2s(Math::Vec2(0, 0)));
    CF::ArrayOfInts::RegClass();
    c.Property<CF::PRT_PropContainer>("Lines", &S::GetLines, &S::SetLines, CF::ArrayOfInts(-1));
    RegisterContainerChangedMessage(*m_EventTable);
}

// ---- the outline from a collision model

void StaticBody::OnInitialized()
{
    RigidBody::OnInitialized();
    // Points set through the properties take precedence, and the model is then not read.
    if (m_Points.GetSize() != 0)
        return;
    const System::TString fileName = GetCollisionFileName(*this);
    if (!fileName.empty())
        LoadCollisionFile(fileName);
}

void StaticBody::LoadCollisionFile(const System::TString& fileName)
{
    CollisionFile file;
    // If loading fails the outline stays empty, and OnGameStart then makes no collision.
    if (file.Load(fileName, "collision model"))
        SliceCollisionModel(file.GetModel());
}

void StaticBody::SliceCollisionModel(const CollisionModel& model)
{
    {
        // One index serves all triangles; without it FindOrAddPoint would rebuild the index for
        // each point. The inner block ends it before OptimizeLines renumbers the points, which
        // would leave its numbers stale.
        const PointIndexScope scope(*this);
        for (const CollisionMesh& mesh : model.m_Meshes)
        {
            if (!mesh.HasVertices() || !mesh.HasTriangles())
                continue;
            for (std::uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
            {
                const std::uint16_t a = mesh.GetTriangleIndex(i, 0);
                const std::uint16_t b = mesh.GetTriangleIndex(i, 1);
                const std::uint16_t c = mesh.GetTriangleIndex(i, 2);
                const std::uint32_t count = mesh.GetVertexCount();
                // A triangle naming a vertex the mesh does not have is skipped, and the rest of
                // the mesh is still cut.
                if (a >= count || b >= count || c >= count)
                    continue;
                SliceTriangle(Triangle(mesh.GetVertexPosition(a), mesh.GetVertexPosition(b),
                                       mesh.GetVertexPosition(c)));
            }
        }
    }
    OptimizeLines();
}

// Adds at most one segment, the line where the triangle meets the plane at the body's height. The
// cases go by how many corners lie on the plane, because a corner within the tolerance is used as
// it is, not as a computed crossing.
void StaticBody::SliceTriangle(const Triangle& triangle)
{
    const float planeZ = GetPosition().z;
    const Math::Vec3* v = triangle.Vertices;
    Side sides[3];
    int on = 0;
    int above = 0;
    int below = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(v[i].z - planeZ) <= PlaneTolerance)
            sides[i] = Side::On, ++on;
        else if (v[i].z > planeZ)
            sides[i] = Side::Above, ++above;
        else
            sides[i] = Side::Below, ++below;
    }
    // A triangle lying in the plane has no single cutting line, so it adds nothing.
    if (on == 3)
        return;
    if (on == 2)
    {
        // An edge in the plane shared by triangles on both sides is taken once, from the one above.
        if (above != 1)
            return;
        int first = -1;
        for (int i = 0; i < 3; ++i)
        {
            if (sides[i] != Side::On)
                continue;
            if (first < 0)
                first = i;
            else
                AddSegment(Flat(v[first]), Flat(v[i]), triangle.Normal);
        }
        return;
    }
    if (on == 1)
    {
        // With the other two corners on the same side, the triangle touches the plane in one point
        // and there is no segment.
        if (above != 1)
            return;
        int i = 0;
        while (sides[i] != Side::On)
            ++i;
        // The edge opposite the corner on the plane runs from below to above or back, so it
        // crosses the plane. For i = 2 the remainders give corners 0 and 1.
        const Math::Vec3& from = v[(i + 1) % 3];
        float t = 0.0f;
        const Math::Vec3 crossing = CrossPlane(from, (v[(i + 2) % 3] - from).Normalized(), planeZ, t);
        AddSegment(Flat(v[i]), Flat(crossing), triangle.Normal);
        return;
    }
    // No corner is on the plane here, so a triangle wholly on one side does not reach it.
    if (above == 0 || below == 0)
        return;
    Math::Vec2 points[2];
    int kept = 0;
    for (int i = 0; i < 3 && kept < 2; ++i)
    {
        const Math::Vec3 edge = v[(i + 1) % 3] - v[i];
        const float length = edge.Length();
        float t = 0.0f;
        const Math::Vec3 crossing = CrossPlane(v[i], edge / length, planeZ, t);
        // Keeps crossings strictly inside the edge. A vertical edge from z = 1 to z = -1 has
        // length 2 and meets z = 0 at t = 1, so it counts; an edge parallel to the plane gives an
        // infinite t and drops out.
        if (t > 0.0f && t < length)
            points[kept++] = Flat(crossing);
    }
    // The order of the two points does not matter, since AddSegment sets the direction.
    if (kept == 2)
        AddSegment(points[1], points[0], triangle.Normal);
}

void StaticBody::AddSegment(const Math::Vec2& a, const Math::Vec2& b, const Math::Vec3& normal)
{
    // Stores the segment so that the triangle's normal lies on its left. From (0, 0) to (1, 0)
    // left is (0, 1); with a normal of (0, -1, 0) the product is -1, so the ends are swapped. The
    // winding check and the line normals depend on this direction.
    const Math::Vec2 left = (b - a).Normalized().RotatedPI2();
    const bool reversed = left.x * normal.x + left.y * normal.y < 0.0f;
    const int start = FindOrAddPoint(reversed ? b : a);
    const int end = FindOrAddPoint(reversed ? a : b);
    m_Lines.Append(start);
    m_Lines.Append(end);
}

StaticBody::PointIndexScope::PointIndexScope(StaticBody& body) : m_Body(body)
{
    const auto& points = body.m_Points.GetElements();
    body.m_PointIndex = std::make_unique<PointHashGrid>(MergeDistance);
    // Added in list order, so that a point's number in the index equals its position in m_Points.
    for (const Math::Vec2& point : points)
        body.m_PointIndex->Add(point);
}

StaticBody::PointIndexScope::~PointIndexScope()
{
    m_Body.m_PointIndex.reset();
}

int StaticBody::FindOrAddPoint(const Math::Vec2& point)
{
    // An index set by an enclosing scope is reused. A second scope inside it would replace that
    // index and then reset it, so one is opened only when there is none.
    if (m_PointIndex)
        return FindOrAddPoint(point, *m_PointIndex);
    const PointIndexScope scope(*this);
    return FindOrAddPoint(point, *m_PointIndex);
}

int StaticBody::FindOrAddPoint(const Math::Vec2& point, PointHashGrid& index)
{
    const auto& points = m_Points.GetElements();
    // The distance is compared squared, which saves a square root per candidate.
    const int found = index.FindFirst(
        point,
        [&](int i) { return (points[static_cast<unsigned>(i)] - point).LengthSq() <= SamePointDistanceSq; });
    if (found >= 0)
        return found;
    // Both additions belong together: leaving one out would shift the index's numbers against
    // m_Points.
    m_Points.Append(point);
    return index.Add(point);
}

namespace
{

// An index after some points went: a point's new index, or an index naming no point moved down by
// every point removed (as removing them one by one does); negative ones stay.
struct IndexMap
{
    std::vector<int> newIndex;
    int removed = 0;

    int operator()(int index) const
    {
        if (index < 0)
            return index;
        // With 5 points of which 2 were removed, index 7 becomes 5, so it still names no point.
        if (index >= static_cast<int>(newIndex.size()))
            return index - removed;
        return newIndex[static_cast<std::size_t>(index)];
    }
};

// Close points become the first of them: each point takes the first earlier point kept that lies within
// MergeDistance, or stays.
void MergeClosePoints(std::vector<Math::Vec2>& points, std::vector<int>& lines)
{
    PointHashGrid index(StaticBody::MergeDistance);
    std::vector<Math::Vec2> kept;
    IndexMap map;
    map.newIndex.resize(points.size());
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        const Math::Vec2& point = points[p];
        // Compared with kept points only. With a MergeDistance of 1, points at 0, 0.8 and 1.6
        // leave 0 and 1.6: the second joins the first, and the third is too far from the first.
        const int q = index.FindFirst(
            point, [&](int k)
            { return !((point - kept[static_cast<std::size_t>(k)]).Length() > StaticBody::MergeDistance); });
        if (q >= 0)
        {
            map.newIndex[p] = q;
            ++map.removed;
            continue;
        }
        // The index numbers kept points, so Add and push_back have to stay in step.
        map.newIndex[p] = index.Add(point);
        kept.push_back(point);
    }
    for (int& i : lines)
        i = map(i);
    points.swap(kept);
}

// Segment ab takes over its neighbour ce when they share a point and run in one direction; true when
// it did (ab then ends where ce ends).
bool Absorb(const std::vector<Math::Vec2>& points, int* ab, const int* ce)
{
    const auto valid = [&points](int index) { return index >= 0 && index < static_cast<int>(points.size()); };
    const int a = ab[0];
    const int b = ab[1];
    const int c = ce[0];
    const int e = ce[1];
    // Indices from the properties can name no point, and the code below reads the points without
    // further checks.
    if (!valid(a) || !valid(b) || !valid(c) || !valid(e))
        return false;
    // The shared end of ab is replaced by the far end of ce. With ab = (0, 1) and ce = (1, 2), b
    // equals c and ab becomes (0, 2).
    int* shared = nullptr;
    int other = 0;
    if (a == e)
        shared = &ab[0], other = c;
    else if (a == c)
        shared = &ab[0], other = e;
    else if (b == e)
        shared = &ab[1], other = c;
    else if (b == c)
        shared = &ab[1], other = e;
    const Math::Vec2 d1 = (points[b] - points[a]).Normalized();
    const Math::Vec2 d2 = (points[e] - points[c]).Normalized();
    // The product of unit directions is 1 when they agree, and the tolerance of 0.001 allows about
    // 2.5 degrees. Opposite directions give -1 and are refused, so a segment is not folded back
    // onto itself.
    if (!shared || std::fabs(d1.Dot(d2) - 1.0f) > CollinearTolerance)
        return false;
    *shared = other;
    return true;
}

// Each segment takes over the segments after it while they continue it; the last one kept may take over
// the first, which closes a loop.
void MergeCollinearSegments(const std::vector<Math::Vec2>& points, std::vector<int>& lines)
{
    if (lines.size() < 2)
        return;
    std::vector<int> merged;
    merged.reserve(lines.size());
    int current[2] = {lines[0], lines[1]};
    std::size_t next = 2;
    for (; lines.size() - next >= 2; next += 2)
    {
        // Tested against the segment as grown so far, so a gentle curve stops merging once it has
        // turned too far from that direction.
        if (Absorb(points, current, &lines[next]))
            continue;
        merged.insert(merged.end(), current, current + 2);
        current[0] = lines[next];
        current[1] = lines[next + 1];
    }
    // An outline that starts in the middle of a side has its first segment m to b and its last a
    // to m. They become a to b, and the first is removed from the front.
    if (!merged.empty() && Absorb(points, current, &merged[0]))
        merged.erase(merged.begin(), merged.begin() + 2);
    merged.insert(merged.end(), current, current + 2);
    // An odd index left at the end belongs to no pair and is carried over unchanged.
    merged.insert(merged.end(), lines.begin() + static_cast<long>(next), lines.end());
    lines.swap(merged);
}

// Points no segment names go.
void DropUnusedPoints(std::vector<Math::Vec2>& points, std::vector<int>& lines)
{
    std::vector<bool> used(points.size(), false);
    for (const int i : lines)
    {
        if (i >= 0 && i < static_cast<int>(points.size()))
            used[static_cast<std::size_t>(i)] = true;
    }
    IndexMap map;
    map.newIndex.resize(points.size());
    std::vector<Math::Vec2> kept;
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        // The number of points kept so far is the new index. If point 1 of four is unused, the map
        // is 0, 1, 1, 2; the entry for the dropped point is not looked up, as no line names it.
        map.newIndex[p] = static_cast<int>(kept.size());
        if (used[p])
            kept.push_back(points[p]);
        else
            ++map.removed;
    }
    for (int& i : lines)
        i = map(i);
    points.swap(kept);
}

} // namespace

void StaticBody::OptimizeLines()
{
    std::vector<Math::Vec2> points(m_Points.GetElements().begin(), m_Points.GetElements().end());
    std::vector<int> lines(m_Lines.GetElements().begin(), m_Lines.GetElements().end());
    // The order matters: joining points first gives touching segments the common index that Absorb
    // looks for, and merging segments leaves middle points unnamed for the last step to drop.
    MergeClosePoints(points, lines);
    MergeCollinearSegments(points, lines);
    DropUnusedPoints(points, lines);

    CF::ArrayOfVec2s newPoints(Math::Vec2(0.0f, 0.0f));
    for (const Math::Vec2& point : points)
        newPoints.Append(point);
    CF::ArrayOfInts newLines(-1);
    for (int index : lines)
        newLines.Append(index);
    m_Points = newPoints;
    m_Lines = newLines;
}

// ---- level start

VornObject* StaticBody::NewStaticObject()
{
    auto* object = new VornObject(nullptr, 0.0f, nullptr, GetPhysicsWorld(), this, true);
    Flatland::Surface& surface = object->GetSurface();
    surface.bounce = GetBounciness();
    surface.collisionFilter = GetCollisionFilter();
    surface.friction = GetFriction();
    return object;
}

void StaticBody::OnGameStart(IPhysicsWorld* world)
{
    Math::AABB box = GetStaticBBox();
    for (const Math::Vec2& point : m_Points.GetElements())
    {
        // The flat points are given the body's depth on both sides of z = 0, so the box encloses
        // the outline as a solid.
        box.Extend(Math::Vec3(point.x, point.y, -GetDepth()));
        box.Extend(Math::Vec3(point.x, point.y, GetDepth()));
    }
    SetStaticBBox(box);
    RigidBody::OnGameStart(world);
    if (m_Points.GetSize() != 0)
    {
        // Made first, because BuildCollision hands m_StaticObject to the composite.
        m_StaticObject = NewStaticObject();
        m_StaticCollision = BuildCollision();
    }
    SetIsStaticForRaycast(!m_NotStaticForRaycast);
    SetCanMakeCharactersFly(false);
}

void StaticBody::OnLevelLoaded()
{
    RigidBody::OnLevelLoaded();
    // Relies on OnGameStart having built the collision; a body without an outline is not checked.
    if (GetGame() && m_StaticCollision && OutlineRunsCounterClockwise())
        Tprintf("LEVEL DESIGN WARNING> Static body %u '%s': its outline runs counter-clockwise, so its lines "
                "face into it (an outline runs clockwise round its solid)\n",
                GetId(), GetName().c_str());
}

bool StaticBody::OutlineRunsCounterClockwise() const
{
    // Each line faces out of the solid on its left, so a solid's outline runs clockwise (its holes the
    // other way): a positive area, summed over the lines as they run, turns the lines into the solid. A
    // mirrored piece reverses its chains, so the outline runs the same way in the world.
    const auto& points = m_Points.GetElements();
    const auto& lines = m_Lines.GetElements();
    const int pointCount = static_cast<int>(points.size());
    float twiceArea = 0.0f;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2)
    {
        const int s = lines[k];
        const int e = lines[k + 1];
        // An index naming no point makes the area meaningless, so the answer is no and no warning
        // follows.
        if (s < 0 || e < 0 || s >= pointCount || e >= pointCount)
            return false;
        // The cross products add up to twice the signed area. The unit square (0, 0), (1, 0), (1,
        // 1), (0, 1) gives 0 + 1 + 1 + 0 = 2, which is positive and so counter-clockwise.
        twiceArea += points[static_cast<std::size_t>(s)].Cross(points[static_cast<std::size_t>(e)]);
    }
    return twiceArea > 0.0f;
}

// Walks from each unvisited point along the segments, collects the transformed points as a chain,
// and makes a closed ring of lines from it. The lines go into the grid one by one, and the
// returned shape groups them.
World2D::IShape* StaticBody::BuildCollision()
{
    const Math::Mat4& m = GetConcatTransform();
    Math::Vec3 x =
        m.TransformPoint(Math::Vec3(1.0f, 0.0f, 0.0f)) - m.TransformPoint(Math::Vec3(0.0f, 0.0f, 0.0f));
    x.Normalize();
    const Math::Vec3 y = m.TransformVector(Math::Vec3(0.0f, 1.0f, 0.0f));
    // Compares the transformed y axis with the left side of the transformed x axis. For x = (1, 0)
    // and y = (0, -1) the sum is -1, so the transform mirrors.
    const bool mirrors = y.x * -x.y + y.y * x.x < 0.0f;

    const auto& points = m_Points.GetElements();
    const auto& lines = m_Lines.GetElements();
    const int pointCount = static_cast<int>(points.size());
    const std::size_t segmentCount = lines.size() / 2;
    World2D::World2DGrid& grid = GetPhysicsWorld()->GetWorld2D();
    World2D::ShapeList made;
    std::vector<bool> visited(points.size(), false);
    std::vector<Math::Vec2> chain;
    for (int i = 0; i < pointCount; ++i)
    {
        if (visited[static_cast<std::size_t>(i)])
            continue;
        int cur = i;
        int prev = -1;
        for (std::size_t steps = 0;; ++steps)
        {
            int next = -1;
            bool found = false;
            for (std::size_t k = 0; k < segmentCount && !found; ++k)
            {
                const int s = lines[2 * k];
                const int e = lines[2 * k + 1];
                // Segments are followed from either end, and prev keeps the walk from going
                // straight back over the one it came by.
                if (s == cur && e != prev)
                    next = e, found = true;
                else if (e == cur && s != prev)
                    next = s, found = true;
            }
            // The step limit ends a walk that circles without returning to its starting point.
            if (!found || next < 0 || next >= pointCount || steps > 2 * segmentCount)
            {
                // Through i = cur below, this also ends the outer loop once the lines of the
                // current chain are made.
                cur = pointCount;
                break;
            }
            const Math::Vec2& p = points[static_cast<std::size_t>(next)];
            // The chain begins with the point after i and, when closed, ends with i: a triangle 0,
            // 1, 2 gives 1, 2, 0.
            chain.push_back(Flat(m.TransformPoint(Math::Vec3(p.x, p.y, 0.0f))));
            visited[static_cast<std::size_t>(next)] = true;
            prev = cur;
            cur = next;
            if (next == i)
                break;
        }
        // Mirroring turns the lines' left and right round; reversing the chain makes them face
        // outwards again.
        if (mirrors)
            std::reverse(chain.begin(), chain.end());
        // One point has no edge: it would be a line of length 0.
        const std::size_t n = chain.size() >= 2 ? chain.size() : 0;
        // The list holds the lines of earlier chains too, so neighbours are found from this
        // offset.
        const std::size_t first = made.size();
        for (std::size_t k = 0; k < n; ++k)
        {
            VornObject* object = NewStaticObject();
            auto* line =
                new World2D::Line(static_cast<Flatland::Object*>(object), chain[k], chain[(k + 1) % n]);
            made.push_back(line);
            grid.AddShape(line);
            line->SetPosition(chain[k], Math::Vec2(1.0f, 0.0f));
        }
        // A second pass, because a line needs the normals of both neighbours and the last line
        // must exist before the first can use it. Adding n before taking the remainder keeps k = 0
        // from going below zero: with n = 4 it gives 3.
        for (std::size_t k = 0; k < n; ++k)
        {
            auto* previous = static_cast<World2D::Line*>(made[first + (k + n - 1) % n]);
            auto* following = static_cast<World2D::Line*>(made[first + (k + 1) % n]);
            static_cast<World2D::Line*>(made[first + k])
                ->SetPointNormals(previous->GetLineNormal(), following->GetLineNormal());
        }
        chain.clear();
        i = cur;
    }
    if (made.size() == 1)
        return made[0];
    return new World2D::Composite(static_cast<Flatland::Object*>(m_StaticObject), made);
}

// ---- drawing

bool StaticBody::GetSegment(unsigned segment, Math::Vec2& start, Math::Vec2& end) const
{
    const auto& points = m_Points.GetElements();
    const auto& lines = m_Lines.GetElements();
    // Segment 3 needs entries 6 and 7, so the list must hold at least 8. On false, start and end
    // are left as they were.
    if (2 * segment + 1 >= lines.size())
        return false;
    const int s = lines[2 * segment];
    const int e = lines[2 * segment + 1];
    const int count = static_cast<int>(points.size());
    if (s < 0 || s >= count || e < 0 || e >= count)
        return false;
    start = points[static_cast<std::size_t>(s)];
    end = points[static_cast<std::size_t>(e)];
    return true;
}

Math::Color StaticBody::GetDebugLineColor(unsigned segment)
{
    static const Math::Color colors[6] = {
        {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, 0.4f, 0.25f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f},
    };
    // Colours repeat after six segments, so neighbours in the list differ: segment 7 takes entry
    // 1.
    return colors[segment % 6];
}

void StaticBody::FeedTransform()
{
    // Calls the Actor version directly, so nothing RigidBody may do at this step is run.
    Entities::Actor::FeedTransform();
}

void StaticBody::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    RigidBody::CameraUpdate(camera, flags);
    if (!(flags & Entities::CPF_DrawAxes))
        return;
    const Math::Mat4& m = GetConcatTransform();
    const float z = GetPosition().z;
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    for (unsigned k = 0; 2 * k + 1 < m_Lines.GetSize(); ++k)
    {
        Math::Vec2 start;
        Math::Vec2 end;
        // A segment with an index naming no point is left out, and the others are still drawn.
        if (!GetSegment(k, start, end))
            continue;
        const Math::Color color = GetDebugLineColor(k);
        gizmos.DrawLine(m.TransformPoint(Math::Vec3(start.x, start.y, z)),
                        m.TransformPoint(Math::Vec3(end.x, end.y, z)), color, color, 0.0f);
    }
}

int StaticBody::GetRenderingLayer() const
{
    // Looked up by name on the first call and kept for all bodies afterwards.
    static const int layer = Entities::GetRenderingLayerId("Static");
    return layer;
}

} // namespace Vorn
