/*
 * Builds the flat, textured face inside a closed spline. SampleContours outlines the curve, the
 * tesselator turns each contour into triangles, and BuildSplineFill writes them into one batch
 * with texture coordinates taken from the local position. SplineFillNoise can disturb those
 * coordinates, and does so repeatably, because its values depend only on position and k.
 */
#include "Vorn/SplinePieceFill.h"

#include "Math/HermiteCurve3.h"
#include "System/Random.h"
#include "System/TVector.h"
#include "Tesselator/ContourBuilder.h"
#include "Tesselator/Tesselator.h"

#include <cmath>

namespace Vorn
{

namespace
{

// A value in [0, 2) from generator 0 seeded with the cell's wrapped product; the seed is put back.
float CellValue(std::int32_t i, std::int32_t j, std::uint32_t k)
{
    const std::uint32_t saved = TrandSeed(0);
    // The casts to unsigned come before the product, so that it wraps; a signed overflow would be
    // undefined.
    Tsrand(static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(j) * k, 0);
    const float value = static_cast<float>(Trand(0)) * (1.0f / 2147483648.0f);
    Tsrand(saved, 0);
    return value;
}

using Contour = System::TVector<Math::Vec3>;

// The outline one unit to the right of the curve's direction, drawn sample by sample; every loop it
// closes, the last one through its repeated start point, goes to the contour list.
System::TVector<Contour> SampleContours(const Math::HermiteCurve3& curve)
{
    const float step = 0.25f / static_cast<float>(curve.GetSegmentCount());
    const float limit = 1.0f - step / 2.0f;
    Tesselator::ContourBuilder outline;
    float t = 0.0f;
    for (bool last = false; !last; t += step)
    {
        // The last pass samples the start again to close the outline. With 2 segments the step is
        // 0.125, so samples run from 0 to 0.875 and then 0 once more, nine points in all.
        if (t > limit)
        {
            t = 0.0f;
            last = true;
        }
        Math::Vec3 point;
        Math::Vec3 tangent;
        curve.GetPosition(t, point);
        curve.GetTangent(t, tangent);
        point -= Math::Vec3(-tangent.y, tangent.x, tangent.z).Normalized();
        outline.Add(point);
    }
    return outline.Contours();
}

} // namespace

// Blends the values of four neighbouring cells, each 10 units wide, with weights that add up to 1.
// A different k seeds the cells differently, which is how u and v get separate offsets.
float SplineFillNoise(float x, float y, std::uint32_t k)
{
    const float cx = 0.1f * x;
    const float cy = 0.1f * y;
    const auto ix = static_cast<std::int32_t>(cx);
    const auto iy = static_cast<std::int32_t>(cy);
    const float fx = cx - static_cast<float>(ix);
    const float fy = cy - static_cast<float>(iy);
    return (CellValue(ix + 1, iy + 1, k) * (1.0f - fx) + CellValue(ix + 1, iy, k) * fx) * (1.0f - fy) +
           (CellValue(ix, iy + 1, k) * (1.0f - fx) + CellValue(ix, iy, k) * fx) * fy;
}

std::unique_ptr<LitDrawBatch> BuildSplineFill(const Math::HermiteCurve3& curve,
                                              const SplineFillOptions& options)
{
    // All contours are tesselated before the batch is made, because its constructor takes the
    // total vertex count.
    System::TVector<Contour> triangleLists;
    size_t vertexCount = 0;
    for (const Contour& contour : SampleContours(curve))
    {
        triangleLists.emplace_back();
        Tesselator::Process(contour, triangleLists.back());
        vertexCount += triangleLists.back().size();
    }

    auto batch = std::make_unique<LitDrawBatch>(static_cast<unsigned>(vertexCount), 1u, 0u);
    const float angle = options.RotationDegrees * 3.14159265f / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float z = options.Depth * 0.5f;
    for (const Contour& triangles : triangleLists)
    {
        if (triangles.empty())
            continue;
        New3D::DXDefaultVertices::Lit* vertex = batch->AddPrimitives(
            options.Material, static_cast<unsigned>(triangles.size()), &Math::Mat4::Identity,
            New3D::PrimitiveType::TriangleList, 0, nullptr, false);
        // Without room for a contour the loop stops, and the batch is returned with the contours
        // written so far.
        if (!vertex)
            break;
        for (const Math::Vec3& point : triangles)
        {
            float u0 = point.x / 50.0f * options.ScaleX;
            float v0 = point.y / 50.0f * options.ScaleY;
            // Without noise the coordinates are an exact copy of the local position.
            if (options.Random != 0.0f)
            {
                // A noise value of 0.75 with Random at 1 shifts the coordinate by 2.5, before the
                // rotation below.
                u0 += options.Random * (SplineFillNoise(point.x, point.y, 2) - 0.5f) * 10.0f;
                v0 += options.Random * (SplineFillNoise(point.x, point.y, 3) - 0.5f) * 10.0f;
            }
            *vertex++ = {point.x, point.y, z, 0.0f, 0.0f, 1.0f, u0 * c - v0 * s, -(v0 * c + u0 * s)};
        }
    }
    return batch;
}

} // namespace Vorn
