// What the octree knows of a dynamic object it keeps: its world transform, its world box, its id and class.
// The object owns itself; the octree only points to it, so an object unlinks itself before it goes.
#pragma once

#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "System/ClassId.h"
#include "System/EntityId.h"

#include <cstdint>

namespace World
{

class IPartitionedObject
{
public:
    virtual ~IPartitionedObject() = default;

    virtual const Math::Mat4& PGetConcatTransform() const = 0;
    // The world-space box of the object (and of what hangs below it).
    virtual const Math::AABB& PGetAABB() const = 0;
    virtual System::EntityId PGetId() const = 0;
    virtual System::ClassId PGetClassId() const = 0;

    // The octree's word: the index of the cell the object is linked into, -1 when it is in none. The
    // octree trusts it only as far as its own cells agree.
    std::int32_t GetOctreeCell() const { return m_OctreeCell; }
    void SetOctreeCell(std::int32_t cell) { m_OctreeCell = cell; }

private:
    std::int32_t m_OctreeCell = -1;
};

} // namespace World
