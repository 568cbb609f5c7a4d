/*
 * Paints, thins and erases the mesh instances a spline holds along its curve, with a brush whose
 * settings are exposed as class properties. Painting and erasing first turn the world point into a
 * fraction of the curve's length, and distances are brought to that scale before instances are
 * compared. One paint call adds at most one instance and then removes at most one, so repeated
 * calls move the brushed stretch towards the wanted density. Mesh names come from a pattern and an
 * index, and the level maps them to the ids the instances carry.
 */
#include "Vorn/SplineDecoration.h"

#include "CF/MetaData.h"
#include "Math/Constants.h"
#include "System/Log.h"
#include "System/Random.h"
#include "Vorn/FormatNamePattern.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Spline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorn
{

CF_IMPLEMENT_CLASS(SplineDecoration, "SplineDecoration", 1)

namespace
{

constexpr int DecorationMaxMeshes = 10;
// One past the highest index ten meshes can have, so a high index of 10 reaches the last mesh
// whatever the count; PaintDecoration cuts it down.
constexpr int DecorationMaxMeshIndex = 10;
constexpr int DecorationTries = 10;
constexpr std::uint32_t DecorationDrawSteps = 10000;
constexpr float DecorationCentreWeight = 10.0f;

// A draw of Trand (0) as a value in [-1, 1).
float DecorationSignedDraw()
{
    // The divisor is half of DecorationDrawSteps and has to change with it: 0 gives -1, 5000 gives
    // 0 and 9999 gives 0.9998.
    return static_cast<float>(Trand(0) % DecorationDrawSteps) / 5000.0f - 1.0f;
}

// Shrinking and growing are symmetric in ratio: -1 halves, +1 doubles.
float DecorationScaleFactor(float scaleRand)
{
    // With scaleRand 1, a draw of 0.5 gives 1.5 and a draw of -0.5 gives 1 / 1.5, about 0.67. The
    // divisor is at least 1, so the factor stays positive.
    const float v = DecorationSignedDraw() * scaleRand;
    return v > 0.0f ? 1.0f + v : 1.0f / (1.0f - v);
}

// The world point's position along the curve as a fraction of its length; false on a curve without
// length, where no fraction exists.
bool DecorationArcPosition(const Spline& spline, const Math::Vec3& worldPoint, float& outS, float& outLength)
{
    float t = 0.0f;
    // A negative result from ClosestPoint is taken as no point found. The outputs are written only
    // on success.
    if (spline.ClosestPoint(worldPoint, nullptr, &t) < 0.0f)
        return false;
    const float length = spline.Curve.GetLength();
    if (!(length > 0.0f))
        return false;
    outS = spline.Curve.ArcLength(t, 0.001f) / length;
    outLength = length;
    return true;
}

bool DecorationHasMesh(const System::TVector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Instances of the listed meshes within r of s, each weighing 10 at the centre falling to 0.5 at the edge,
// summed and divided by r.
float DecorationDensityOf(const Spline& spline, const System::TVector<std::uint32_t>& ids, float s, float r)
{
    // Both s and r are fractions of the curve's length, so the result counts weight per whole
    // curve, not per world unit.
    if (!(r > 0.0f))
        return 0.0f;
    float sum = 0.0f;
    for (const SplineDecorationInstance& instance : spline.Decorations)
    {
        const float p = instance.ArcPosition;
        if (p < s - r || p > s + r || !DecorationHasMesh(ids, instance.MeshId))
            continue;
        const float e = std::fabs(p - s) / r;
        // The weight is 0.5 / e capped at 10, so it is flat up to e = 0.05, then 2 at e = 0.25 and
        // 0.5 at e = 1. The first branch keeps e = 0 out of the division.
        sum += e <= 0.0001f ? DecorationCentreWeight : std::min(0.5f / e, DecorationCentreWeight);
    }
    return sum / r;
}

} // namespace

void SplineDecoration::Describe(CF::ClassBuilder<SplineDecoration>& c)
{
    using D = SplineDecoration;
    const System::TString editable("editable");
    c.Property<CF::PRT_String>("MeshTemplateName", &D::GetMeshTemplateName, &D::SetMeshTemplateName);
    c.Property<CF::PRT_Int>("NumMeshes", &D::GetNumMeshes, &D::SetNumMeshes, 1)
        .AddMeta<CF::MetaMinMaxInt>(1, DecorationMaxMeshes);
    c.Property<CF::PRT_Float>("BrushSize", &D::GetBrushSize, &D::SetBrushSize, 3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 30.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoBrushSize"));
    c.Property<CF::PRT_Float>("Density", &D::GetDensity, &D::SetDensity, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.5f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoDensity"));
    c.Property<CF::PRT_Float>("SpawnVel", &D::GetSpawnVel, &D::SetSpawnVel, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoSpawnVel"));
    c.Property<CF::PRT_Bool>("KeepOrientation", &D::GetKeepOrientation, &D::SetKeepOrientation, true)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoKeepOrientation"));
    c.Property<CF::PRT_Float>("ScaleX", &D::GetScaleX, &D::SetScaleX, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoScaleX"));
    c.Property<CF::PRT_Float>("ScaleY", &D::GetScaleY, &D::SetScaleY, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoScaleY"));
    c.Property<CF::PRT_Float>("ScaleZ", &D::GetScaleZ, &D::SetScaleZ, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoScaleZ"));
    c.Property<CF::PRT_Float>("ScaleRand", &D::GetScaleRand, &D::SetScaleRand, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoScaleRand"));
    c.Property<CF::PRT_Int>("LowMeshIdx", &D::GetLowMeshIdx, &D::SetLowMeshIdx, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, DecorationMaxMeshIndex);
    c.Property<CF::PRT_Int>("HighMeshIdx", &D::GetHighMeshIdx, &D::SetHighMeshIdx, DecorationMaxMeshIndex)
        .AddMeta<CF::MetaMinMaxInt>(0, DecorationMaxMeshIndex);
    c.Property<CF::PRT_Float>("ZRand", &D::GetZRand, &D::SetZRand, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoZRand"));
    c.Property<CF::PRT_Bool>("RandomRotation", &D::GetRandomRotation, &D::SetRandomRotation, false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:DecoRotRand"));
}

// At least 1, so that MeshCount() - 1 is a valid last index for the callers.
int SplineDecoration::MeshCount() const
{
    return std::clamp(m_NumMeshes, 1, DecorationMaxMeshes);
}

// Fills outIds with the ids of meshes first to last, both included. Names without an id are
// skipped, so a position in outIds says nothing about the mesh index. One bad pattern empties the
// list and returns false.
bool SplineDecoration::CollectMeshIds(int first, int last, LevelProperties& level, bool add,
                                      System::TVector<std::uint32_t>& outIds) const
{
    outIds.clear();
    for (int index = first; index <= last; ++index)
    {
        System::TString name;
        if (!FormatNamePattern(m_MeshTemplateName, index, name))
        {
            Tprintf("ERROR> Bad mesh name pattern '%s' in SplineDecoration\n", m_MeshTemplateName.c_str());
            outIds.clear();
            return false;
        }
        // Without add a missing name has no id, and no instance can carry it.
        if (const std::uint32_t id = level.GetMeshId(name, add))
            outIds.push_back(id);
    }
    return true;
}

// The reference holds only until Decorations next grows or loses an element, so fill the instance
// in before touching the list again.
SplineDecorationInstance& SplineDecoration::AddDecoration(Spline& spline)
{
    spline.Decorations.emplace_back();
    return spline.Decorations.back();
}

// Takes s and r as fractions of the curve's length, and compares with Density times length rather
// than Density itself. A bad name pattern yields 0.
float SplineDecoration::DecorationDensity(const Spline& spline, const SplineDecoration& decoration, float s,
                                          float r, LevelProperties& level)
{
    System::TVector<std::uint32_t> ids;
    if (!decoration.CollectMeshIds(0, decoration.MeshCount() - 1, level, false, ids))
        return 0.0f;
    return DecorationDensityOf(spline, ids, s, r);
}

void SplineDecoration::PaintDecoration(Spline& spline, const SplineDecoration& decoration,
                                       const Math::Vec3& worldPoint, LevelProperties& level)
{
    float s = 0.0f;
    float length = 0.0f;
    if (!DecorationArcPosition(spline, worldPoint, s, length))
        return;

    // The range is forced to be non-empty: with 8 meshes, low 5 and high 2 become 5 to 5. The
    // modulo by high - low + 1 below relies on this.
    const int last = decoration.MeshCount() - 1;
    const int low = std::min(std::clamp(decoration.m_LowMeshIdx, 0, DecorationMaxMeshIndex), last);
    const int high =
        std::max(std::min(std::clamp(decoration.m_HighMeshIdx, 0, DecorationMaxMeshIndex), last), low);
    // The ids the density counts (every mesh of the brush) and those painted and thinned (the range).
    System::TVector<std::uint32_t> brushIds;
    if (!decoration.CollectMeshIds(0, last, level, false, brushIds))
        return;

    // The density window in world units, then as a fraction. Brush size 10 and density 0.5 give
    // min(15, 2 / 0.5) = 4, which on a curve of length 200 becomes 0.02. The 0.0001 test keeps a
    // density of 0 out of the division.
    float spacing = std::max(1.5f * decoration.m_BrushSize, 10.0f);
    if (decoration.m_Density > 0.0001f)
        spacing = std::min(spacing, 2.0f / decoration.m_Density);
    spacing = std::max(spacing, 0.5f) / length;
    const float lo = std::max(0.0f, s - decoration.m_BrushSize / length);
    const float hi = std::min(1.0f, s + decoration.m_BrushSize / length);
    // What one more instance is reckoned to add: the edge weight 0.5 over the window. On a curve
    // of length 100, brush size 3 and density 0.1 give spacing 0.1, own 5 and target 10, so an
    // empty window accepts an instance. A density of 0 makes the target 0, and nothing is painted.
    const float own = 0.5f / spacing;
    const float target = decoration.m_Density * length;

    for (int attempt = 0; attempt < DecorationTries; ++attempt)
    {
        const float draw = static_cast<float>(Trand(0) % DecorationDrawSteps);
        const float u =
            std::clamp(lo + (hi - lo) * draw / static_cast<float>(DecorationDrawSteps), 0.0f, 1.0f);
        // A spot that is too dense costs one attempt; when every attempt fails, the call goes on
        // to thinning without adding.
        if (DecorationDensityOf(spline, brushIds, u, spacing) + own > target)
            continue;
        const int index = low + static_cast<int>(Trand(0) % static_cast<std::uint32_t>(high - low + 1));
        System::TString name;
        FormatNamePattern(decoration.m_MeshTemplateName, index, name); // checked with the brush's ids
        SplineDecorationInstance& instance = AddDecoration(spline);
        instance.MeshId = level.GetMeshId(name, true);
        instance.ArcPosition = u;
        instance.KeepOrientation = decoration.m_KeepOrientation;
        // Each axis has its own draw, so the proportions vary as well as the size.
        const float scaleX = DecorationScaleFactor(decoration.m_ScaleRand);
        const float scaleY = DecorationScaleFactor(decoration.m_ScaleRand);
        const float scaleZ = DecorationScaleFactor(decoration.m_ScaleRand);
        instance.Scale = Math::Vec3(decoration.m_ScaleX * scaleX, decoration.m_ScaleY * scaleY,
                                    decoration.m_ScaleZ * scaleZ);
        instance.DepthOffset = DecorationSignedDraw() * decoration.m_ZRand;
        instance.Rotation = decoration.m_RandomRotation ? DecorationSignedDraw() * Math::Pi : 0.0f;
        break;
    }

    // Thinning: at most one of the range's instances in the window, where it lies denser than the target.
    System::TVector<std::uint32_t> rangeIds;
    // Collected after painting, so the list can include a mesh whose id was only created above.
    decoration.CollectMeshIds(low, high, level, false, rangeIds);
    System::TVector<size_t> candidates;
    for (size_t i = 0; i < spline.Decorations.size(); ++i)
    {
        const SplineDecorationInstance& instance = spline.Decorations[i];
        if (instance.ArcPosition >= lo && instance.ArcPosition <= hi &&
            DecorationHasMesh(rangeIds, instance.MeshId))
            candidates.push_back(i);
    }
    const std::uint32_t count = static_cast<std::uint32_t>(candidates.size());
    // Candidates start in storage order, and new instances are appended, so without mixing the
    // oldest would be tested first each time. With no candidates the loop is skipped and the
    // modulo by count is never reached.
    for (std::uint32_t swap = 0; swap < count; ++swap)
    {
        const std::uint32_t first = Trand(0) % count;
        const std::uint32_t second = Trand(0) % count;
        std::swap(candidates[first], candidates[second]);
    }
    for (size_t index : candidates)
    {
        const float at = spline.Decorations[index].ArcPosition;
        // The painting test applied to an existing instance: subtracting the centre weight takes
        // out its own share, and own stands in for it, so both steps judge by the same target.
        if (DecorationDensityOf(spline, brushIds, at, spacing) - DecorationCentreWeight / spacing + own >
            target)
        {
            // Erasing shifts the later elements, which makes the remaining candidate indices
            // stale, so the method returns at once.
            spline.Decorations.erase(spline.Decorations.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
    }
}

void SplineDecoration::EraseDecorations(Spline& spline, const Math::Vec3& worldPoint, float radius)
{
    float s = 0.0f;
    float length = 0.0f;
    if (!DecorationArcPosition(spline, worldPoint, s, length))
        return;
    const float r = radius / length;
    auto& decorations = spline.Decorations;
    decorations.erase(std::remove_if(decorations.begin(), decorations.end(),
                                     [s, r](const SplineDecorationInstance& instance) {
                                         return instance.ArcPosition >= s - r &&
                                                instance.ArcPosition <= s + r;
                                     }),
                      decorations.end());
}

} // namespace Vorn
