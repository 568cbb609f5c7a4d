// The world's octree: a hierarchy of cells, each an axis-aligned box lying inside its parent's, holding
// the static instances of the world, the occluders that hide things seen from it and its packed
// visibility of every cell, and the dynamic objects linked into it. The drawing walk (GetObjects) hands
// the instances and objects of the cells in view to its callbacks, dropping a whole subtree when its
// cell is outside the frustum or hidden behind an occluder. The octree does not own the dynamic objects;
// each records its cell in its own IPartitionedObject word.
//
// Rule of use: an object is linked into at most one octree, and is unlinked before it is destroyed.
//
// Serialized form, read by Load (little-endian; a count is unsigned 32-bit unless given otherwise):
//   cell count, occluder count
//   per cell, in index order:
//     box: minimum x, y, z, maximum x, y, z (floats)
//     child count (u16), then that many child cell indices (u32): each above the cell's own index and
//       the child of no other cell; a cell that is no cell's child is a root
//     instance count (u16), then per instance: transform (16 floats, row-major), box (6 floats as
//       above), model number (i32, -1 for none), flags (u32: bit 0 no cross-fade, bit 1 hidden)
//     occluder count (u16), then that many occluder indices (u16), each below the occluder count
//     packed visibility: byte count, unpacked length (u16), then the bytes (System/BriefLZ.h); unpacked,
//       2 bits per cell as Octree::GetVisibility reads them: 0 not seen from this cell, 1 seen at low
//       detail, 2 and 3 seen at high detail. No bytes and length 0: this cell sees every cell.
//   per occluder: box (centre 3 floats, three axes 3 floats each, half extents 3 floats), centre
//     (3 floats), area (float)
#pragma once

#include "Math/AABB.h"
#include "Math/Box.h"
#include "Math/Frustum.h"
#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TVector.h"
#include "World/IPartitionedObject.h"
#include "World/OcclusionVolume.h"

#include <cstdint>

namespace System
{
class IDataStream;
}

namespace World
{

// The objects linked into one cell, by id.
using PartitionedObjects = System::TMap<System::EntityId, IPartitionedObject*>;

// Called by the drawing walk with the objects of a cell in view, the user data given with the callback,
// the view frustum, the occlusion volumes (null when none) and their count, and the test flags: bit 0
// asks for a frustum test of each object, bit (i + 1) for a test against volume i.
using EntitiesCallback = void (*)(const PartitionedObjects& objects, void* userData,
                                  const Math::Frustum& frustum, const OcclusionVolume* volumes,
                                  unsigned volumeCount, unsigned testFlags);

// One static model instance of the world.
struct Instance
{
    enum : std::uint32_t
    {
        // Changes its level of detail at once, and fades in by its own rule.
        FlagNoCrossFade = 1,
        FlagHidden = 2
    };

    Math::Mat4 Transform;
    // The copy that is drawn; its translation row is the instance's position.
    Math::Mat4 DrawTransform;
    Math::AABB Box;
    // The model number of the file (its 32 bits) until the world container puts the mesh resource id
    // there; 0 then means no mesh.
    System::EntityId Mesh = 0;
    std::uint32_t Flags = 0;
    // 0 to 7, and the frame its fade began, kept by the world container's drawing.
    std::uint32_t FadeState = 0;
    std::uint32_t FadeStartFrame = 0;
};

// A box that hides what lies behind it; the area weighs its choice.
struct Occluder
{
    Math::Box Box;
    Math::Vec3 Center;
    float Area = 0.0f;
};

struct Cell
{
    Math::AABB Box;
    PartitionedObjects Objects;
    // Into the octree's own arrays.
    const std::uint32_t* Children = nullptr;
    std::uint16_t ChildCount = 0;
    Instance* Instances = nullptr;
    std::uint16_t InstanceCount = 0;
    const std::uint16_t* Occluders = nullptr;
    std::uint16_t OccluderCount = 0;
    const std::uint8_t* PackedVisibility = nullptr;
    std::uint32_t PackedSize = 0;
    std::uint16_t UnpackedSize = 0;
    // -1 for a root.
    std::int32_t Parent = -1;
};

// Called by Iterate with each cell, its index and the user data; returning 0 ends the iteration.
using IterateCallback = int (*)(Cell& cell, unsigned index, void* userData);

// Called by the drawing walk with the instances of a cell in view: the first and their count, the user
// data, the frustum, the occlusion volumes and their count, the test flags (as for EntitiesCallback)
// and whether the cell is seen at high detail.
using InstancesCallback = void (*)(Instance* first, unsigned count, void* userData,
                                   const Math::Frustum& frustum, const OcclusionVolume* volumes,
                                   unsigned volumeCount, unsigned testFlags, bool detail);

class Octree
{
public:
    // Deeper hierarchies are refused by Load.
    static constexpr unsigned MaxDepth = 32;
    // A cell's occluders from this one on are not used (Load warns).
    static constexpr unsigned MaxCellOccluders = 115;

