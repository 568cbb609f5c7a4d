/*
 * Holds a chain of nodes with in and out handles, lets their parts be picked and moved, and turns
 * them into the curve used for closest-point queries. Node edits do not touch Curve, so
 * RebuildCurve has to run after them and before the curve is queried. Picking and moving work in
 * local space, while ClosestPoint takes and returns world points. Parameters run from 0 to 1 with
 * an equal share for each segment, whatever its length, and GetNodeParam and Interpolate both rely
 * on that.
 */
#include "Vorn/Spline.h"

#include <cmath>
#include <vector>

namespace Vorn
{

namespace
{

// Handles never get shorter than this when dragged.
constexpr float MinHandleLength = 1.0f;
// A handle dragged this close to its node keeps its direction.
constexpr float HandleSnapDistance = 0.1f;

} // namespace

Spline& Spline::operator=(const Spline& other)
{
    if (this == &other)
        return *this;
    Nodes = other.Nodes;
    Transform = other.Transform;
    InverseTransform = other.InverseTransform;
    Thickness = other.Thickness;
    Depth = other.Depth;
    Reversed = other.Reversed;
    Decorations = other.Decorations;
    // The old curve belongs to the replaced nodes, so it is emptied, and the caller must run
    // RebuildCurve before querying the copy.
    Curve.Clear();
    return *this;
}

// The pointer refers into Nodes, so use it before adding another node, which may move them all.
SplineNode* Spline::AppendNode()
{
    Nodes.emplace_back();
    return &Nodes.back();
}

SplineNode* Spline::InsertNode(int index)
{
    // An index equal to the node count is allowed and appends.
    if (index < 0 || index > GetNodeCount())
        return nullptr;
    return &*Nodes.emplace(Nodes.begin() + index);
}

// Three nodes give 2 segments when open and 3 when closed. A single open node gives 0, which
// callers must check before dividing.
int Spline::GetSegmentCount() const
{
    const int count = GetNodeCount();
    if (count == 0)
        return 0;
    return Closed ? count : count - 1;
}

// With five nodes on an open spline there are 4 segments, so node 1 sits at 0.25 and node 4 at 1.
float Spline::GetNodeParam(int index) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return 0.0f;
    return static_cast<float>(static_cast<unsigned>(index)) /
           static_cast<float>(static_cast<unsigned>(segments));
}

// Returns -1 for a spline without nodes; of several nodes at the same distance, the first wins.
int Spline::FindClosestNode(const Math::Vec3& localPoint) const
{
    int closest = -1;
    float closestDistance = 0.0f;
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        const float distance = Math::Vec3::Dist(Nodes[i].Position, localPoint);
        if (closest < 0 || distance < closestDistance)
        {
            closest = i;
            closestDistance = distance;
        }
    }
    return closest;
}

// Handles are stored relative to their node, so the node's position is added. A bad index yields a
// default vector, which cannot be told apart from a real position.
Math::Vec3 Spline::GetNodePartPosition(int index, SplineNodeObjectType part) const
{
    if (!IsValidIndex(index))
        return Math::Vec3();
    const SplineNode& node = Nodes[index];
    switch (part)
    {
    case SNOT_OutHandle:
        return node.Position + node.OutHandle;
    case SNOT_InHandle:
        return node.Position + node.InHandle;
    default:
        return node.Position;
    }
}

