/*
 * Bends straight border models along a spline and appends a bent copy of each of their sub meshes.
 * BuildSplineBorder loads the numbered models, has ChooseSplineBorderModels draw a row of them
 * that covers the curve, and gives each model in the row its stretch. ComputeSplineBorderBounds
 * cuts that stretch into segments, and DeformSplineBorderModel maps the vertices onto them. Places
 * along the curve are passed as fractions of its arc length. The random draws here share generator
 * 0, so adding, dropping or reordering one changes the borders that follow.
 */
#include "Vorn/SplinePieceBorder.h"

#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshInstance.h"
#include "New3D/MeshManager.h"
#include "System/Log.h"
#include "System/Random.h"
#include "Vorn/FormatNamePattern.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDeformer.h"
#include "Vorn/SplinePieceTemplate.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

SplineBorderSubMesh::SplineBorderSubMesh() = default;
SplineBorderSubMesh::SplineBorderSubMesh(SplineBorderSubMesh&&) noexcept = default;
SplineBorderSubMesh& SplineBorderSubMesh::operator=(SplineBorderSubMesh&&) noexcept = default;
SplineBorderSubMesh::~SplineBorderSubMesh() = default;

namespace
{

// The border models, instanced through the mesh manager while the border is built.
class LoadedModels
{
public:
    // Runs on each return from BuildSplineBorder once models are being loaded, failures included.
    // The bent sub meshes are copies, so they can outlive these instances.
    ~LoadedModels()
    {
        New3D::MeshManager* meshes = New3D::MeshManager::Inst();
        for (System::EntityId instance : m_Instances)
        {
            if (meshes)
                meshes->RemoveInstance(instance);
        }
    }

    // The LOD-0 mesh of a new instance of the named mesh, or null.
    const New3D::Mesh* Load(const System::TString& name)
    {
        New3D::MeshManager* meshes = New3D::MeshManager::Inst();
        if (!meshes)
            return nullptr;
        const System::EntityId instance =
            meshes->LoadAndInstanciateBlocking(name, 0, New3D::MeshManager::MeshInstanceClassId);
        if (instance == 0)
            return nullptr;
        // Recorded before the mesh is looked up, so that an instance without a usable LOD is still
        // removed.
        m_Instances.push_back(instance);
        const New3D::MeshInstance* mesh = meshes->QueryInlined(instance);
        const New3D::LodContainer* lods = mesh ? mesh->GetLodContainer() : nullptr;
        return lods && lods->GetLodCount() > 0 ? lods->GetLod(0) : nullptr;
    }

private:
    System::TVector<System::EntityId> m_Instances;
};

// The extent along x, the axis that is laid along the curve. A missing mesh or one without bounds
// gives 0, which BuildSplineBorder rejects.
float MeshLength(const New3D::Mesh* mesh)
{
    if (!mesh || !mesh->HasBoundingInfo())
        return 0.0f;
    const New3D::BoundingInfo& bounds = mesh->GetBoundingInfo();
    return bounds.Max.x - bounds.Min.x;
}

} // namespace

// Draws models until the row covers the curve and returns the row's length, which is at least
// curveLength. An open border begins and ends with model 0, with nothing between if those two
// already cover it. There must be at least two models, because index 1 is the fallback, and their
// lengths must be positive, or the loop would not end.
float ChooseSplineBorderModels(const System::TVector<SplineBorderModel>& models, float curveLength,
                               bool closed, System::TVector<int>& chosen)
{
    const int count = static_cast<int>(models.size());
    const float toFill = closed ? curveLength : curveLength - 2.0f * models[0].Length;
    if (!closed)
        chosen.push_back(0);
    float remaining = toFill;
    while (remaining > 0.0f)
    {
        // The root favours the later models of the list.
        const float r = std::sqrt(static_cast<float>(Trand(0) & 0xFFF) / 4096.0f);
        int k = static_cast<int>(static_cast<float>(count - 1) * r + 0.5f);
        if (models[k].Length > remaining)
        {
            k = 1;
            for (int shorter = count - 1; shorter >= 1; --shorter)
            {
                if (models[shorter].Length <= remaining)
                {
                    k = shorter;
                    break;
                }
            }
        }
        // Steps up one model if the row would then overshoot the space by less than a quarter.
        // With 20 to fill, 2 left and a next model of 6, 20 / (18 + 6) = 0.83 passes; a next model
        // of 8 gives 0.77 and does not.
        if (k < count - 1 && toFill / ((toFill - remaining) + models[k + 1].Length) > 0.8f)
            ++k;
        chosen.push_back(k);
        remaining -= models[k].Length;
    }
    if (!closed)
        chosen.push_back(0);
    return curveLength - remaining;
}

