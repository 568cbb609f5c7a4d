// The planet's camera pass: the planet faded when locked, a marker on each level's spot and a raised path
// from each level to the next, growing after activation.
#include "Entities/Camera.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/ShadowID.h"
#include "Vorn/Planet.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// Four triangles: two for each slope of the ridge.
constexpr unsigned VerticesPerSegment = 12;

New3D::DX8DisplayList* DisplayListOf(const Entities::Camera& camera)
{
    // Without a display manager there is no list, so callers test the result and leave out what
    // they would have queued.
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    return displays ? displays->GetDisplayList(camera.GetDisplayList()) : nullptr;
}

void SetVertex(New3D::DXDefaultVertices::Lit& vertex, const Math::Vec3& position, const Math::Vec3& normal,
               float u, float v)
{
    vertex = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
}

} // namespace

void Planet::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    const bool unlocked = IsLevelUnlocked(1);
    // The label goes off before the early return, so a hidden locked planet leaves none on screen.
    SetPlanetLabelVisible(false);
    if (m_HiddenIfLocked && !unlocked)
        return;
    if (GetVisible() && unlocked)
        PlacePlanetLabel(camera);
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    // This blend is shared state of the display manager, not the planet's own. It is set after the
    // early return and put back to 1 at the end, so a locked planet's fade does not spread to what
    // is drawn next.
    if (displays)
        displays->SetAdditionalAlphaBlend(unlocked ? 1.0f : 0.4f);
    Actor::CameraUpdate(camera, flags);
    // Room is tried afresh in each pass, even if the last one ran out.
    m_PathBatchFull = false;
    for (int i = 1; i <= GetNumLevels(); ++i)
    {
        // Each level from the second on brings the path that leads to it, so five levels give four
        // paths.
        DrawLevel(camera, flags, i);
        if (i > 1)
            DrawPath(camera, flags, i - 1, i);
    }
    // The display list rewinds the batch once it has drawn it, so it starts empty every frame.
    if (New3D::DX8DisplayList* list = DisplayListOf(camera))
        list->AddToLayer(New3D::DX8DisplayList::Layer2, m_PathBatch.get(), &Planet::RenderPathBatch, nullptr,
                         New3D::ShadowNone, true, true);
    if (displays)
        displays->SetAdditionalAlphaBlend(1.0f);
}

void Planet::DrawLevel(Entities::Camera& camera, unsigned flags, int i)
{
    const Math::Vec3 spot = LevelWorldPosition(i);
    const Math::Vec3 normal = LevelWorldNormal(i);
    if (m_Active)
        PlaceLevelLabels(camera, i, spot, normal);
    LevelData& level = m_Levels[static_cast<std::size_t>(i - 1)];
    // A level whose path is still growing shows as locked until the path has reached it.
    MeshHandle* marker = &level.UnlockedMesh;
    // The order decides: finished wins over everything, and the wait for the path wins over the
    // selection. Level 1 has no path leading to it and so skips the wait. What falls through is
    // unlocked, unselected and unfinished.
    if (IsLevelFinished(i))
        marker = &level.FirstMesh;
    else if (i > 1 && m_ActiveTime < 3.2f)
        marker = &level.LockedMesh;
    else if (i == m_SelectedLevel)
        marker = &level.SelectedMesh;
    else if (!IsLevelUnlocked(i))
        marker = &level.LockedMesh;
    New3D::MeshInstance* instance = marker->Get();
    if (!instance)
        return;
    // Builds axes that stand the marker upright on the surface. With the planet's axis 1 at
    // (0,1,0) and a normal of (1,0,0), forward is (0,0,-1) and axis 0 becomes (0,1,0).
    const Math::Vec3 forward = GetTransform().GetVector(1).Cross(normal).Normalized();
    Math::Mat4 matrix;
    matrix.SetVector(1, normal);
    matrix.SetVector(2, forward);
    matrix.SetVector(0, normal.Cross(forward).Normalized());
    matrix.SetPosition(spot);
    // The transform is written into the mesh instance, so each level needs its own; with a shared
    // one the markers would overwrite each other's place.
    instance->SetTransform(matrix, 0);
    if (New3D::DX8DisplayList* list = DisplayListOf(camera))
        list->AddToLayer(New3D::DX8DisplayList::Layer2, *instance,
                         Math::Vec3::Dist(camera.GetWorldPosition(), spot), nullptr, matrix,
                         (flags >> 13) & 1u, New3D::ShadowNone, nullptr, Math::Vec3::One);
}

