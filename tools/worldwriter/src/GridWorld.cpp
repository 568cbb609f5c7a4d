/*
 * Builds a WorldDesc in memory: a full octree over a cube centred on the origin, filled with box
 * models, instances, occluders and visibility. Split makes the cells first, with the root as cell
 * 0, and lists the leaves with their grid positions. From then on the number of cells is fixed,
 * and both the references held into world.cells and the size of the visibility arrays depend on
 * that. Instances are then dealt out over the leaves, and a last pass gives each leaf its
 * occluders and its view of the other cells. Nothing is random, so equal arguments give equal
 * worlds.
 */
#include "WorldWriter/WorldWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace WorldWriter
{

namespace
{

// Copies the value's bytes as they lie in memory, so the byte order is the machine's and T must be
// a plain value such as a float or an integer.
template <typename T> void Append(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

// A vector's three floats (it holds a fourth in memory).
void AppendVec3(std::vector<std::uint8_t>& out, const Math::Vec3& v)
{
    Append(out, v.x);
    Append(out, v.y);
    Append(out, v.z);
}

New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, 0};
}

// A leaf's index in world.cells and its place in the grid of leaves, counted from the cube's
// minimum corner.
struct Leaf
{
    unsigned cell;
    int x, y, z;
};

// Builds cell `index` and its subtree; the leaves are listed in the order they are made.
void Split(WorldDesc& world, unsigned index, unsigned levelsLeft, std::vector<Leaf>& leaves, float leafSize,
           float origin)
{
    if (levelsLeft == 0)
    {
        // Rounding rather than truncating absorbs float error in the halved boxes. With size 64
        // and depth 3 the origin is -32 and a leaf is 8 wide, so a minimum x of -8 gives (-8 + 32)
        // / 8 = 3.
        const Math::Vec3 min = world.cells[index].box.min;
        leaves.push_back({index, int(std::lround((min.x - origin) / leafSize)),
                          int(std::lround((min.y - origin) / leafSize)),
                          int(std::lround((min.z - origin) / leafSize))});
        return;
    }
    // The box is copied because the push_back calls below can reallocate world.cells, which would
    // leave a reference into it dangling.
    const Math::AABB box = world.cells[index].box;
    const Math::Vec3 centre = box.GetCenter();
    for (unsigned octant = 0; octant < 8; ++octant)
    {
        CellDesc child;
        // Bits 0, 1 and 2 of the octant choose the upper half in x, y and z. Octant 5 is the upper
        // half in x and z and the lower half in y.
        child.box.min = Math::Vec3(octant & 1 ? centre.x : box.min.x, octant & 2 ? centre.y : box.min.y,
                                   octant & 4 ? centre.z : box.min.z);
        child.box.max = Math::Vec3(octant & 1 ? box.max.x : centre.x, octant & 2 ? box.max.y : centre.y,
                                   octant & 4 ? box.max.z : centre.z);
        // The size before the push is the index the child is about to get, so this line must come
        // before the next one.
        world.cells[index].children.push_back(static_cast<std::uint32_t>(world.cells.size()));
        world.cells.push_back(child);
    }
    // The children were appended after every cell made so far; their own subtrees follow them.
    const std::vector<std::uint32_t> children = world.cells[index].children;
    // The loop runs over a copied list, since each recursive call adds cells and may move the
    // parent together with its own list.
    for (std::uint32_t child : children)
        Split(world, child, levelsLeft - 1, leaves, leafSize, origin);
}

} // namespace

// Makes a box of 24 vertices and 12 triangles around the origin. Corners are not shared between
// faces, because each face needs its own normal. The sphere's radius is the half diagonal, so it
// reaches the corners exactly.
MeshWriter::LevelDesc BoxLevel(const Math::Vec3& half, std::uint32_t argb)
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 1000.0f;
    level.bounds.Min = Math::Vec4(-half, 1.0f);
    level.bounds.Max = Math::Vec4(half, 1.0f);
    level.bounds.Sphere = Math::Sphere(Math::Vec3(0, 0, 0), half.Length());

    MeshWriter::SubMeshDesc box;
    box.bounds = level.bounds;
    box.name = System::FourCC("BOX0");
    box.vertices.elements = {Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageNormal),
                             Element(24, New3D::VertexUsageColor)};
    // 12 bytes of position, 12 of normal and 4 of colour; this must agree with the element offsets
    // above and with what the corner loop appends.
    box.vertices.stride = 28;
    std::vector<std::uint16_t> indices;
    // Four corners per face, the face along axis a on side s.
    for (int a = 0; a < 3; ++a)
    {
        for (int s = 0; s < 2; ++s)
        {
            // Taking the other two axes in cyclic order keeps the same handedness for each a, so
            // one index pattern serves all three axes.
            const int u = (a + 1) % 3, v = (a + 2) % 3;
            // Read before the corner loop raises vertexCount: the faces start at 0, 4, 8 and so on
            // up to 20.
            const auto base = static_cast<std::uint16_t>(box.vertices.vertexCount);
            for (int corner = 0; corner < 4; ++corner)
            {
                Math::Vec3 position, normal;
                position[a] = s ? half[a] : -half[a];
                position[u] = corner & 1 ? half[u] : -half[u];
                position[v] = corner & 2 ? half[v] : -half[v];
                normal[a] = s ? 1.0f : -1.0f;
                AppendVec3(box.vertices.data, position);
                AppendVec3(box.vertices.data, normal);
                Append(box.vertices.data, argb);
                ++box.vertices.vertexCount;
            }
            // Clockwise seen from outside, the front face of a left-handed view.
            const std::uint16_t quad[2][3] = {{0, 1, 3}, {0, 3, 2}};
            for (const auto& triangle : quad)
            {
                // Faces on the negative side are seen from the opposite direction, so their
                // triangles are listed backwards: 0, 1, 3 becomes 3, 1, 0.
                for (int k = 0; k < 3; ++k)
                    indices.push_back(static_cast<std::uint16_t>(base + triangle[s ? k : 2 - k]));
            }
        }
    }
    MeshWriter::BatchDesc batch;
    batch.primitiveCount = static_cast<std::uint32_t>(indices.size() / 3);
    batch.indexCount = static_cast<std::uint32_t>(indices.size());
    // The batch holds raw bytes, two per 16-bit index, so 36 indices take 72 bytes.
    batch.indices.resize(indices.size() * 2);
    std::memcpy(batch.indices.data(), indices.data(), batch.indices.size());
    box.batches.push_back(batch);
    level.subMeshes.push_back(box);
    return level;
}

