// The holder of the one loaded world: the static scenery's octree with its model table and visibility,
// the switches that steer its drawing, and the entry through which the entities library links its dynamic
// objects into the octree and is called back with those in view. With no world loaded, linking does
// nothing and answers false, and drawing draws nothing, so the entities library draws by its own walk.
//
// Rule of use: one container per process, made by CreateInst and owned by the managers registry.
#pragma once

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
class LodContainer;
}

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

private:
    friend class System::Singleton<WorldContainer>;
    WorldContainer() = default;

    static std::uint32_t m_CurrentFrame;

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
};

} // namespace Engine
