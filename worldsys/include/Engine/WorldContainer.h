// The holder of the one loaded world: the static scenery's octree with its model table and visibility,
// the switches that steer its drawing, and the entry through which the entities library links its dynamic
// objects into the octree and is called back with those in view. With no world loaded, linking does
// nothing and answers false, and drawing draws nothing, so the entities library draws by its own walk.
//
// The world file: a sequence of chunks (16-byte headers: tag, length from the header's first byte to
// the next chunk's, two unread words), read until "END." or until no whole header is left. "MODL" holds
// the model table: a count, then per model any sub-chunks before a "LODS" header, the LOD count, the
// name (signed 16-bit length, at most 1023 bytes of text) and the LOD meshes, each starting at the next
// multiple of 16 from the file's start. "WRLD" holds the octree in World::Octree's serialized form, its
// model numbers indices into the table read before it. Other chunks are skipped.
//
// Rule of use: one container per process, made by CreateInst and owned by the managers registry.
#pragma once

#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "World/IPartitionedObject.h"
#include "World/Octree.h"

#include <cstdint>

namespace New3D
{
class DX8DisplayManager;
class DX8SubMesh;
class LodContainer;
class Mesh;
} // namespace New3D

namespace System
{
class RefCountedMemoryStream;
}

namespace Engine
{

class WorldContainer : public System::IManager, public System::Singleton<WorldContainer>
{
public:
    // One model of the world file: its name, its levels of detail and the mesh manager's id for them.
    struct Model
    {
        System::TString Name;
        New3D::LodContainer* Lods = nullptr;
        System::EntityId MeshResourceId = 0;
    };

    static constexpr System::EntityId ManagerId = 0x05FF1A74;

    // Makes the container and registers it with the managers registry on the first call.
    static WorldContainer& CreateInst() { return CreateInstance(); }
    // The container; CreateInst must have run.
    static WorldContainer& Inst() { return ExistingInstance(); }