WorldDesc MakeGridWorld(unsigned depth, float size, unsigned instanceCount, unsigned modelCount,
                        unsigned occludersPerLeaf)
{
    WorldDesc world;
    for (unsigned m = 0; m < modelCount; ++m)
    {
        // Half sizes run from 0.2 to 0.55 and repeat after eight models. The instance boxes below
        // repeat this formula, so change both together.
        const float half = 0.2f + 0.05f * static_cast<float>(m % 8);
        world.models.push_back(
            {"box" + std::to_string(m), {BoxLevel({half, half, half}, 0xFF808080u + m)}, {}});
    }
    const float origin = -size / 2;
    world.cells.push_back(
        {Math::AABB({origin, origin, origin}, {-origin, -origin, -origin}), {}, {}, {}, {}});
    const float leafSize = size / static_cast<float>(1u << depth);
    std::vector<Leaf> leaves;
    Split(world, 0, depth, leaves, leafSize, origin);

    for (unsigned i = 0; i < instanceCount && !leaves.empty(); ++i)
    {
        CellDesc& cell = world.cells[leaves[i % leaves.size()].cell];
        const float step = leafSize / 4;
        // The leaf's instances so far pick a place in a 4 x 4 x 4 lattice, x running fastest. Slot
        // 21 gives 1, 1, 1, which in a leaf 8 wide is 3 units from the minimum corner on each
        // axis. From slot 64 on the places repeat.
        const unsigned slot = static_cast<unsigned>(cell.instances.size());
        InstanceDesc instance;
        const Math::Vec3 position =
            cell.box.min + Math::Vec3(step * (0.5f + float(slot % 4)), step * (0.5f + float(slot / 4 % 4)),
                                      step * (0.5f + float(slot / 16 % 4)));
        instance.transform.SetPosition(position);
        // Without models the instance gets -1, which also avoids a remainder by zero.
        instance.model = modelCount ? static_cast<std::int32_t>(i % modelCount) : -1;
        const float half = modelCount ? 0.2f + 0.05f * static_cast<float>(instance.model % 8) : 0.2f;
        instance.box =
            Math::AABB(position - Math::Vec3(half, half, half), position + Math::Vec3(half, half, half));
        cell.instances.push_back(instance);
    }

    // Two bits a cell, rounded up to whole bytes. Depth 3 makes 1 + 8 + 64 + 512 = 585 cells,
    // hence 147 bytes.
    const unsigned bytes = static_cast<unsigned>((world.cells.size() * 2 + 7) / 8);
    for (const Leaf& leaf : leaves)
    {
        CellDesc& cell = world.cells[leaf.cell];
        for (unsigned k = 0; k < occludersPerLeaf; ++k)
        {
            OccluderDesc occluder;
            // Spreads the occluders evenly along the leaf's diagonal: two of them sit at 0.25 and
            // 0.75.
            const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(occludersPerLeaf);
            occluder.box.Center = cell.box.min + (cell.box.max - cell.box.min) * t;
            occluder.box.HalfExtents = Math::Vec3(leafSize / 8, leafSize / 8, 0.01f);
            occluder.center = occluder.box.Center;
            // The area of the square face, whose side is twice the half extent: in a leaf 8 wide
            // the side is 2 and the area 4.
            occluder.area = leafSize * leafSize / 16;
            cell.occluders.push_back(static_cast<std::uint16_t>(world.occluders.size()));
            world.occluders.push_back(occluder);
        }
        cell.visibility.assign(bytes, 0);
        for (unsigned c = 0; c < world.cells.size(); ++c)
        {
            // Inner cells get the value 2 from each leaf, whatever the distance. Their own
            // visibility arrays stay empty, as only leaves are assigned one.
            if (!world.cells[c].children.empty())
                SetVisibility(cell.visibility, c, 2);
        }
        for (const Leaf& other : leaves)
        {
            // The distance in leaves along the furthest axis. Up to 2 gives the value 2, 3 and 4
            // give 1, and anything beyond keeps 0. Leaves (1, 1, 1) and (4, 2, 1) are 3 apart, so
            // each gets 1 for the other. A leaf is 0 from itself and gets 2.
            const int reach = std::max(
                {std::abs(other.x - leaf.x), std::abs(other.y - leaf.y), std::abs(other.z - leaf.z)});
            if (reach <= 4)
                SetVisibility(cell.visibility, other.cell, reach <= 2 ? 2 : 1);
        }
    }
    return world;
}

} // namespace WorldWriter
