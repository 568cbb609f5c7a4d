/*
 * Builds ribbon, arrow and tube geometry straight into draw batches. The two public ribbon
 * functions share one template and differ in what they store per vertex, a packed colour or a
 * normal, and AddArrow is a four-point coloured ribbon whose width fades to nothing at the tip.
 * AddLitTube writes rings of vertices and joins neighbouring rings with indexed triangles. When a
 * batch returns no vertex memory, nothing is drawn.
 */
#include "Vorn/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorn
{

namespace
{

constexpr float TwoPi = 6.2831853f;

// Writes the ribbon's vertex pairs; `fill` sets what differs between the two vertex kinds.
template <typename Vertex, typename Fill>
void AddRibbon(New3D::DrawBatch<Vertex>& batch, System::EntityId material, unsigned pointCount, float vStart,
               float vPerUnit, const Math::Vec3* points, float fadeStart, float halfWidth, Fill fill)
{
    // A ribbon takes its direction from the step to the next point, so it needs at least two
    // points.
    if (pointCount < 2)
        return;
    // The last point gives a direction but no vertices, so n points make n - 1 pairs: 4 points ask
    // for 6 vertices.
    Vertex* vertex = batch.AddPrimitives(material, 2 * pointCount - 2, &Math::Mat4::Identity,
                                         New3D::PrimitiveType::TriangleStrip, 0, nullptr, false);
    if (!vertex)
        return;
    float s = 0.0f;
    // Spreads s evenly from 0 at the first pair to 1 at the last, whatever the spacing of the
    // points: 4 points give 0, 0.5 and 1.
    const float ds = 1.0f / static_cast<float>(pointCount - 2);
    float v = vStart;
    for (unsigned i = 0; i + 1 < pointCount; ++i)
    {
        const Math::Vec3& p = points[i];
        const Math::Vec3 step = points[i + 1] - p;
        const float length = step.Length();
        float width = 1.0f;
        // A fadeStart of 1 means full width throughout and would divide by zero below. With 0.75
        // the width is 1 up to s = 0.75, 0.5 at s = 0.875 and 0 at s = 1.
        if (fadeStart != 1.0f)
            width = std::clamp(1.0f - (s - fadeStart) / (1.0f - fadeStart), 0.0f, 1.0f);
        Math::Vec3 offset(0.0f, 0.0f, 0.0f);
        // A repeated point has no direction; its two vertices then both fall on the point itself.
        if (length > 0.0f)
        {
            // Turns the step a quarter round in the xy plane and scales it to the half width. A
            // step of (3, 4, 0) with half width 2 and full width gives k = 0.4 and the offset
            // (-1.6, 1.2, 0), which is 2 long.
            const float k = width * halfWidth / length;
            offset = Math::Vec3(-step.y * k, step.x * k, 0.0f);
        }
        const Math::Vec3 left = p + offset;
        const Math::Vec3 right = p - offset;
        vertex->x = left.x;
        vertex->y = left.y;
        vertex->z = left.z;
        vertex->u = 0.0f;
        vertex->v = v;
        fill(*vertex++);
        vertex->x = right.x;
        vertex->y = right.y;
        vertex->z = right.z;
        vertex->u = 1.0f;
        vertex->v = v;
        fill(*vertex++);
        // v grows with the distance covered, not with the point count, so the texture keeps its
        // scale on uneven points.
        v += length * vPerUnit;
        s += ds;
    }
}

} // namespace

void AddColoredRibbon(ColoredDrawBatch& batch, System::EntityId material, unsigned pointCount, float red,
                      float green, float blue, float alpha, float vStart, float vPerUnit,
                      const Math::Vec3* points, float fadeStart, float halfWidth)
{
    const std::uint32_t color = Math::Color(red, green, blue, alpha).ToARGB();
    AddRibbon(batch, material, pointCount, vStart, vPerUnit, points, fadeStart, halfWidth,
              [color](New3D::DXDefaultVertices::Colored& vertex) { vertex.color = color; });
}

void AddLitRibbon(LitDrawBatch& batch, System::EntityId material, unsigned pointCount, Math::Vec3 normal,
                  float vStart, float vPerUnit, const Math::Vec3* points, float fadeStart, float halfWidth)
{
    AddRibbon(batch, material, pointCount, vStart, vPerUnit, points, fadeStart, halfWidth,
              [&normal](New3D::DXDefaultVertices::Lit& vertex)
              {
                  vertex.nx = normal.x;
                  vertex.ny = normal.y;
                  vertex.nz = normal.z;
              });
}

void AddArrow(const Math::Vec3& origin, const Math::Vec3& direction, float shaftLength, float headLength,
              float halfWidth, float vStart, float vPerUnit, ColoredDrawBatch& batch,
              System::EntityId material, const Math::Color& color)
{
    if (shaftLength == 0.0f)
        return;
    Math::Vec3 points[4];
    points[0] = origin;
    points[1] = points[0] + direction * shaftLength;
    points[2] = points[1] + direction * headLength;
    // This point lies beyond the tip and gets no vertices; it gives the pair at the tip its
    // direction.
    points[3] = points[2] + direction;
    const float total = (points[1] - points[0]).Length() + headLength;
    if (total <= 0.0001f)
        return;
    // The fade begins where the head does. With a unit direction, shaft 3 and head 1, total is 4
    // and fadeStart 0.75, so the pairs at s = 0, 0.5 and 1 have widths 1, 1 and 0.
    const float fadeStart = std::clamp(1.0f - headLength / total, 0.0f, 1.0f);
    AddColoredRibbon(batch, material, 4, color.r, color.g, color.b, color.a, vStart, vPerUnit, points,
                     fadeStart, halfWidth);
}

void AddLitTube(const Math::Mat4* frames, const Math::Mat3* rotations, unsigned ringCount, float radius,
                unsigned sideCount, LitDrawBatch& batch, System::EntityId material, float aroundScale,
                float alongScale)
{
    if (ringCount == 0 || sideCount == 0)
        return;
    // The extra vertex repeats the ring's first position with u at aroundScale, so the last side
    // does not run the texture back to 0.
    const unsigned ringSize = sideCount + 1;
    std::uint16_t* index = nullptr;
    New3D::DXDefaultVertices::Lit* vertex = batch.AddPrimitives(
        material, ringSize * ringCount, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleList,
        (ringCount - 1) * sideCount * 6, &index, false);
    if (!vertex)
        return;
    const float step = TwoPi / static_cast<float>(sideCount);
    // A single ring has no length to spread v over, and the test avoids dividing by zero; it also
    // makes no triangles.
    const float dv = ringCount > 1 ? alongScale / static_cast<float>(ringCount - 1) : 0.0f;
    const float du = aroundScale / TwoPi;
    for (unsigned i = 0; i < ringCount; ++i)
    {
        const float v = static_cast<float>(i) * dv;
        for (unsigned k = 0; k < ringSize; ++k)
        {
            const float q = static_cast<float>(k) * step;
            const Math::Vec3 d(std::cos(q), 0.0f, std::sin(q));
            const Math::Vec3 position = frames[i].TransformPoint(d * radius);
            // The normal uses the rotation alone, so neither the frame's translation nor the
            // radius enters it.
            const Math::Vec3 normal = d * rotations[i];
            *vertex++ = {position.x, position.y, position.z, normal.x, normal.y, normal.z, q * du, v};
        }
    }
    for (unsigned i = 0; i + 1 < ringCount; ++i)
        for (unsigned k = 0; k < sideCount; ++k)
        {
            // a and b are the same corner on neighbouring rings. With 4 sides a ring has 5
            // vertices, so the first side gives the triangles 0, 5, 1 and 1, 5, 6.
            const auto a = static_cast<std::uint16_t>(i * ringSize + k);
            const auto b = static_cast<std::uint16_t>(a + ringSize);
            *index++ = a;
            *index++ = b;
            *index++ = static_cast<std::uint16_t>(a + 1);
            *index++ = static_cast<std::uint16_t>(a + 1);
            *index++ = b;
            *index++ = static_cast<std::uint16_t>(b + 1);
        }
}

} // namespace Vorn