    ~WorldContainer() override;
    // Counts one more frame (GetCurrentFrame).
    void Update(float dt) override;
    // Drops the loaded world: models (deleting their mesh resources), visibility, octree and file.
    // Switches, callback and the last camera cell stay.
    void Clear() override;
    const char* GetName() const override { return "WorldContainer"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // The frames counted by Update over the program's life.
    static std::uint32_t GetCurrentFrame() { return m_CurrentFrame; }

    // The loaded octree, null when no world is loaded.
    World::Octree* GetWorld() const { return m_World; }
    bool IsEmpty() const { return m_World == nullptr; }
    const System::TVector<Model>& GetModels() const { return m_Models; }

    // Loads the world file of the name: cut at its last ".", then at its last "_" when only digits,
    // "+", "-" and "." follow it, then given the extension ".wrldx8". False, with nothing cleared, when
    // the file cannot be opened; true otherwise, also for a damaged file (WasReadWhole tells).
    bool LoadFrom(const System::TString& name);
    // Clears the world, then loads one from the stream's position, keeping a reference to the stream
    // while the world is loaded. Damage ends the walk with an ERROR line; what was read stays.
    void LoadFrom(System::RefCountedMemoryStream* stream);
    // The path LoadFrom(name) opens.
    static System::TString GetWorldPath(const System::TString& name);
    // False when the last load stopped on damage or at the data's end before "END.".
    bool WasReadWhole() const { return m_ReadWhole; }

    // With a world loaded, links the object into the octree (or re-links it where it is) and answers
    // whether it is linked; without one, does nothing and answers false. The object is not owned.
    bool Link(World::IPartitionedObject* object);
    // With a world loaded, takes the object out of the octree; without one, nothing.
    void UnLink(World::IPartitionedObject* object);

    // The function the next Draw calls with the linked objects in view, and the data handed back to it.
    void SetEntitiesCallback(World::EntitiesCallback callback, void* userData);
    World::EntitiesCallback GetEntitiesCallback() const { return m_EntitiesCallback; }
    void* GetEntitiesCallbackData() const { return m_EntitiesCallbackData; }

    // Draws the world seen from the camera's octree cell; nothing when no world is loaded or DrawWorld is
    // off. The second argument is not used.
    void Draw(int cameraCell, unsigned flags);
    int GetLastCameraCell() const { return m_LastCameraCell; }

    // Marks the visible flags for initialisation and shows every instance of the cells now visible
    // (fade state 7).
    void InitVisibleFlags();
    // Restarts the fade of the instances of the cells whose visibility rose since the last camera-cell
    // change.
    void UpdateVisibleFlags();
    // The current and previous 2-bit visibility of every cell; empty without a world.
    const System::TVector<std::uint8_t>& GetVisibility() const { return m_Visibility; }
    const System::TVector<std::uint8_t>& GetPreviousVisibility() const { return m_PreviousVisibility; }
    // The occlusion volumes the last Draw built, and which occluders they came from (index below
    // GetOcclusionVolumeCount).
    unsigned GetOcclusionVolumeCount() const { return m_VolumeCount; }
    const World::OcclusionVolume* GetOcclusionVolumes() const { return m_Volumes; }
    const World::Occluder* GetChosenOccluder(unsigned index) const { return m_Candidates[index].Occluder; }
    // Camera-cell changes handled by InitVisibleFlags in the process's life (at most 2).
    static unsigned GetCellChangeCount() { return m_CellChangeCount; }

    // Queues the instance's look for its fade state into the main display list, advancing the state.
    // Nothing for an instance without mesh, a hidden one, or a mesh the mesh manager no longer has.
    static void DrawInstance(World::Instance* instance, const Math::Vec3& cameraPosition, bool clip,
                             bool detail);
    // Queues every sub-mesh of the mesh at the instance's draw transform, without alpha of its own.
    static void AddSubMeshesToDisplayList(New3D::DX8DisplayManager& displayManager,
                                          const World::Instance* instance, New3D::Mesh* mesh,
                                          const Math::Vec3& cameraPosition, bool clip, bool detail);
    // The sub-mesh's box carried through the transform, in one box that the next call overwrites.
    static const Math::AABB* GetSubMeshAABB(const New3D::DX8SubMesh* subMesh, const Math::Mat4& transform);

    // Draw every instance of every cell, with no frustum, visibility or occlusion test.
    bool GetNoCull() const { return m_NoCull; }
    void SetNoCull(bool value) { m_NoCull = value; }
    bool GetNoOcclusion() const { return m_NoOcclusion; }
    void SetNoOcclusion(bool value) { m_NoOcclusion = value; }
    // Do not use the camera cell's visibility.
    bool GetNoPVS() const { return m_NoPVS; }
    void SetNoPVS(bool value) { m_NoPVS = value; }
    bool GetDrawWorld() const { return m_DrawWorld; }
    void SetDrawWorld(bool value) { m_DrawWorld = value; }
    // Draw every cell's box, coloured by its instance count.
    bool GetDrawWorldDebug() const { return m_DrawWorldDebug; }
    void SetDrawWorldDebug(bool value) { m_DrawWorldDebug = value; }
    bool GetDrawCamCell() const { return m_DrawCamCell; }
    void SetDrawCamCell(bool value) { m_DrawCamCell = value; }
    // Kept and reported only.
    bool GetDrawCell() const { return m_DrawCell; }
    void SetDrawCell(bool value) { m_DrawCell = value; }
    bool GetDrawCurrentOccluders() const { return m_DrawCurrentOccluders; }
    void SetDrawCurrentOccluders(bool value) { m_DrawCurrentOccluders = value; }

    static constexpr unsigned MaxOcclusionVolumes = 6;

private:
    struct Candidate
    {
        const World::Occluder* Occluder;
        float Score;
    };

    friend class System::Singleton<WorldContainer>;
    WorldContainer() = default;

    void ReadModels(System::RefCountedMemoryStream& stream, std::uint64_t end);
    bool ReadModel(System::RefCountedMemoryStream& stream, std::uint64_t end, Model& model);
    void ReadWorld(System::RefCountedMemoryStream& stream, std::uint64_t end);
    void UnpackVisibility(int cameraCell);
    void ChooseOccluders(const World::Cell& cell, const Math::Vec3& eye, const Math::Vec3& direction);
    void DrawDebugBoxes(const World::Cell& cameraCell) const;
    bool IsChosen(const World::Occluder* occluder) const;

    static int DrawDebugCell(World::Cell& cell, unsigned index, void* container);
    static int DrawAllInCell(World::Cell& cell, unsigned index, void* container);
    static void DrawVisibleInstances(World::Instance* first, unsigned count, void* container,
                                     const Math::Frustum& frustum, const World::OcclusionVolume* volumes,
                                     unsigned volumeCount, unsigned testFlags, bool detail);

    static std::uint32_t m_CurrentFrame;
    static unsigned m_CellChangeCount;

    World::Octree* m_World = nullptr;
    System::TVector<Model> m_Models;
    bool m_NoCull = false;
    bool m_NoOcclusion = false;
    bool m_NoPVS = false;
    bool m_DrawWorld = true;
    bool m_DrawWorldDebug = false;
    bool m_DrawCamCell = false;
    bool m_DrawCell = false;
    bool m_DrawCurrentOccluders = false;
    World::EntitiesCallback m_EntitiesCallback = nullptr;
    void* m_EntitiesCallbackData = nullptr;
    int m_LastCameraCell = -1;
    System::RefCountedMemoryStream* m_Stream = nullptr;
    // 2 bits per cell; empty when absent (every cell then reads as visible).
    System::TVector<std::uint8_t> m_Visibility;
    System::TVector<std::uint8_t> m_PreviousVisibility;
    bool m_VisibleFlagsNeedInit = true;
    bool m_ReadWhole = true;
    // This draw's camera position, read by the instance callbacks.
    Math::Vec3 m_CameraPosition;
    Candidate m_Candidates[World::Octree::MaxCellOccluders] = {};
    unsigned m_CandidateCount = 0;
    World::OcclusionVolume m_Volumes[MaxOcclusionVolumes];
    unsigned m_VolumeCount = 0;
};

} // namespace Engine
