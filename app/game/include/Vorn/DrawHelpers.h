// Procedural geometry written straight into a draw batch: flat ribbons along a polyline (coloured or
// lit), arrows, and tubes around a chain of frames. Each function reserves its vertices (and indices)
// under the material and the identity transform without the batch's capacity check: callers size their
// batches. A refused reservation writes nothing.
#pragma once

#include "Math/Color.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "Vorn/LevelContext.h"

namespace Vorn
{

// A strip of 2N - 2 vertices, a pair on every point but the last, which only gives the last direction.
// The width is full up to the fade start (0 to 1 along the points) and falls to 0 at the end; a fade
// start of 1 keeps it full. The colour channels are meant in 0 to 1 and wrap through their low 8 bits.
void AddColoredRibbon(ColoredDrawBatch& batch, System::EntityId material, unsigned pointCount, float red,
                      float green, float blue, float alpha, float vStart, float vPerUnit,
                      const Math::Vec3* points, float fadeStart, float halfWidth);
// The same strip with one normal for every vertex.
void AddLitRibbon(LitDrawBatch& batch, System::EntityId material, unsigned pointCount, Math::Vec3 normal,
                  float vStart, float vPerUnit, const Math::Vec3* points, float fadeStart, float halfWidth);
// A shaft and a pointed head along the direction; nothing for a zero shaft.
void AddArrow(const Math::Vec3& origin, const Math::Vec3& direction, float shaftLength, float headLength,
              float halfWidth, float vStart, float vPerUnit, ColoredDrawBatch& batch,
              System::EntityId material, const Math::Color& color);
// Rings of sides + 1 vertices (the last repeats the first for the texture seam) placed by the frames,
// their normals turned by the rotations, joined by (rings - 1) × sides × 2 triangles.
void AddLitTube(const Math::Mat4* frames, const Math::Mat3* rotations, unsigned ringCount, float radius,
                unsigned sideCount, LitDrawBatch& batch, System::EntityId material, float aroundScale,
                float alongScale);

} // namespace Vorn
