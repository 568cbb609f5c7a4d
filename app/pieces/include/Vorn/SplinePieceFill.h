// The fill of closed spline ground: the inside of its outline, sampled four times a curve segment one
// unit inside the curve, triangulated into one lit draw batch (one state change, no indices) in the
// spline's local space. The texture coordinates are the local x and y over 50, scaled, shifted by a
// noise of cells seeded from their coordinates and turned; the noise leaves generator 0's sequence as
// it found it.
#pragma once

#include "System/EntityId.h"
#include "Vorn/LevelContext.h"

#include <cstdint>
#include <memory>

namespace Math
{
class HermiteCurve3;
}

namespace Vorn
{

struct SplineFillOptions
{
    System::EntityId Material = 0; // the template's fill material instance
    float Depth = 1.0f;            // the fill lies at z = Depth / 2
    float RotationDegrees = 0.0f;  // "FillMatRotation"
    float ScaleX = 1.0f;           // "FillMatScaleX"
    float ScaleY = 1.0f;           // "FillMatScaleY"
    float Random = 0.0f;           // "FillMatRandom", 0 to 1
};

// The fill of the closed curve (built, with a length). A loop the tessellator refuses adds nothing; the
// batch holds what the others gave.
std::unique_ptr<LitDrawBatch> BuildSplineFill(const Math::HermiteCurve3& curve,
                                              const SplineFillOptions& options);

// The fill noise at (x, y) for channel k: values of cells 10 units wide, blended so that the weight
// 1 - fx goes with column ix + 1 and 1 - fy with row iy + 1; in [0, 2).
float SplineFillNoise(float x, float y, std::uint32_t k);

} // namespace Vorn