// Gives the first node in (from, to] where the curve has a corner, or -1. Leaving out from itself
// keeps a caller that restarts at a break from finding the same one again.
int FindSplineBreakPoint(const Spline& spline, float from, float to, bool snap)
{
    if (!snap)
        return -1;
    const float length = spline.Curve.GetLength();
    for (int i = 0; i < spline.GetNodeCount(); ++i)
    {
        const SplineNode& node = spline.Nodes[static_cast<size_t>(i)];
        // Handles that point in opposite directions give -1, a smooth node; a turn of more than
        // about 21.6 degrees counts as a break.
        if (node.InHandle.Normalized().Dot(node.OutHandle.Normalized()) < -0.93f)
            continue;
        const float at = spline.Curve.GetNodeArcLength(i) / length;
        if (at > from && at <= to)
            return i;
    }
    return -1;
}

// Fills segments + 1 cuts, beginning at start. The last cut may fall on a break a little before or
// after end, so the next model has to start from bounds.back() and not from end.
void ComputeSplineBorderBounds(const Spline& spline, bool snap, float start, float end, float snapLimit,
                               int segments, System::TVector<float>& bounds)
{
    const float length = spline.Curve.GetLength();
    bounds.assign(static_cast<size_t>(segments) + 1, start);
    int j = 1;
    float s = start;
    while (j <= segments)
    {
        const int breakPoint = FindSplineBreakPoint(spline, s, snapLimit, snap);
        const float u = breakPoint >= 0 ? spline.Curve.GetNodeArcLength(breakPoint) / length : end;
        int e = segments + 1;
        // Each break takes a rounded share of the segments left. From 0 to 0.4 with 4 segments and
        // a break at 0.17, 1.7 + 0.5 floors to 2, so the cuts are 0.085 and 0.17, then 0.285 and
        // 0.4. The test avoids dividing by almost nothing.
        if (s < end - 0.0001f)
            e = j - 1 +
                static_cast<int>(
                    std::floor((u - s) / (end - s) * static_cast<float>(segments - j + 1) + 0.5f));
        // At least one segment is used up in each pass, so the loop ends and the division below
        // has a positive divisor.
        e = std::clamp(e, j, segments);
        for (int i = j; i <= e; ++i)
            bounds[static_cast<size_t>(i)] =
                s + (u - s) * static_cast<float>(i - j + 1) / static_cast<float>(e - j + 1);
        j = e + 1;
        s = u;
    }
}

// The source mesh stays unchanged. Its box must have an extent in x and bounds must hold at least
// two values, since both are divided by.
void DeformSplineBorderModel(const Spline& spline, const System::TVector<float>& bounds,
                             const New3D::Mesh& mesh, bool mirrored, const SplineBorderOptions& options,
                             SplineBorderSubMeshes& out)
{
    const New3D::BoundingInfo& box = mesh.GetBoundingInfo();
    const Math::Vec3 min(box.Min.x, box.Min.y, box.Min.z);
    const Math::Vec3 size = Math::Vec3(box.Max.x, box.Max.y, box.Max.z) - min;
    const int segments = static_cast<int>(bounds.size()) - 1;
    const float length = spline.Curve.GetLength();
    const float smoothing = 1.0f / (12.0f * static_cast<float>(spline.Curve.GetSegmentCount()));
    SplineDeformer deformer;
    deformer.SetSpline(&spline);

    for (unsigned m = 0; m < mesh.GetSubMeshCount(); ++m)
    {
        const New3D::DX8SubMesh* model = mesh.GetSubMesh(m);
        if (!model)
            continue;
        SplineBorderSubMesh bent;
        bent.SubMesh = std::make_unique<New3D::DX8SubMesh>(*model);
        New3D::DX8SubMesh& copy = *bent.SubMesh;
        // Mirroring and reversing each call for one flip of the winding, so the two together
        // cancel out.
        if (options.ReverseOrientation != mirrored)
            copy.ReverseIndices();
        for (std::uint32_t v = 0; v < copy.GetVertexCount(); ++v)
        {
            const Math::Vec3 position = copy.GetVertexPosition(v);
            const Math::Vec3 normal = copy.GetVertexNormal(v);
            float u = (position.x - min.x) / size.x;
            if (mirrored)
                u = 1.0f - u;
            // Clamped, so that a vertex outside the mesh's box stays on its first or last segment.
            const float cell = std::clamp((u - 0.0001f) * static_cast<float>(segments), 0.0f,
                                          static_cast<float>(segments - 1));
            const int i = static_cast<int>(cell);
            const float f = std::clamp((u - static_cast<float>(i) / static_cast<float>(segments)) *
                                           static_cast<float>(segments),
                                       0.0f, 1.0f);
            const size_t at = static_cast<size_t>(i);
            float along = bounds[at] + (bounds[at + 1] - bounds[at]) * f;
            // The end of a closed curve is also its start, so vertices at the seam are evaluated
            // at 0 from both sides and meet.
            if (spline.Closed && along >= 0.9999f)
                along = 0.0f;
            const float t = spline.Curve.GetT(along * length, 5, 0.004f);
            Math::Vec3 bentPosition;
            Math::Vec3 bentNormal;
            deformer.DeformPoint(position.y / spline.Thickness, position.z / (spline.Depth * 0.5f), t,
                                 smoothing, bentPosition, &normal, &bentNormal, true, mirrored);
            // The box is gathered in world space, while the vertices are stored without the world
            // transform.
            bent.Box.Extend(options.World.TransformPoint(bentPosition));
            copy.SetVertexPosition(v, bentPosition);
            copy.SetVertexNormal(v, bentNormal);
        }
        out.push_back(std::move(bent));
    }
}

