// The drawing walk: the camera cell's visibility and fades, the occluders it picks, the debug boxes and
// the octree's walk over what remains.
#include "Engine/WorldContainer.h"
#include "Math/Intersection.h"
#include "New3D/DX8RenderManager.h"
#include "System/BriefLZ.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "World/OcclusionSystem.h"

#include <algorithm>
#include <cstring>

namespace Engine
{

namespace
{

// Below this an occluder hides too little to be worth its volume.
constexpr float MinOccluderScore = 0.01f;

const Math::Color CamCellColor(0, 0, 1, 1);
const Math::Color ChosenOccluderColor(0, 1, 0, 1);
const Math::Color OtherOccluderColor(1, 0, 0, 1);

// Whether a cell's value going from p to v restarts the fade of an instance with these flags.
bool RestartsFade(unsigned p, unsigned v, std::uint32_t flags)
{
    // A flagged instance skips the fade from 0 to 1 and gets it when its cell reaches 2 or more,
    // whether from 0 or from 1. An unflagged one fades on leaving 0 and is left alone from 1 to 2.
    // Falling values restart nothing.
    const bool noCrossFade = flags & World::Instance::FlagNoCrossFade;
    if (p == 0 && v == 1)
        return !noCrossFade;
    if (p == 0 && v >= 2)
        return true;
    return p == 1 && v >= 2 && noCrossFade;
}

const std::uint8_t* ArrayOrNull(const System::TVector<std::uint8_t>& array)
{
    // An empty array becomes null, the same value Draw hands the octree when m_NoPVS is set.
    return array.empty() ? nullptr : array.data();
}

} // namespace

unsigned WorldContainer::m_CellChangeCount = 0;

// The order matters: visibility is settled before the fade flags that compare it, and the occluder
// volumes are built before the octree walk that tests against them.
void WorldContainer::Draw(int cameraCell, unsigned)
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!m_World || !m_DrawWorld || !renderer)
        return;
    const bool changed = cameraCell != m_LastCameraCell;
    m_LastCameraCell = cameraCell;
    const bool inTable = cameraCell >= 0 && static_cast<unsigned>(cameraCell) < m_World->GetCellCount();
    // Has to come before the branches below, which overwrite m_Visibility; UpdateVisibleFlags
    // needs the old values to compare with.
    if (changed)
        m_PreviousVisibility = m_Visibility;
    // A camera cell outside the table, such as -1, has no visibility data, so all cells count as
    // visible.
    if (!inTable)
        std::fill(m_Visibility.begin(), m_Visibility.end(), 0xFF);
    else if (changed)
        UnpackVisibility(cameraCell);
    if (changed)
    {
        // The first two changes mark visible instances as already shown, so they appear without a
        // fade. Later changes fade in what has newly come into view.
        if (m_CellChangeCount < 2)
        {
            ++m_CellChangeCount;
            InitVisibleFlags();
        }
        else
        {
            UpdateVisibleFlags();
        }
    }
    // InitVisibleFlags raises this flag itself, so it has to be lowered after the call, not before
    // it.
    if (m_VisibleFlagsNeedInit)
    {
        InitVisibleFlags();
        m_VisibleFlagsNeedInit = false;
    }

    // Kept in a member because the static draw callbacks reach the eye position through the
    // container pointer.
    m_CameraPosition = renderer->GetViewOrg();
    // Reset on each draw, so a camera outside the table does not go on using the volumes of its
    // last cell.
    m_CandidateCount = 0;
    m_VolumeCount = 0;
    if (inTable)
    {
        const World::Cell& cell = m_World->GetCell(static_cast<unsigned>(cameraCell));
        ChooseOccluders(cell, m_CameraPosition, renderer->GetViewDir());
        DrawDebugBoxes(cell);
    }
    if (m_DrawWorldDebug)
        m_World->Iterate(&WorldContainer::DrawDebugCell, this);
    if (m_NoCull)
    {
        m_World->Iterate(&WorldContainer::DrawAllInCell, this);
        return;
    }
    // m_NoOcclusion withholds the volumes from the walk but does not stop their choice above, so
    // the debug boxes still show which occluders were picked.
    m_World->GetObjects(renderer->GetFrustum(), &WorldContainer::DrawVisibleInstances, this,
                        m_EntitiesCallback, m_EntitiesCallbackData, m_NoOcclusion ? nullptr : m_Volumes,
                        m_NoOcclusion ? 0 : m_VolumeCount, m_NoPVS ? nullptr : ArrayOrNull(m_Visibility));
}

