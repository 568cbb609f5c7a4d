/*
 * Keeps a world's cells as a forest in one flat array, where indices link parents, children and
 * roots. Load fills it from a stream: Read appends the variable-length parts of the cells to
 * shared arrays and sets the cells' pointers into them at the end. Link and UnLink keep two
 * records in step, the cell's object map and the cell index held by the object. GetObjects walks
 * down from the roots through Visit, carrying a mask of the tests still undecided.
 */
#include "World/Octree.h"

#include "Math/Intersection.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <cinttypes>
#include <cstring>

namespace World
{

namespace
{

float Volume(const Math::AABB& box)
{
    const Math::Vec3 size = box.max - box.min;
    return size.x * size.y * size.z;
}

bool Holds(const Math::AABB& cell, const Math::AABB& box)
{
    return !cell.IsEmpty() && cell.Contains(box.min) && cell.Contains(box.max);
}

// Reads fields of the serialized form, never at or past the end.
class Reader
{
public:
    Reader(System::IDataStream& stream, std::uint64_t end) : m_Stream(stream), m_End(end) {}

    // Past the end the answer is 0, as the unsigned difference would wrap to a huge number.
    std::uint64_t Left() const
    {
        const std::uint64_t position = m_Stream.Tell();
        return position < m_End ? m_End - position : 0;
    }
    bool Bytes(void* out, std::uint64_t size) { return Left() >= size && m_Stream.Read(out, size) == size; }
    bool U16(std::uint16_t& value) { return Bytes(&value, sizeof(value)); }
    bool U32(std::uint32_t& value) { return Bytes(&value, sizeof(value)); }
    bool Floats(float* out, unsigned count) { return Bytes(out, sizeof(float) * count); }
    bool Vec3(Math::Vec3& v)
    {
        float f[3];
        if (!Floats(f, 3))
            return false;
        v = Math::Vec3(f[0], f[1], f[2]);
        return true;
    }
    bool Box(Math::AABB& box) { return Vec3(box.min) && Vec3(box.max); }
    bool Mat4(Math::Mat4& m)
    {
        float f[16];
        if (!Floats(f, 16))
            return false;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m(r, c) = f[r * 4 + c];
        return true;
    }

private:
    System::IDataStream& m_Stream;
    std::uint64_t m_End;
};

// The smallest a cell and an occluder can be in the serialized form.
constexpr std::uint64_t MinCellBytes = 6 * 4 + 2 + 2 + 2 + 4 + 2;
constexpr std::uint64_t OccluderBytes = 19 * 4;
constexpr std::uint64_t InstanceBytes = 24 * 4;

} // namespace

// What stays the same throughout one walk. It refers to the caller's arguments, so it must not
// outlive GetObjects.
struct Octree::Walk
{
    const Math::Frustum& Frustum;
    InstancesCallback Instances;
    void* InstancesData;
    EntitiesCallback Entities;
    void* EntitiesData;
    const OcclusionVolume* Volumes;
    unsigned VolumeCount;
    const std::uint8_t* Visibility;
};

Octree::Octree(const System::TVector<Math::AABB>& cellBoxes)
{
    m_Cells.resize(cellBoxes.size());
    for (std::size_t i = 0; i < cellBoxes.size(); ++i)
    {
        m_Cells[i].Box = cellBoxes[i];
        m_Roots.push_back(static_cast<std::uint32_t>(i));
    }
}

// Linked objects are told they are in no cell, so an object must outlive the octree or be unlinked
// before it dies.
Octree::~Octree()
{
    for (Cell& cell : m_Cells)
    {
        for (auto& entry : cell.Objects)
            entry.second->SetOctreeCell(-1);
    }
}

// A failed Read may stop halfway with cells whose pointers are not set, so everything is dropped.
// The empty arrays also let the same octree load again, as Read appends to them.
bool Octree::Load(System::IDataStream& stream, std::uint64_t end)
{
    if (Read(stream, end))
        return true;
    m_Cells.clear();
    m_Children.clear();
    m_Instances.clear();
    m_CellOccluders.clear();
    m_PackedVisibility.clear();
    m_Occluders.clear();
    m_Roots.clear();
    return false;
}

bool Octree::Read(System::IDataStream& stream, std::uint64_t end)
{
    Reader in(stream, end);
    std::uint32_t cellCount = 0, occluderCount = 0;
    if (!in.U32(cellCount) || !in.U32(occluderCount))
    {
        Tprintf("ERROR> World octree is cut before its counts\n");
        return false;
    }
    // The counts are checked before anything is allocated for them. With 100 bytes left, 100 / 36
    // admits two cells; those take 72, and the remaining 28 admit no occluder of 76. The first
    // test also keeps the subtraction in the second from wrapping.
    if (cellCount > in.Left() / MinCellBytes ||
        occluderCount > (in.Left() - cellCount * MinCellBytes) / OccluderBytes)
    {
        Tprintf("ERROR> World octree's %u cells and %u occluders do not fit in its %" PRIu64 " bytes\n",
                cellCount, occluderCount, in.Left());
        return false;
    }
    m_Cells.resize(cellCount);
    // Offsets into the arrays while they grow; turned into pointers once they are whole.
    struct Offsets
    {
        std::size_t children, instances, occluders, visibility;
    };
    System::TVector<Offsets> offsets(cellCount);
    System::TVector<std::uint8_t> depth(cellCount, 0);
    for (std::uint32_t i = 0; i < cellCount; ++i)
    {
        Cell& cell = m_Cells[i];
        offsets[i] = {m_Children.size(), m_Instances.size(), m_CellOccluders.size(),
                      m_PackedVisibility.size()};
        if (!in.Box(cell.Box) || !in.U16(cell.ChildCount) || cell.ChildCount > in.Left() / 4)
        {
            Tprintf("ERROR> World cell %u is cut\n", i);
            return false;
        }
        // Parents have lower indices than their children, so a cell that no earlier one has
        // claimed is a root.
        if (cell.Parent < 0)
            m_Roots.push_back(i);
        for (unsigned c = 0; c < cell.ChildCount; ++c)
        {
            std::uint32_t child = 0;
            in.U32(child);
            // A child must come later than its parent, which rules out cycles, and must have no
            // parent yet, so no cell is reached twice. The depth limit bounds the recursion in
            // Visit: depths run from 0 to MaxDepth - 1.
            if (child <= i || child >= cellCount || m_Cells[child].Parent >= 0 || depth[i] + 1u >= MaxDepth)
            {
                Tprintf("ERROR> World cell %u cannot take cell %u as its child\n", i, child);
                return false;
            }
            m_Cells[child].Parent = static_cast<std::int32_t>(i);
            depth[child] = static_cast<std::uint8_t>(depth[i] + 1);
            m_Children.push_back(child);
        }
        if (!in.U16(cell.InstanceCount) || cell.InstanceCount > in.Left() / InstanceBytes)
        {
            Tprintf("ERROR> World cell %u's instances do not fit in its data\n", i);
            return false;
        }
        for (unsigned k = 0; k < cell.InstanceCount; ++k)
        {
            Instance instance;
            std::uint32_t model = 0;
            in.Mat4(instance.Transform);
            in.Box(instance.Box);
            in.U32(model);
            in.U32(instance.Flags);
            instance.Mesh = model;
            m_Instances.push_back(instance);
        }
        if (!in.U16(cell.OccluderCount) || cell.OccluderCount > in.Left() / 2)
        {
            Tprintf("ERROR> World cell %u's occluders do not fit in its data\n", i);
            return false;
        }
        for (unsigned k = 0; k < cell.OccluderCount; ++k)
        {
            std::uint16_t occluder = 0;
            in.U16(occluder);
            if (occluder >= occluderCount)
            {
                Tprintf("ERROR> World cell %u names occluder %u of %u\n", i, occluder, occluderCount);
                return false;
            }
            m_CellOccluders.push_back(occluder);
        }
        if (cell.OccluderCount > MaxCellOccluders)
            Tprintf("WARNING> World cell %u lists %u occluders; only the first %u are used\n", i,
                    cell.OccluderCount, MaxCellOccluders);
        if (!in.U32(cell.PackedSize) || !in.U16(cell.UnpackedSize) || cell.PackedSize > in.Left())
        {
            Tprintf("ERROR> World cell %u's visibility does not fit in its data\n", i);
            return false;
        }
        m_PackedVisibility.resize(m_PackedVisibility.size() + cell.PackedSize);
        in.Bytes(m_PackedVisibility.data() + offsets[i].visibility, cell.PackedSize);
    }
    m_Occluders.resize(occluderCount);
    for (Occluder& occluder : m_Occluders)
    {
        if (!in.Vec3(occluder.Box.Center) || !in.Vec3(occluder.Box.Axis[0]) ||
            !in.Vec3(occluder.Box.Axis[1]) || !in.Vec3(occluder.Box.Axis[2]) ||
            !in.Vec3(occluder.Box.HalfExtents) || !in.Vec3(occluder.Center) || !in.Floats(&occluder.Area, 1))
        {
            Tprintf("ERROR> World occluders are cut\n");
            return false;
        }
    }
    // From here on the arrays must not grow, or these pointers would dangle. For an empty list the
    // pointer may be that of the next cell's entries or the end; the count decides.
    for (std::uint32_t i = 0; i < cellCount; ++i)
    {
        Cell& cell = m_Cells[i];
        cell.Children = m_Children.data() + offsets[i].children;
        cell.Instances = m_Instances.data() + offsets[i].instances;
        cell.Occluders = m_CellOccluders.data() + offsets[i].occluders;
        cell.PackedVisibility = m_PackedVisibility.data() + offsets[i].visibility;
    }
    return true;
}

// Starts at the smallest root holding the whole box; of equal roots the earlier one wins. On the
// way down the first child that holds the box is taken, without comparing volumes. Returns -1 when
// no root holds it.
int Octree::FindCell(const Math::AABB& box) const
{
    int best = -1;
    for (std::uint32_t root : m_Roots)
    {
        if (Holds(m_Cells[root].Box, box) &&
            (best < 0 || Volume(m_Cells[root].Box) < Volume(m_Cells[best].Box)))
            best = static_cast<int>(root);
    }
    // Children lie inside their parents: go down while a child still holds the box.
    for (bool deeper = best >= 0; deeper;)
    {
        deeper = false;
        const Cell& cell = m_Cells[best];
        for (unsigned c = 0; c < cell.ChildCount; ++c)
        {
            if (Holds(m_Cells[cell.Children[c]].Box, box))
            {
                best = static_cast<int>(cell.Children[c]);
                deeper = true;
                break;
            }
        }
    }
    return best;
}

// Call this again after the object moves. With an empty box or no fitting cell the object still
// leaves its old cell, and the answer is false.
bool Octree::Link(IPartitionedObject* object)
{
    const Math::AABB& box = object->PGetAABB();
    const int cell = box.IsEmpty() ? -1 : FindCell(box);
    // The object's own index is not enough: the map must hold this very object, or it is linked
    // afresh.
    if (cell >= 0 && cell == object->GetOctreeCell())
    {
        auto found = m_Cells[cell].Objects.find(object->PGetId());
        if (found != m_Cells[cell].Objects.end() && found->second == object)
            return true;
    }
    UnLink(object);
    if (cell < 0)
        return false;
    m_Cells[cell].Objects[object->PGetId()] = object;
    object->SetOctreeCell(cell);
    return true;
}

// Looks only in the cell the object names. An index outside the array is left as it is; otherwise
// it becomes -1 even when the map had no entry.
void Octree::UnLink(IPartitionedObject* object)
{
    const int cell = object->GetOctreeCell();
    if (cell < 0 || static_cast<std::size_t>(cell) >= m_Cells.size())
        return;
    PartitionedObjects& objects = m_Cells[cell].Objects;
    auto found = objects.find(object->PGetId());
    // Another object may be stored under the same id, and its entry must stay.
    if (found != objects.end() && found->second == object)
        objects.erase(found);
    object->SetOctreeCell(-1);
}

void Octree::Iterate(IterateCallback callback, void* userData)
{
    for (std::size_t i = 0; i < m_Cells.size(); ++i)
    {
        if (callback(m_Cells[i], static_cast<unsigned>(i), userData) == 0)
            return;
    }
}

void Octree::GetObjects(const Math::Frustum& frustum, InstancesCallback instances, void* instancesData,
                        EntitiesCallback entities, void* entitiesData, const OcclusionVolume* volumes,
                        unsigned volumeCount, const std::uint8_t* visibility)
{
    // Bit 0 is the frustum's; a volume needs one of the 31 others.
    if (!volumes || volumeCount > 31)
        volumeCount = volumes ? 31 : 0;
    const Walk walk{frustum,      instances, instancesData, entities,
                    entitiesData, volumes,   volumeCount,   visibility};
    // Sets one bit per test: with two volumes, (2 << 2) - 1 = 7, bits 0 to 2. With 31 volumes the
    // shift wraps to 0 and the subtraction gives all 32 bits.
    const unsigned testFlags = (2u << volumeCount) - 1;
    for (std::uint32_t root : m_Roots)
        Visit(walk, root, testFlags);
}

// The flags are passed by value, so a bit cleared here spares this cell's subtree the test and
// leaves its siblings' flags alone. That holds because children lie inside their parents.
void Octree::Visit(const Walk& walk, unsigned index, unsigned testFlags)
{
    Cell& cell = m_Cells[index];
    // Only four planes are tested, starting at plane 0.
    if (testFlags & 1)
    {
        const Math::IntersectState state = Math::Intersection::TestAABBAgainstPlanes(
            cell.Box, walk.Frustum.GetPlanePointer(0), 4, 0, nullptr, ~0u);
        if (state == Math::IS_Outside)
            return;
        if (state == Math::IS_Inside)
            testFlags &= ~1u;
    }
    // Volumes work the other way round from the frustum: wholly inside one means hidden, so the
    // subtree is dropped, and wholly outside means this volume no longer matters below. Volume k
    // has bit k + 1.
    for (unsigned k = 0; k < walk.VolumeCount; ++k)
    {
        if (!(testFlags & (2u << k)))
            continue;
        const Math::IntersectState state = walk.Volumes[k].TestWith(cell.Box);
        if (state == Math::IS_Inside)
            return;
        if (state == Math::IS_Outside)
            testFlags &= ~(2u << k);
    }
    // The value covers the cell's own contents only: at 0 they are skipped, yet the children are
    // still visited, each with its own value. At 1 the instances are handed over with the detail
    // argument false.
    const unsigned value = GetVisibility(walk.Visibility, index);
    if (value != 0)
    {
        if (cell.InstanceCount > 0 && walk.Instances)
            walk.Instances(cell.Instances, cell.InstanceCount, walk.InstancesData, walk.Frustum, walk.Volumes,
                           walk.VolumeCount, testFlags, value != 1);
        if (!cell.Objects.empty() && walk.Entities)
            walk.Entities(cell.Objects, walk.EntitiesData, walk.Frustum, walk.Volumes, walk.VolumeCount,
                          testFlags);
    }
    for (unsigned c = 0; c < cell.ChildCount; ++c)
        Visit(walk, cell.Children[c], testFlags);
}

} // namespace World