SplineNodeObjectType Spline::PickNodePart(int index, const Math::Vec3& localPoint,
                                          const SplineNodeObjectType* parts, int partCount,
                                          float* outDistance) const
{
    static const SplineNodeObjectType AllParts[] = {SNOT_Position, SNOT_OutHandle, SNOT_InHandle};
    if (!IsValidIndex(index))
        return SNOT_None;
    if (!parts)
    {
        parts = AllParts;
        partCount = 3;
    }
    // The handles of an automatic node are computed from its neighbours, so only its position can
    // be picked.
    const bool automatic = Nodes[index].TangentMode == STM_Auto;
    SplineNodeObjectType picked = SNOT_None;
    float pickedDistance = 0.0f;
    for (int i = 0; i < partCount; ++i)
    {
        if (parts[i] == SNOT_None || (automatic && parts[i] != SNOT_Position))
            continue;
        const float distance = Math::Vec3::Dist(GetNodePartPosition(index, parts[i]), localPoint);
        // The strict comparison keeps the earlier part on a tie; in the default order the position
        // therefore wins over a handle lying on it.
        if (picked == SNOT_None || distance < pickedDistance)
        {
            picked = parts[i];
            pickedDistance = distance;
        }
    }
    // When nothing is picked, outDistance is left as it was.
    if (picked != SNOT_None && outDistance)
        *outDistance = pickedDistance;
    return picked;
}

void Spline::MoveNodePart(int index, SplineNodeObjectType part, const Math::Vec3& localPoint)
{
    if (!IsValidIndex(index) || part == SNOT_None)
        return;
    const int count = GetNodeCount();
    SplineNode& node = Nodes[index];
    if (part == SNOT_Position)
    {
        node.Position = localPoint;
        // Automatic neighbours aim their handles at this node, so they are recomputed too. On a
        // closed spline the first and last nodes are neighbours: moving node 0 of 4 also updates
        // node 3.
        if (index > 0 || Closed)
            ComputeNodeTangents(index > 0 ? index - 1 : count - 1);
        if (index < count - 1 || Closed)
            ComputeNodeTangents(index < count - 1 ? index + 1 : 0);
        ComputeNodeTangents(index);
        return;
    }

    Math::Vec3& handle = part == SNOT_OutHandle ? node.OutHandle : node.InHandle;
    Math::Vec3& other = part == SNOT_OutHandle ? node.InHandle : node.OutHandle;
    const Math::Vec3 toPoint = localPoint - node.Position;
    // So close to the node, the offset gives no steady direction. A point 0.05 away shortens the
    // old handle to 0.1 at most, and the minimum below then brings it to length 1.
    if (toPoint.Length() < HandleSnapDistance)
    {
        if (handle.Length() > HandleSnapDistance)
            handle = handle.Normalized() * HandleSnapDistance;
    }
    else
    {
        handle = toPoint;
    }
    if (handle.Length() < MinHandleLength)
        handle = handle.Normalized() * MinHandleLength;
    // An aligned node keeps its handles on one line: the other handle turns to the opposite
    // direction but keeps its own length.
    if (node.TangentMode == STM_Aligned)
        other = -handle.Normalized() * other.Length();
}

// Refreshes the handles according to the node's mode. Automatic handles reach all the way to the
// neighbouring nodes; aligned ones are only straightened; in other modes nothing changes.
void Spline::ComputeNodeTangents(int index)
{
    if (!IsValidIndex(index))
        return;
    const int count = GetNodeCount();
    SplineNode& node = Nodes[index];
    if (node.TangentMode == STM_Auto)
    {
        int next = index + 1;
        int previous = index - 1;
        if (Closed)
        {
            next = next == count ? 0 : next;
            previous = previous < 0 ? count - 1 : previous;
        }
        if (next < count)
            node.OutHandle = Nodes[next].Position - node.Position;
        if (previous >= 0)
            node.InHandle = Nodes[previous].Position - node.Position;
        // An automatic end node of an open spline mirrors its one neighbour handle; the ends' own modes
        // keep their handles when another node is recomputed.
        if (!Closed && count > 1 && index == count - 1)
            node.OutHandle = -node.InHandle;
        if (!Closed && count > 1 && index == 0)
            node.InHandle = -node.OutHandle;
    }
    else if (node.TangentMode == STM_Aligned)
    {
        // Subtracting the unit vectors averages the out direction with the reverse of the in
        // direction. Handles along (1, 0) and (0, -1) give (1, 1), so both end up on that
        // diagonal. If both point the same way the difference vanishes, and the x axis is used
        // instead.
        Math::Vec3 direction = node.OutHandle.Normalized() - node.InHandle.Normalized();
        if (direction.Length() < 0.0001f)
            direction = Math::Vec3(1.0f, 0.0f, 0.0f);
        direction.Normalize();
        const float outLength = node.OutHandle.Length();
        const float inLength = node.InHandle.Length();
        node.OutHandle = direction * outLength;
        node.InHandle = -direction * inLength;
    }
}