// Fills m_Visibility for one cell. Each failure falls back to marking everything visible, which
// costs drawing time but makes nothing disappear.
void WorldContainer::UnpackVisibility(int cameraCell)
{
    const World::Cell& cell = m_World->GetCell(static_cast<unsigned>(cameraCell));
    const auto size = static_cast<std::uint32_t>(m_Visibility.size());
    // A cell without visibility data sees every cell.
    if (cell.PackedSize == 0 && cell.UnpackedSize == 0)
    {
        std::fill(m_Visibility.begin(), m_Visibility.end(), 0xFF);
        return;
    }
    // Checked before unpacking, because the output array holds exactly size bytes.
    if (cell.UnpackedSize != size)
    {
        Tprintf("ERROR> World cell %d's visibility unpacks to %u bytes, not the %u of its world; every cell "
                "counts as visible\n",
                cameraCell, cell.UnpackedSize, size);
        std::fill(m_Visibility.begin(), m_Visibility.end(), 0xFF);
        return;
    }
    // A failed unpack may have written part of the array, so the fill replaces all of it.
    if (System::blz_depack(cell.PackedVisibility, cell.PackedSize, m_Visibility.data(), size) != size)
    {
        Tprintf("ERROR> World cell %d's visibility does not unpack; every cell counts as visible\n",
                cameraCell);
        std::fill(m_Visibility.begin(), m_Visibility.end(), 0xFF);
    }
}

void WorldContainer::InitVisibleFlags()
{
    // Raised before the early return, so a call made without a world is made good by a later Draw.
    m_VisibleFlagsNeedInit = true;
    if (!m_World)
        return;
    const std::uint8_t* visibility = ArrayOrNull(m_Visibility);
    for (unsigned c = 0; c < m_World->GetCellCount(); ++c)
    {
        if (World::Octree::GetVisibility(visibility, c) == 0)
            continue;
        World::Cell& cell = m_World->GetCell(c);
        // 7 is ShownUnchosen in the instance drawing: shown at once, with the detail level picked
        // at the next draw.
        for (unsigned i = 0; i < cell.InstanceCount; ++i)
            cell.Instances[i].FadeState = 7;
    }
}

void WorldContainer::UpdateVisibleFlags()
{
    if (!m_World)
        return;
    const std::uint8_t* previous = ArrayOrNull(m_PreviousVisibility);
    const std::uint8_t* current = ArrayOrNull(m_Visibility);
    for (unsigned c = 0; c < m_World->GetCellCount(); ++c)
    {
        const unsigned p = World::Octree::GetVisibility(previous, c);
        const unsigned v = World::Octree::GetVisibility(current, c);
        if (p == v)
            continue;
        World::Cell& cell = m_World->GetCell(c);
        for (unsigned i = 0; i < cell.InstanceCount; ++i)
        {
            World::Instance& instance = cell.Instances[i];
            if (RestartsFade(p, v, instance.Flags))
            {
                // 0 is FadeRestart. The start frame has to be set along with it, because
                // AdvanceFade does not set it for that state.
                instance.FadeState = 0;
                instance.FadeStartFrame = m_CurrentFrame;
            }
        }
    }
}

// Sorts the cell's occluders by score, highest first, and builds volumes from the best. With a
// direction of length 1, an occluder of area 50 straight ahead at distance 100 scores 1 * 50 / 100
// = 0.5. One of area 1 at distance 200 scores 0.005 and is dropped.
void WorldContainer::ChooseOccluders(const World::Cell& cell, const Math::Vec3& eye,
                                     const Math::Vec3& direction)
{
    m_CandidateCount = std::min<unsigned>(cell.OccluderCount, World::Octree::MaxCellOccluders);
    for (unsigned k = 0; k < m_CandidateCount; ++k)
    {
        const World::Occluder& occluder = m_World->GetOccluder(cell.Occluders[k]);
        const Math::Vec3 toCentre = occluder.Center - eye;
        const float distance = toCentre.Length();
        float score = 0.0f;
        // With the eye exactly at the centre the division is skipped; the score stays 0, which is
        // below the minimum.
        if (distance > 0.0f)
        {
            // The lower clamp gives 0 to an occluder whose centre lies behind the eye.
            const float facing = std::clamp(toCentre.Dot(direction) / distance, 0.0f, 1.0f);
            score = facing * occluder.Area / distance;
        }
        // Insertion keeps equal scores in list order and needs no storage.
        unsigned place = k;
        for (; place > 0 && m_Candidates[place - 1].Score < score; --place)
            m_Candidates[place] = m_Candidates[place - 1];
        m_Candidates[place] = {&occluder, score};
    }
    const unsigned taken = std::min(m_CandidateCount, MaxOcclusionVolumes);
    // The candidates are sorted, so the first score below the minimum ends the loop. Volume k
    // therefore comes from candidate k, which IsChosen relies on.
    for (unsigned k = 0; k < taken && m_Candidates[k].Score >= MinOccluderScore; ++k)
    {
        World::OcclusionSystem::GetOcclusionVolume(eye, *m_Candidates[k].Occluder, &m_Volumes[m_VolumeCount]);
        ++m_VolumeCount;
    }
}

