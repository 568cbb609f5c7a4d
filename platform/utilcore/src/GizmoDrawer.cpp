/*
 * Records debug shapes into one queue and decides how long they stay there. The Draw calls fill in
 * a Shape and pass it to Queue, some after breaking a figure such as a star, cross or curve into
 * plain lines. Nothing is rendered here: the display list code later reads the queue and builds
 * batches from it. Clear ends the cycle by dropping the expired shapes and emptying those batches,
 * so the lists must be created after queuing and before the next clear.
 */
#include "Utilities/GizmoDrawer.h"

#include "System/Chronometer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace Utilities
{

GizmoDrawer::GizmoDrawer() = default;

GizmoDrawer::~GizmoDrawer() = default;

namespace
{

const Math::Color kTextColor(1.0f, 1.0f, 1.0f, 1.0f);

bool StillShown(const GizmoDrawer::Shape& shape)
{
    // A duration of 0 marks an untimed shape, which fails at once. The comparison is strict: a
    // text shown for 2000 ms is kept at 1999 and dropped at 2000.
    return shape.ShownFor > 0 && TChronometer(shape.ShownSince) < shape.ShownFor;
}

} // namespace

void GizmoDrawer::Clear()
{
    // The removal keeps the order of what stays, so surviving timed texts come ahead of the next
    // frame's shapes.
    m_Shapes.erase(std::remove_if(m_Shapes.begin(), m_Shapes.end(),
                                  [](const Shape& shape) { return !StillShown(shape); }),
                   m_Shapes.end());
    // The batches are emptied but not freed, so their storage serves the next frame. Timed texts
    // that stay queued need CreateDisplayTextLists again before they show.
    for (Batch* batch : {m_FrontBatch.get(), m_RegularBatch.get(), m_TextBatch.get()})
    {
        if (batch)
            batch->Reset();
    }
}

void GizmoDrawer::Queue(Shape& shape)
{
    // The flag is read at queuing time, so raising or lowering it later does not move shapes
    // already queued. Any Front value the caller set is overwritten.
    shape.Front = m_DrawInFront;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawTripod(const Math::Mat4& transform, const Math::Color& xColor,
                             const Math::Color& yColor, const Math::Color& zColor,
                             const Math::Color& originColor, float size, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Tripod;
    shape.Transform = transform;
    shape.Colors[0] = xColor;
    shape.Colors[1] = yColor;
    shape.Colors[2] = zColor;
    shape.Colors[3] = originColor;
    shape.Size = size;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawSphere(const Math::Vec3& centre, float radius, const Math::Color& color, int segments,
                             float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Sphere;
    shape.From = centre;
    shape.Colors[0] = color;
    shape.Size = radius;
    // Stored as given; a count below three is accepted here but yields no lines when the lists are
    // built.
    shape.Segments = segments;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& color,
                           float thickness)
{
    // Both ends get the same colour, so the gradient overload does the queuing for every line.
    DrawLine(from, to, color, color, thickness);
}

void GizmoDrawer::DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& fromColor,
                           const Math::Color& toColor, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Line;
    shape.From = from;
    shape.To = to;
    shape.Colors[0] = fromColor;
    shape.Colors[1] = toColor;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawLine2D(const Math::Vec2& from, const Math::Vec2& to, const Math::Color& color,
                             float thickness)
{
    DrawLine2D(from, to, color, color, thickness);
}

void GizmoDrawer::DrawLine2D(const Math::Vec2& from, const Math::Vec2& to, const Math::Color& fromColor,
                             const Math::Color& toColor, float thickness)
{
    DrawLine(Math::Vec3(from.x, from.y, 0.0f), Math::Vec3(to.x, to.y, 0.0f), fromColor, toColor, thickness);
}

void GizmoDrawer::DrawCross2D(const Math::Vec2& centre, float size, const Math::Color& color, float thickness)
{
    // A size of 10 centred on (50, 20) gives lines from (45, 20) to (55, 20) and from (50, 15) to
    // (50, 25).
    const float half = size * 0.5f;
    DrawLine2D(Math::Vec2(centre.x - half, centre.y), Math::Vec2(centre.x + half, centre.y), color,
               thickness);
    DrawLine2D(Math::Vec2(centre.x, centre.y - half), Math::Vec2(centre.x, centre.y + half), color,
               thickness);
}

void GizmoDrawer::DrawStar(const Math::Vec3& centre, float size, const Math::Color& color, int points,
                           float thickness)
{
    constexpr float twoPi = 6.2831853f;
    // With zero or negative points the loop does not run, so the division by points is not
    // reached.
    for (int i = 0; i < points; ++i)
    {
        const float angle = twoPi * static_cast<float>(i) / static_cast<float>(points);
        // Sine goes to x and cosine to y so that angle 0 points up. Four points give tips at +y,
        // +x, -y and -x, in that order.
        const Math::Vec3 tip(centre.x + size * std::sin(angle), centre.y + size * std::cos(angle), centre.z);
        DrawLine(centre, tip, color, color, thickness);
    }
}

void GizmoDrawer::DrawCircle(const Math::Vec3& centre, float radius, const Math::Color& color,
                             const Math::Vec3& normal, int segments, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Circle;
    shape.From = centre;
    // The normal may have any length but zero, as it is normalised when the ring is built.
    shape.To = normal;
    shape.Colors[0] = color;
    shape.Size = radius;
    shape.Segments = segments;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawCurve(const Math::HermiteCurve3& curve, const Math::Mat4& transform,
                            const Math::Color& curveColor, int samplesPerSegment, float thickness,
                            const Math::Color& handleColor, float nodeSize, const Math::Color& nodeColor,
                            bool showHandles, const Math::Color& activeColor, int activeNode,
                            const Math::Color& markColor, const System::TVector<std::int32_t>* markedNodes,
                            float markRadius, bool closed)
{
    const int segments = curve.GetSegmentCount();
    // A curve without segments draws nothing at all, not even its points.
    if (segments <= 0)
        return;
    // The parameter runs from 0 to 1 over the whole curve, not over each segment. Two segments
    // with 8 samples make 16 lines, the k-th ending at k / 16.
    const int samples = segments * std::max(samplesPerSegment, 1);
    Math::Vec3 previous;
    curve.GetPosition(0.0f, previous);
    // Kept in world space, so each sample is transformed once and neighbouring lines share the
    // same end exactly.
    previous = transform.TransformPoint(previous);
    for (int k = 1; k <= samples; ++k)
    {
        Math::Vec3 next;
        curve.GetPosition(static_cast<float>(k) / static_cast<float>(samples), next);
        next = transform.TransformPoint(next);
        DrawLine(previous, next, curveColor, curveColor, thickness);
        previous = next;
    }

    // Four segments have five points when open, and four distinct ones when closed.
    const int points = closed ? segments : segments + 1;
    // Searched for each point in turn, so an index outside the curve simply finds no match, and a
    // repeated index still draws one mark.
    const auto isMarked = [markedNodes](int point) {
        return markedNodes &&
               std::find(markedNodes->begin(), markedNodes->end(), point) != markedNodes->end();
    };
    const Math::Vec3 normal(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < points; ++i)
    {
        const Math::Vec3 local = curve.GetPoint(i);
        const Math::Vec3 world = transform.TransformPoint(local);
        if (showHandles)
        {
            const Math::Color& color = i == activeNode ? activeColor : handleColor;
            for (const Math::Vec3& handle : {curve.GetInHandle(i), curve.GetOutHandle(i)})
                DrawLine(world, transform.TransformPoint(local + handle), color, color, thickness);
        }
        const bool marked = isMarked(i);
        const Math::Color& color = marked ? markColor : nodeColor;
        const float half = nodeSize * 0.5f;
        // The cross is built round the world position, so its size does not follow the transform's
        // scale and it keeps the point's z, which DrawCross2D would flatten to 0.
        DrawLine(world - Math::Vec3(half, 0.0f, 0.0f), world + Math::Vec3(half, 0.0f, 0.0f), color, color,
                 thickness);
        DrawLine(world - Math::Vec3(0.0f, half, 0.0f), world + Math::Vec3(0.0f, half, 0.0f), color, color,
                 thickness);
        if (marked && markRadius > 0.0f)
            DrawCircle(world, markRadius, markColor, normal, 16, thickness);
    }
}

void GizmoDrawer::DrawBox(const Math::AABB& box, const Math::Color& color, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Box;
    shape.From = box.min;
    shape.To = box.max;
    shape.Colors[0] = color;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawBox(const Math::Box& box, const Math::Color& color, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Box;
    // The box's axes and centre become the frame, and the corners are plus and minus the half
    // extents within it. Half extents of (1, 2, 3) give corners (-1, -2, -3) and (1, 2, 3), which
    // the line writer then carries into the world.
    for (int i = 0; i < 3; ++i)
        shape.Transform.SetVector(i, box.Axis[i]);
    shape.Transform.SetPosition(box.Center);
    shape.From = -box.HalfExtents;
    shape.To = box.HalfExtents;
    shape.Colors[0] = color;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::DrawBox(const Math::AABB2& box, const Math::Color& color, float thickness)
{
    Shape shape;
    // A kind of its own, so the flat outline takes four lines where a box would take twelve.
    shape.Kind = ShapeKind::Rect;
    shape.From = Math::Vec3(box.min, 0.0f);
    shape.To = Math::Vec3(box.max, 0.0f);
    shape.Colors[0] = color;
    shape.Thickness = thickness;
    Queue(shape);
}

void GizmoDrawer::Draw3DText(const Math::Vec3& position, const char* format, ...)
{
    Shape shape;
    shape.Kind = ShapeKind::Text3D;
    shape.From = position;
    shape.Colors[0] = kTextColor;
    va_list args;
    va_start(args, format);
    // The text is formatted now, so the queued shape holds the finished string and the arguments
    // need not outlive the call.
    shape.Text = System::TString::FormatV(format, args);
    va_end(args);
    Queue(shape);
}

void GizmoDrawer::DrawTextA(const Math::Vec2& position, const char* format, ...)
{
    Shape shape;
    shape.Kind = ShapeKind::Text2D;
    shape.ScreenPosition = position;
    shape.Colors[0] = kTextColor;
    va_list args;
    va_start(args, format);
    shape.Text = System::TString::FormatV(format, args);
    va_end(args);
    Queue(shape);
}

void GizmoDrawer::DrawTextA(float seconds, const Math::Vec2& scale, const Math::Vec2& position,
                            const Math::Color& color, const System::TString& text)
{
    Shape shape;
    shape.Kind = ShapeKind::Text2D;
    shape.ScreenPosition = position;
    shape.Scale = scale;
    shape.Colors[0] = color;
    shape.Text = text;
    shape.ShownSince = TChronometer();
    // Seconds are rounded to whole milliseconds: 1.5 gives 1500. Zero, negative and tiny values
    // such as 0.0004 come out as 0, which makes the text an ordinary one that the next clear
    // drops.
    shape.ShownFor = seconds > 0.0f ? static_cast<std::uint32_t>(std::lround(seconds * 1000.0f)) : 0;
    Queue(shape);
}

} // namespace Utilities