    // No cells: Load fills it.
    Octree() = default;
    // Cell i gets box i; the cells are empty roots.
    explicit Octree(const System::TVector<Math::AABB>& cellBoxes);
    // Forgets every linked object (their words go back to -1).
    ~Octree();
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    // Reads the serialized form from the stream's position; nothing is read at or past `end`. False,
    // with an ERROR line and no cells, on a count, index or length that does not fit.
    bool Load(System::IDataStream& stream, std::uint64_t end);

    // Links the object into the smallest cell whose box holds the object's whole box, moving it there
    // from the cell it was in. False, with the object in no cell, when no cell holds it or its box is
    // empty.
    bool Link(IPartitionedObject* object);
    // Takes the object out of its cell; nothing when it is in none.
    void UnLink(IPartitionedObject* object);

    // Every cell in index order, until the callback returns 0.
    void Iterate(IterateCallback callback, void* userData);
    // Walks the cells from the roots down. A cell outside the frustum's four side planes, or wholly
    // inside an occlusion volume, is dropped with its subtree; one whose visibility (null: every cell
    // reads 3; else GetVisibilityBytes(GetCellCount()) bytes) is 0 hands nothing over but its children
    // are still walked. The others hand their instances to the instance callback (high detail unless
    // their visibility is 1) and their objects to the entities callback (may be null), with the tests
    // that are still needed. Allocates nothing.
    void GetObjects(const Math::Frustum& frustum, InstancesCallback instances, void* instancesData,
                    EntitiesCallback entities, void* entitiesData, const OcclusionVolume* volumes,
                    unsigned volumeCount, const std::uint8_t* visibility);

    unsigned GetCellCount() const { return static_cast<unsigned>(m_Cells.size()); }
    // index below GetCellCount.
    const Cell& GetCell(unsigned index) const { return m_Cells[index]; }
    Cell& GetCell(unsigned index) { return m_Cells[index]; }
    unsigned GetOccluderCount() const { return static_cast<unsigned>(m_Occluders.size()); }
    // index below GetOccluderCount.
    const Occluder& GetOccluder(unsigned index) const { return m_Occluders[index]; }

    // The bytes of a visibility array for that many cells: 2 bits a cell.
    static unsigned GetVisibilityBytes(unsigned cellCount) { return (cellCount * 2 + 7) / 8; }
    // Cell i's value from bits 2i (low) and 2i + 1 of the array; 3 when there is no array.
    static unsigned GetVisibility(const std::uint8_t* visibility, unsigned cell)
    {
        return visibility ? (visibility[cell / 4] >> (2 * (cell % 4))) & 3u : 3u;
    }

private:
    struct Walk;

    bool Read(System::IDataStream& stream, std::uint64_t end);
    int FindCell(const Math::AABB& box) const;
    void Visit(const Walk& walk, unsigned index, unsigned testFlags);

    System::TVector<Cell> m_Cells;
    System::TVector<std::uint32_t> m_Children;
    System::TVector<Instance> m_Instances;
    System::TVector<std::uint16_t> m_CellOccluders;
    System::TVector<std::uint8_t> m_PackedVisibility;
    System::TVector<Occluder> m_Occluders;
    System::TVector<std::uint32_t> m_Roots;
};

} // namespace World
