// The world's octree: a table of cells, each an axis-aligned box, into which dynamic objects are linked so
// that the drawing walk can hand the objects of the cells in view to their owner. The octree does not own
// the objects; each object records its cell in its own IPartitionedObject word.
//
// Rule of use: an object is linked into at most one octree, and is unlinked before it is destroyed.
#pragma once

#include "Math/AABB.h"
#include "Math/Frustum.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TVector.h"
#include "World/IPartitionedObject.h"
#include "World/OcclusionVolume.h"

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

class Octree
{
public:
    struct Cell
    {
        Math::AABB Box;
        PartitionedObjects Objects;
    };

    // Cell i gets box i; the cells are empty.
    explicit Octree(const System::TVector<Math::AABB>& cellBoxes);
    // Forgets every linked object (their words go back to -1).
    ~Octree();
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    // Links the object into the smallest cell whose box holds the centre of the object's box, moving it
    // there from the cell it was in. False, with the object in no cell, when no cell holds the centre or
    // the object's box is empty.
    bool Link(IPartitionedObject* object);
    // Takes the object out of its cell; nothing when it is in none.
    void UnLink(IPartitionedObject* object);

    unsigned GetCellCount() const { return static_cast<unsigned>(m_Cells.size()); }
    // index below GetCellCount.
    const Cell& GetCell(unsigned index) const { return m_Cells[index]; }

private:
    int FindCell(const Math::Vec3& point) const;

    System::TVector<Cell> m_Cells;
};

} // namespace World