bool WorldContainer::IsChosen(const World::Occluder* occluder) const
{
    for (unsigned k = 0; k < m_VolumeCount; ++k)
    {
        if (m_Candidates[k].Occluder == occluder)
            return true;
    }
    return false;
}

void WorldContainer::DrawDebugBoxes(const World::Cell& cameraCell) const
{
    if (!m_DrawCamCell && !m_DrawCurrentOccluders)
        return;
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    if (m_DrawCamCell)
        gizmos.DrawBox(cameraCell.Box, CamCellColor, 0.0f);
    if (!m_DrawCurrentOccluders)
        return;
    // Walks the cell's full list, even past MaxCellOccluders; entries beyond that cap were not
    // candidates and get the colour for the others.
    for (unsigned k = 0; k < cameraCell.OccluderCount; ++k)
    {
        const World::Occluder& occluder = m_World->GetOccluder(cameraCell.Occluders[k]);
        gizmos.DrawBox(occluder.Box, IsChosen(&occluder) ? ChosenOccluderColor : OtherOccluderColor, 0.0f);
    }
}

int WorldContainer::DrawDebugCell(World::Cell& cell, unsigned, void*)
{
    // 15 instances give t = 0.5, so the box grows by 0.05 on each side and is half red, half blue.
    // From 30 instances on it is fully red.
    const float t = std::clamp(static_cast<float>(cell.InstanceCount) / 30.0f, 0.0f, 1.0f);
    const Math::Vec3 grow(0.1f * t, 0.1f * t, 0.1f * t);
    Utilities::GizmoDrawer::Inst().DrawBox(Math::AABB(cell.Box.min - grow, cell.Box.max + grow),
                                           Math::Color(t, 0.0f, 1.0f - t, 1.0f), 0.0f);
    return 1;
}

int WorldContainer::DrawAllInCell(World::Cell& cell, unsigned, void* container)
{
    const Math::Vec3& eye = static_cast<WorldContainer*>(container)->m_CameraPosition;
    for (unsigned i = 0; i < cell.InstanceCount; ++i)
        DrawInstance(&cell.Instances[i], eye, true, true);
    return 1;
}

// Bit 0 of testFlags asks for the frustum test and bit k + 1 for volume k. A value of 5 thus tests
// the frustum and volume 1, but not volume 0.
void WorldContainer::DrawVisibleInstances(World::Instance* first, unsigned count, void* container,
                                          const Math::Frustum& frustum, const World::OcclusionVolume* volumes,
                                          unsigned volumeCount, unsigned testFlags, bool detail)
{
    // The plane that rejected the last box is tried first: neighbours tend to fail on the same one.
    static unsigned frustumCache = 0;
    // These start again at plane 0 on each call, while the frustum's cached plane carries over
    // from call to call.
    unsigned volumeCaches[MaxOcclusionVolumes] = {};
    const unsigned testedVolumes = std::min(volumeCount, MaxOcclusionVolumes);
    const Math::Vec3& eye = static_cast<WorldContainer*>(container)->m_CameraPosition;
    for (unsigned i = 0; i < count; ++i)
    {
        World::Instance& instance = first[i];
        bool clip = true;
        if (testFlags & 1)
        {
            const Math::IntersectState state = Math::Intersection::TestAABBAgainstPlanes(
                instance.Box, frustum.GetPlanePointer(0), 4, frustumCache, &frustumCache, ~0u);
            if (state == Math::IS_Outside)
                continue;
            // A box wholly inside the frustum needs no clipping. Where the test was not asked for,
            // clip stays true.
            clip = state != Math::IS_Inside;
        }
        bool hidden = false;
        for (unsigned k = 0; k < testedVolumes && !hidden; ++k)
        {
            // A volume without planes hides nothing.
            if (!(testFlags & (2u << k)) || volumes[k].PlaneCount == 0)
                continue;
            // Hidden means wholly inside a single volume; a box covered partly by one and partly
            // by another is still drawn.
            hidden = Math::Intersection::TestAABBAgainstPlanes(instance.Box, volumes[k].Planes,
                                                               volumes[k].PlaneCount, volumeCaches[k],
                                                               &volumeCaches[k], ~0u) == Math::IS_Inside;
        }
        if (!hidden)
            DrawInstance(&instance, eye, clip, detail);
    }
}

} // namespace Engine