// On failure it returns false with out untouched, because nothing is bent until all models have
// loaded. The curve's length must be above 0, as places are divided by it.
bool BuildSplineBorder(const Spline& spline, const SplinePieceTemplate& borderTemplate,
                       const SplineBorderOptions& options, SplineBorderSubMeshes& out)
{
    const bool closed = spline.Closed;
    const System::TString& pattern = borderTemplate.GetModelNameTemplate(closed);
    System::TString name;
    if (!FormatNamePattern(pattern, 0, name))
    {
        Tprintf("ERROR> Bad model name pattern '%s' in SplinePieceTemplate\n", pattern.c_str());
        return false;
    }
    const int count = borderTemplate.GetModelCount(closed);
    const float segmentLength = borderTemplate.GetSegmentLength();
    if (count < 2 || pattern.empty() || !(segmentLength > 0.0f))
    {
        Tprintf(
            "LEVEL DESIGN ERROR> Spline piece %u: template '%s' gives %d border models named '%s', segment "
            "length %g; no border\n",
            options.PieceId, borderTemplate.GetDisplayName().c_str(), count, pattern.c_str(),
            static_cast<double>(segmentLength));
        return false;
    }

    LoadedModels loaded;
    System::TVector<const New3D::Mesh*> meshes;
    System::TVector<SplineBorderModel> models;
    for (int i = 0; i < count; ++i)
    {
        FormatNamePattern(pattern, i, name);
        const New3D::Mesh* mesh = loaded.Load(name);
        SplineBorderModel model;
        model.Length = MeshLength(mesh);
        if (!(model.Length > 0.0f))
        {
            Tprintf("LEVEL DESIGN ERROR> Spline piece %u: border model '%s' has no length; no border\n",
                    options.PieceId, name.c_str());
            return false;
        }
        // A model of length 10 with segment length 3 gives 3.33, hence 3 segments; a very short
        // one still gets 1.
        model.Segments = std::max(1, static_cast<int>(std::lround(model.Length / segmentLength)));
        meshes.push_back(mesh);
        models.push_back(model);
    }

    System::TVector<int> chosen;
    const float length = spline.Curve.GetLength();
    const float chosenLength = ChooseSplineBorderModels(models, length, closed, chosen);
    float nominalStart = 0.0f;
    float start = 0.0f;
    System::TVector<float> bounds;
    for (size_t c = 0; c < chosen.size(); ++c)
    {
        const SplineBorderModel& model = models[static_cast<size_t>(chosen[c])];
        // Dividing by the row's length instead of the curve's squeezes the models until their
        // shares add up to 1: a model of 6 in a row of 104 gets about 0.058 of the curve.
        const float end = std::min(nominalStart + model.Length / chosenLength, 1.0f);
        // A break up to about half a segment past the end can still become this model's last cut.
        const float snapLimit =
            end + 0.5f * (model.Length / static_cast<float>(model.Segments)) / length - 0.0001f;
        ComputeSplineBorderBounds(spline, options.SnapToBreakPoints, start, end, snapLimit, model.Segments,
                                  bounds);
        // The draw comes before the permission test, so the generator advances equally whether or
        // not mirroring is allowed.
        bool mirrored = Trand(0) % 100 > 50 && borderTemplate.GetMirrorAllowed();
        // The two end pieces of an open spline face opposite ways.
        if (!closed && c == 0)
            mirrored = false;
        else if (!closed && c + 1 == chosen.size())
            mirrored = true;
        DeformSplineBorderModel(spline, bounds, *meshes[static_cast<size_t>(chosen[c])], mirrored, options,
                                out);
        // The planned ends add up undisturbed by snapping, while the next model starts where this
        // one really ended, which leaves no gap.
        nominalStart = end;
        start = bounds.back();
    }
    return true;
}

} // namespace Vorn
