// Drawing one world instance: its fade state, its look and the sub-meshes queued for it.
#include "Engine/WorldContainer.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshManager.h"

#include <algorithm>

namespace Engine
{

namespace
{

// Fade states.
enum : std::uint32_t
{
    // UpdateVisibleFlags writes this state as a plain 0 and InitVisibleFlags writes ShownUnchosen
    // as a plain 7, so renumbering here means changing those too.
    FadeRestart = 0,
    FadingInLow = 1,
    ShownLow = 2,
    CrossFadeToHigh = 3,
    CrossFadeToLow = 4,
    FadingInHigh = 5,
    ShownHigh = 6,
    ShownUnchosen = 7
};

// Fades run over five frames.
constexpr float FadePerFrame = 0.2f;
const Math::Vec3 NoScale(1.0f, 1.0f, 1.0f);

// Gives null for an instance that needs no clipping, which also saves transforming the box of each
// of its sub-meshes.
const Math::AABB* BoxOrNull(const New3D::DX8SubMesh* subMesh, const World::Instance& instance, bool clip)
{
    return clip ? WorldContainer::GetSubMeshAABB(subMesh, instance.Transform) : nullptr;
}

void AddFaded(New3D::DX8DisplayList& list, const World::Instance& instance, const New3D::Mesh* mesh,
              float depth, bool clip, bool detail, float alpha)
{
    // A null mesh ends the loop before its first pass, so callers may pass a missing LOD.
    for (unsigned s = 0; mesh && s < mesh->GetSubMeshCount(); ++s)
    {
        const New3D::DX8SubMesh* subMesh = mesh->GetSubMesh(s);
        list.AddToLayer(New3D::DX8DisplayList::Layer2, subMesh, &instance.DrawTransform,
                        BoxOrNull(subMesh, instance, clip), 0, depth, detail, alpha, nullptr, 0,
                        New3D::ShadowNone, NoScale);
    }
}

void AddPlain(New3D::DX8DisplayList& list, const World::Instance& instance, const New3D::Mesh* mesh,
              float depth, bool clip, bool detail)
{
    for (unsigned s = 0; mesh && s < mesh->GetSubMeshCount(); ++s)
    {
        const New3D::DX8SubMesh* subMesh = mesh->GetSubMesh(s);
        list.AddToLayer(New3D::DX8DisplayList::Layer2, subMesh, &instance.DrawTransform,
                        BoxOrNull(subMesh, instance, clip), 0, depth, detail, nullptr, 0, New3D::ShadowNone,
                        NoScale);
    }
}

// The next state before drawing, for the detail the octree wants.
std::uint32_t AdvanceFade(World::Instance& instance, bool detail, std::uint32_t now)
{
    const bool immediate = instance.Flags & World::Instance::FlagNoCrossFade;
    const std::uint32_t state = instance.FadeState;
    // The start frame is left as the cell change set it. An instance first drawn five or more
    // frames after that change therefore appears at full strength at once.
    if (state == FadeRestart)
        return detail ? FadingInHigh : FadingInLow;
    if (state == ShownUnchosen)
        return detail ? ShownHigh : ShownLow;
    if ((detail && state == ShownLow) || (!detail && state == ShownHigh))
    {
        if (immediate)
            return detail ? ShownHigh : ShownLow;
        // Makes the cross-fade begin at t = 0 in this very draw.
        instance.FadeStartFrame = now;
        return detail ? CrossFadeToHigh : CrossFadeToLow;
    }
    // A fade under way ignores a change of wanted detail. It first runs to its shown state, and
    // the next draw then starts the cross-fade.
    return state;
}

} // namespace

void WorldContainer::DrawInstance(World::Instance* instance, const Math::Vec3& cameraPosition, bool clip,
                                  bool detail)
{
    // ReadWorld stores 0 for an instance without a usable model. Returning here leaves the fade
    // state as it was.
    if (instance->Mesh == 0 || (instance->Flags & World::Instance::FlagHidden))
        return;
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    New3D::LodContainer* lods = meshes ? meshes->QueryResource(instance->Mesh) : nullptr;
    if (!lods || !display || lods->GetLodCount() == 0)
        return;
    New3D::DX8DisplayList& list = *display->GetMainDisplayList();
    New3D::Mesh* high = lods->GetLod(0);
    // With a single LOD, high and low are the same mesh.
    New3D::Mesh* low = lods->GetLod(lods->GetLodCount() - 1);

    const std::uint32_t state = AdvanceFade(*instance, detail, m_CurrentFrame);
    instance->FadeState = state;
    if (state == ShownHigh || state == ShownLow)
    {
        // The check is needed here because AddSubMeshesToDisplayList reads the mesh's flags
        // straight away.
        if (New3D::Mesh* mesh = state == ShownHigh ? high : low)
            AddSubMeshesToDisplayList(*display, instance, mesh, cameraPosition, clip, detail);
        return;
    }
    // AdvanceFade has already replaced FadeRestart and ShownUnchosen, so what stops here is a
    // value outside the enum.
    if (state != FadingInLow && state != FadingInHigh && state != CrossFadeToHigh && state != CrossFadeToLow)
        return;
    const float depth = Math::Vec3::Dist(cameraPosition, instance->DrawTransform.GetPosition());
    // A fade begun at frame 100 has t = 3 * 0.2 = 0.6 at frame 103 and reaches 1 at frame 105.
    const float t =
        std::min(static_cast<float>(m_CurrentFrame - instance->FadeStartFrame) * FadePerFrame, 1.0f);
    // Stores the settled state for the next draw; this draw still finishes through the local state
    // with t = 1.
    if (t >= 1.0f)
        instance->FadeState = state == FadingInLow || state == CrossFadeToLow ? ShownLow : ShownHigh;
    if (state == FadingInLow || state == FadingInHigh)
    {
        AddFaded(list, *instance, state == FadingInLow ? low : high, depth, clip, detail, t);
        return;
    }
    // Just the high mesh carries the alpha, with the low one drawn plain beside it, so the
    // instance does not vanish midway. Going to low at t = 0.6, the high mesh has alpha 0.4.
    AddFaded(list, *instance, high, depth, clip, detail, state == CrossFadeToHigh ? t : 1.0f - t);
    AddPlain(list, *instance, low, depth, clip, detail);
}

void WorldContainer::AddSubMeshesToDisplayList(New3D::DX8DisplayManager& displayManager,
                                               const World::Instance* instance, New3D::Mesh* mesh,
                                               const Math::Vec3& cameraPosition, bool clip, bool detail)
{
    // Only transparent meshes are sorted by depth.
    const float depth =
        mesh->GetFlags() & 2 ? Math::Vec3::Dist(cameraPosition, instance->DrawTransform.GetPosition()) : 0.0f;
    AddPlain(*displayManager.GetMainDisplayList(), *instance, mesh, depth, clip, detail);
}

const Math::AABB* WorldContainer::GetSubMeshAABB(const New3D::DX8SubMesh* subMesh,
                                                 const Math::Mat4& transform)
{
    // One box serves all calls, so a result holds only until the next call, and calls from several
    // threads would overwrite each other.
    static Math::AABB box;
    const New3D::BoundingInfo& bounds = subMesh->GetBoundingInfo();
    box = Math::AABB(Math::Vec3(bounds.Min.x, bounds.Min.y, bounds.Min.z),
                     Math::Vec3(bounds.Max.x, bounds.Max.y, bounds.Max.z))
              .Transformed(transform);
    return &box;
}

} // namespace Engine