// Builds a ridge of short segments along the planet's curve from level a to level b. Both must be
// unlocked, and the path grows only until b is finished.
void Planet::DrawPath(Entities::Camera& /*camera*/, unsigned /*flags*/, int a, int b)
{
    const Math::Vec3 from = LevelWorldPosition(a);
    const Math::Vec3 to = LevelWorldPosition(b);
    const Math::Vec3 centre = GetPosition();
    const float radiusFrom = (from - centre).Length();
    const float radiusTo = (to - centre).Length();
    const float radius = (radiusFrom + radiusTo) * 0.5f;
    if (radius <= 0.0f || m_PathBatchFull)
        return;
    const float chord = (to - from).Length();
    const float twiceSquare = 2.0f * radius * radius;
    // The law of cosines gives the angle between the two spots, and the angle times the radius
    // gives the arc. The clamp keeps rounding from pushing the value outside the range of acos.
    // Radius 50 and chord 50 give 0.5, an angle of 1.047 and an arc of 52.4, hence 10 points and 9
    // segments.
    const float arc =
        std::acos(std::clamp((twiceSquare - chord * chord) / twiceSquare, -1.0f, 1.0f)) * radius;
    // About one point every 5 units.
    const int points = std::max(1, static_cast<int>(arc * 0.2f + 0.5f));
    // Fewer than two points, an arc under about 7.5, would leave no segment and make the division
    // by points - 1 below fail.
    if (!IsLevelUnlocked(a) || !IsLevelUnlocked(b) || points < 2)
        return;
    const bool grow = !IsLevelFinished(b);
    // Growth waits until the active time reaches 1, then gains 0.5 per unit. With 10 points the
    // last segment is whole at 3.2, when DrawLevel stops showing the level as locked.
    const float growth = std::max(0.0f, (m_ActiveTime - 1.0f) * 0.5f);
    const int grown = static_cast<int>(static_cast<float>(points) * growth + 0.0001f);
    Math::Vec3 previous = from;
    Math::Vec3 previousDir = (from - centre).Normalized();
    for (int k = 1; k < points; ++k)
    {
        float fraction = 1.0f;
        if (grow)
        {
            if (k >= grown)
                continue;
            // Only the newest segment is partial. With 10 points at time 2.1, growth is 0.55 and
            // grown is 5: segments 1 to 3 are whole and segment 4 has a fraction of 0.5.
            if (k == grown - 1)
                fraction = static_cast<float>(points) * growth - static_cast<float>(grown);
        }
        const float u = (static_cast<float>(k - 1) + fraction) / static_cast<float>(points - 1);
        const Math::Vec3 along = from + (to - from) * u;
        const Math::Vec3 dir = (along - centre).Normalized();
        // The straight line between the spots would cut through the planet, so its points are
        // pushed out from the centre to a radius that goes evenly from one end's to the other's.
        const Math::Vec3 point = centre + dir * (radiusFrom + (radiusTo - radiusFrom) * u);
        // The corners are already in world space, hence the identity matrix.
        New3D::DXDefaultVertices::Lit* v = m_PathBatch->AddPrimitives(
            m_UnlockedPathMaterial.GetId(), VerticesPerSegment, &Math::Mat4::Identity,
            New3D::PrimitiveType::TriangleList, 0, nullptr, false);
        if (!v)
        {
            // The batch is full: the planet's paths stop here for this pass.
            m_PathBatchFull = true;
            return;
        }
        const Math::Vec3 side = (point - previous).Cross(dir).Normalized();
        const Math::Vec3 leftFrom = previous - side * 2.0f;
        // The start of the ridge reuses the last segment's direction, so it meets that segment's
        // end without a gap.
        const Math::Vec3 ridgeFrom = previous + previousDir;
        const Math::Vec3 rightFrom = previous + side * 2.0f;
        const Math::Vec3 leftTo = point - side * 2.0f;
        const Math::Vec3 ridgeTo = point + dir;
        const Math::Vec3 rightTo = point + side * 2.0f;
        SetVertex(v[0], leftFrom, dir, 0.0f, 0.0f);
        SetVertex(v[1], ridgeFrom, dir, 0.0f, 0.5f);
        // The texture starts anew on each segment and runs only as far as the fraction, so a
        // growing segment uncovers it instead of squeezing it.
        SetVertex(v[2], leftTo, dir, fraction, 0.0f);
        SetVertex(v[3], ridgeFrom, dir, 0.0f, 0.5f);
        SetVertex(v[4], ridgeTo, dir, fraction, 0.5f);
        SetVertex(v[5], leftTo, dir, fraction, 0.0f);
        SetVertex(v[6], ridgeFrom, dir, 0.0f, 0.5f);
        SetVertex(v[7], rightFrom, dir, 0.0f, 1.0f);
        SetVertex(v[8], ridgeTo, dir, fraction, 0.5f);
        SetVertex(v[9], rightFrom, dir, 0.0f, 1.0f);
        SetVertex(v[10], rightTo, dir, fraction, 1.0f);
        SetVertex(v[11], ridgeTo, dir, fraction, 0.5f);
        previous = point;
        previousDir = dir;
    }
}

void Planet::RenderPathBatch(New3D::IDisplayListElement* element, void* /*userData*/)
{
    // The cast is unchecked: this callback may be queued only with a path batch, as CameraUpdate
    // does.
    static_cast<PathBatchType*>(element)->Render();
}

} // namespace Vorn