void Spline::SetTransform(const Math::Mat4& transform)
{
    Transform = transform;
    // The inverse is stored with the transform, so the two must only be changed together.
    InverseTransform = transform.Inversed();
}

Math::Vec2 Spline::WorldToLocal2D(const Math::Vec2& world) const
{
    const Math::Vec3 local = ToLocal(Math::Vec3(world, 0.0f));
    return Math::Vec2(local.x, local.y);
}

Math::Vec2 Spline::LocalToWorld2D(const Math::Vec2& local) const
{
    const Math::Vec3 world = ToWorld(Math::Vec3(local, 0.0f));
    return Math::Vec2(world.x, world.y);
}

void Spline::RebuildCurve()
{
    const int count = GetNodeCount();
    if (count == 0)
    {
        Curve.Clear();
        return;
    }
    // A closed curve repeats the first node as its last point: 3 nodes give 4 points and 3
    // segments.
    const int pointCount = Closed ? count + 1 : count;
    std::vector<Math::Vec3> points(pointCount);
    std::vector<Math::Vec3> handles(2 * pointCount);
    for (int i = 0; i < pointCount; ++i)
    {
        const SplineNode& node = Nodes[i == count ? 0 : i];
        points[i] = node.Position;
        // The curve takes two handles per point, the in handle at 2i and the out handle at 2i + 1.
        handles[2 * i] = node.InHandle;
        handles[2 * i + 1] = node.OutHandle;
    }
    Curve.Set(pointCount - 1, points.data(), handles.data(), Math::SI_LengthInit);
}

float Spline::ClosestPoint(const Math::Vec3& worldPoint, Math::Vec3* outWorldPoint, float* outT) const
{
    // -1 cannot be a distance, so it marks an empty spline; the out parameters are then not
    // written.
    if (IsEmpty())
        return -1.0f;
    const Math::Vec3 local = ToLocal(worldPoint);
    Math::Vec3 closest;
    float t = 0.0f;
    // The search runs in the spline's local plane with depth dropped, so the distance returned is
    // in local units even though the points passed in and out are world points.
    const float distance = Curve.ClosestPoint(Math::Vec3(local.x, local.y, 0.0f), closest, t, 0.1f, 0.0f);
    if (outWorldPoint)
    {
        const Math::Vec3 world = ToWorld(closest);
        *outWorldPoint = Math::Vec3(world.x, world.y, 0.0f);
    }
    if (outT)
        *outT = t;
    return distance;
}

float Spline::Interpolate(float t, float SplineNode::*value) const
{
    const int count = GetNodeCount();
    const int segments = GetSegmentCount();
    // With no segment to blend over, the result is the single node's value, or that of a default
    // node when there are none.
    if (segments == 0)
        return count == 0 ? SplineNode().*value : Nodes[0].*value;
    const float s = static_cast<float>(segments);
    // t = 0 lands in segment 0; a t past the end stays in the last segment.
    int i = static_cast<int>((t - 0.0001f) * s);
    i = i < 0 ? 0 : (i >= segments ? segments - 1 : i);
    // The last segment of a closed spline blends back to node 0.
    const int j = i + 1 == count ? 0 : i + 1;
    // f is the position within the segment. With 3 segments and t = 0.5, i is 1 and f = 3 * (0.5 -
    // 0.3333) = 0.5, halfway between nodes 1 and 2. Since t is not clamped, a t outside 0 to 1
    // extrapolates.
    const float f = s * (t - static_cast<float>(i) / s);
    return Nodes[i].*value + (Nodes[j].*value - Nodes[i].*value) * f;
}

} // namespace Vorn
