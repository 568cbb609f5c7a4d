// What the world container's tests and benchmark share: the renderer on the recording device with the
// mesh and display managers, an unlit default material and the world container, a camera to place, worlds
// loaded from written bytes, and small worlds of box models.
#pragma once

#include "Engine/WorldContainer.h"
#include "WorldWriter/WorldWriter.h"
#include "support/MeshRig.h"

#include <cstdint>
#include <vector>

namespace WorldTest
{

class WorldRig
{
public:
    WorldRig();
    WorldRig(const WorldRig&) = delete;
    WorldRig& operator=(const WorldRig&) = delete;

    bool Ok() const { return m_Meshes.Ok(); }
    RenderTest::MeshRig& Meshes() { return m_Meshes; }
    Engine::WorldContainer& World() { return *m_World; }

    // Loads the bytes through a stream over a block aligned as a read file's.
    void Load(const std::vector<std::uint8_t>& bytes);
    // The camera at `eye` looking along `direction` (not straight up or down), 60 degrees wide, from
    // near 0.1 to far 1000; the frustum is rebuilt.
    void PlaceCamera(const Math::Vec3& eye, const Math::Vec3& direction);
    // What the main list holds in layer 2 (where world instances go).
    unsigned QueuedCount() const;
    // Empties the display lists and the gizmos.
    void ClearFrame();
    // Spends the two camera-cell changes of the process that are handled by InitVisibleFlags, moving
    // between cells a and b, and leaves the last camera cell at b.
    void SpendInitialisingChanges(int a, int b);

private:
    RenderTest::MeshRig m_Meshes;
    Engine::WorldContainer* m_World;
};

// An instance of the model at the position with a box of half size `half`.
WorldWriter::InstanceDesc InstanceAt(const Math::Vec3& position, std::int32_t model, float half = 0.5f,
                                     std::uint32_t flags = 0);
// A root cell 0 holding `leaves` leaf cells in a row along x, each 10 wide from x = 10 i, from -5 to 5 in
// y and from 0 to 100 in z; model 0 is a two-level box (LOD 0 half size 0.5, LOD 1 0.4), model 1 a
// one-level box.
WorldWriter::WorldDesc RowWorld(unsigned leaves);
// The visibility array of `cells` cells with the values given per cell.
std::vector<std::uint8_t> Visibility(const std::vector<unsigned>& values);

} // namespace WorldTest
