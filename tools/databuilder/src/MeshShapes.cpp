/*
 * Builds boxes, wheels, spheres and ground tiles as lists of vertices and triangles, and packs
 * such parts into the mesh levels that MeshWriter stores. The shapes all go through AddQuad or
 * AddTriangle, which append to a part and number the new vertices from its current end. RigidLevel
 * gives each part a sub-mesh and a material of its own, while SkinnedLevel merges the parts into
 * one sub-mesh whose vertices each follow a single joint. Both take their bounds from the same
 * vertex positions.
 */
#include "DataBuilder/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace DataBuilder
{

namespace
{

// Position, normal, texture coordinates.
constexpr std::uint16_t RigidStride = 32;
constexpr float ShapePi = 3.14159265f;

New3D::VertexElement RigidElement(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 0, 0, usage, 0};
}

// Copies the floats' bytes as they lie in memory, so the data has the byte order of the machine
// that runs this.
void AppendFloats(std::vector<std::uint8_t>& out, std::initializer_list<float> values)
{
    for (float value : values)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
}

// Works on pointers so that the vertices of several parts can be measured together without copying
// them.
New3D::BoundingInfo BoundsOfVertices(const std::vector<const MeshVertex*>& vertices)
{
    // Starting from an inside-out box lets the first vertex set both corners.
    const float big = std::numeric_limits<float>::max();
    Math::Vec3 low(big, big, big);
    Math::Vec3 high(-big, -big, -big);
    for (const MeshVertex* vertex : vertices)
    {
        const Math::Vec3& p = vertex->position;
        low = Math::Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Math::Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // Without vertices the box would stay inside out; it becomes a point at the origin, with zero
    // radii.
    if (vertices.empty())
        low = high = Math::Vec3(0.0f, 0.0f, 0.0f);
    // The sphere and the cylinder are centred on the box, so a second pass is needed once the box
    // is known. They enclose every vertex but need not be the smallest that do.
    const Math::Vec3 center = (low + high) * 0.5f;
    float sphere = 0.0f;
    float cylinder = 0.0f;
    for (const MeshVertex* vertex : vertices)
    {
        const Math::Vec3 offset = vertex->position - center;
        sphere = std::max(sphere, offset.Length());
        // Leaves y out: the cylinder stands upright, and its height comes from the box.
        cylinder = std::max(cylinder, std::sqrt(offset.x * offset.x + offset.z * offset.z));
    }
    New3D::BoundingInfo bounds{};
    bounds.Min = Math::Vec4(low.x, low.y, low.z, 1.0f);
    bounds.Max = Math::Vec4(high.x, high.y, high.z, 1.0f);
    bounds.Sphere = Math::Sphere(center, sphere);
    bounds.Cylinder = Math::CylinderXZ{center.x, center.z, cylinder, low.y, high.y};
    return bounds;
}

// The pointers lead into part.vertices, so they hold only while the part lives and gains no
// vertices.
std::vector<const MeshVertex*> VerticesOf(const MeshPart& part)
{
    std::vector<const MeshVertex*> vertices;
    for (const MeshVertex& vertex : part.vertices)
        vertices.push_back(&vertex);
    return vertices;
}

// Packs one part as a sub-mesh with a single batch. number serves both as its name and as its
// material's index, so the caller must append the material at that same position.
MeshWriter::SubMeshDesc SubMeshOf(const MeshPart& part, std::uint32_t number)
{
    MeshWriter::SubMeshDesc subMesh;
    subMesh.bounds = BoundsOfVertices(VerticesOf(part));
    // Sub-meshes are named by number, "SM00" on.
    const char name[5] = {'S', 'M', char('0' + number / 10 % 10), char('0' + number % 10), 0};
    // Number 7 gives "SM07" and 12 gives "SM12". Only two digits are kept, so names are distinct
    // for numbers below 100.
    subMesh.name = System::FourCC(name);
    subMesh.materialNumber = number;
    // Offsets follow from the sizes before them: 12 bytes of position, 12 of normal and 8 of
    // texture coordinates fill the stride of 32. The floats appended below must keep this order.
    subMesh.vertices.elements = {RigidElement(0, New3D::VertexUsagePosition),
                                 RigidElement(12, New3D::VertexUsageNormal),
                                 RigidElement(24, New3D::VertexUsageTexCoord)};
    subMesh.vertices.stride = RigidStride;
    subMesh.vertices.vertexCount = static_cast<std::uint32_t>(part.vertices.size());
    for (const MeshVertex& v : part.vertices)
        AppendFloats(subMesh.vertices.data, {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                             v.normal.z, v.u, v.v});
    MeshWriter::BatchDesc batch;
    batch.primitiveCount = static_cast<std::uint32_t>(part.indices.size() / 3);
    batch.indexCount = static_cast<std::uint32_t>(part.indices.size());
    // Low byte first: index 258 is stored as 2, 1.
    for (std::uint16_t index : part.indices)
        batch.indices.insert(batch.indices.end(), {std::uint8_t(index & 0xFF), std::uint8_t(index >> 8)});
    subMesh.batches.push_back(batch);
    return subMesh;
}

// Ring 0 is the north pole and ring number rings the south pole; with 4 rings, ring 1 lies at
// latitude 45 degrees. segment may equal segments: that is the same place as segment 0 but with u
// = 1, which lets the texture close its seam. The radius must not be 0, as the normal is the
// position divided by it.
MeshVertex SphereVertex(float radius, unsigned ring, unsigned rings, unsigned segment, unsigned segments)
{
    const float u = float(segment) / float(segments);
    const float v = float(ring) / float(rings);
    const float longitude = 2.0f * ShapePi * u;
    const float latitude = ShapePi * (0.5f - v);
    const Math::Vec3 position = SpherePoint(radius, longitude, latitude);
    return MeshVertex{position, position / radius, u, v};
}

// The triangle, turned to wind counter-clockwise seen from outside the sphere.
void AddOutwardTriangle(MeshPart& part, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
{
    // The sphere is centred on the origin, so the sum of the corners points outwards. A negative
    // dot product means the triangle faces inwards, and swapping b and c turns it round.
    const Math::Vec3 outward = (a.position + b.position + c.position);
    if ((b.position - a.position).Cross(c.position - a.position).Dot(outward) >= 0.0f)
        part.AddTriangle(a, b, c);
    else
        part.AddTriangle(a, c, b);
}

} // namespace

// Longitude 0 on the equator is (0, 0, -radius), a quarter turn further is (-radius, 0, 0), and
// latitude a quarter turn up is (0, radius, 0) at any longitude.
Math::Vec3 SpherePoint(float radius, float longitude, float latitude)
{
    return Math::Vec3(-radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude),
                      -radius * std::cos(latitude) * std::cos(longitude));
}

// right and up are half extents, so the corners lie at center ± right ± up. The quad is cut along
// right into columns that share their edge vertices, which makes 2 * (columns + 1) vertices and 2
// * columns triangles. v is 0 along the top edge and vScale along the bottom one.
void MeshPart::AddQuad(const Math::Vec3& center, const Math::Vec3& right, const Math::Vec3& up,
                       const Math::Vec3& normal, float uScale, float vScale, unsigned columns)
{
    // Zero columns would divide by zero below and leave no surface.
    columns = std::max(1u, columns);
    // Bottom left, top left, top right turn about up × right.
    const bool facing = up.Cross(right).Dot(normal) >= 0.0f;
    // Indices count from the start of the part, so a quad added later must be offset by the
    // vertices already there. They are 16 bits wide, which limits a part to 65536 vertices.
    const std::uint16_t first = static_cast<std::uint16_t>(vertices.size());
    for (unsigned column = 0; column <= columns; ++column)
    {
        const float along = float(column) / float(columns);
        // along runs from 0 to 1, so this goes from center - right to center + right.
        const Math::Vec3 at = center + right * (2.0f * along - 1.0f);
        vertices.push_back(MeshVertex{at - up, normal, uScale * along, vScale});
        vertices.push_back(MeshVertex{at + up, normal, uScale * along, 0.0f});
    }
    for (unsigned column = 0; column < columns; ++column)
    {
        // Each step along the quad pushed two vertices, bottom then top. In a fresh part, column 1
        // uses 2 and 3 on its left and 4 and 5 on its right.
        const std::uint16_t bottomLeft = static_cast<std::uint16_t>(first + 2 * column);
        const std::uint16_t topLeft = static_cast<std::uint16_t>(bottomLeft + 1);
        const std::uint16_t bottomRight = static_cast<std::uint16_t>(bottomLeft + 2);
        const std::uint16_t topRight = static_cast<std::uint16_t>(bottomLeft + 3);
        // Both orders cover the same two triangles, wound in opposite directions, so the front
        // always looks along normal. With right on +x and up on +y, up × right is -z: a normal of
        // +z takes the second order.
        if (facing)
            indices.insert(indices.end(), {bottomLeft, topLeft, topRight, bottomLeft, topRight, bottomRight});
        else
            indices.insert(indices.end(), {bottomLeft, topRight, topLeft, bottomLeft, bottomRight, topRight});
    }
}

// Adds three new vertices even where a neighbour has the same corner, so adjoining triangles can
// keep different normals and texture coordinates.
void MeshPart::AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
{
    const std::uint16_t first = static_cast<std::uint16_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {first, std::uint16_t(first + 1), std::uint16_t(first + 2)});
}

// Each side has its own vertices, which keeps the edges hard. right and up are chosen so that up ×
// right points along the side's normal, given that min lies below max on every axis.
MeshPart BoxPart(const System::TString& material, const Math::Vec3& min, const Math::Vec3& max)
{
    MeshPart part;
    part.material = material;
    const Math::Vec3 c = (min + max) * 0.5f;
    const Math::Vec3 h = (max - min) * 0.5f;
    const Math::Vec3 x(h.x, 0, 0);
    const Math::Vec3 y(0, h.y, 0);
    const Math::Vec3 z(0, 0, h.z);
    part.AddQuad(c - z, x, y, Math::Vec3(0, 0, -1));
    part.AddQuad(c + z, -x, y, Math::Vec3(0, 0, 1));
    part.AddQuad(c + x, z, y, Math::Vec3(1, 0, 0));
    part.AddQuad(c - x, -z, y, Math::Vec3(-1, 0, 0));
    part.AddQuad(c + y, x, z, Math::Vec3(0, 1, 0));
    part.AddQuad(c - y, x, -z, Math::Vec3(0, -1, 0));
    return part;
}

// The axis is z and the depth runs from -halfDepth to halfDepth. Each segment adds four triangles:
// one on each face and two on the rim, so 20 segments make 80 triangles and 240 vertices. Use at
// least three segments; with two, the middle of the chord falls on the axis and has no direction
// to normalise.
MeshPart WheelPart(const System::TString& material, float radius, float halfDepth, unsigned segments)
{
    MeshPart part;
    part.material = material;
    const Math::Vec3 back(0, 0, -1);
    const Math::Vec3 front(0, 0, 1);
    const auto rimPoint = [&](unsigned i, float z)
    {
        // Clockwise seen from +z: the angle falls.
        const float angle = -2.0f * ShapePi * float(i) / float(segments);
        return Math::Vec3(radius * std::cos(angle), radius * std::sin(angle), z);
    };
    const auto faceVertex = [&](const Math::Vec3& p, const Math::Vec3& normal) {
        // Lays the texture flat over the disc: the point (radius, 0) gets (1, 0.5) and the top
        // gets v = 0.
        return MeshVertex{p, normal, 0.5f + 0.5f * p.x / radius, 0.5f - 0.5f * p.y / radius};
    };
    for (unsigned i = 0; i < segments; ++i)
    {
        const Math::Vec3 a = rimPoint(i, -halfDepth);
        const Math::Vec3 b = rimPoint(i + 1, -halfDepth);
        part.AddTriangle(faceVertex(Math::Vec3(0, 0, -halfDepth), back), faceVertex(a, back),
                         faceVertex(b, back));
        const Math::Vec3 c = rimPoint(i, halfDepth);
        const Math::Vec3 d = rimPoint(i + 1, halfDepth);
        // d comes before c here, unlike a and b on the back, since this face is seen from the
        // opposite side.
        part.AddTriangle(faceVertex(Math::Vec3(0, 0, halfDepth), front), faceVertex(d, front),
                         faceVertex(c, front));
        // The normal goes through the middle of the chord and is shared by both rim triangles, so
        // the segments are shaded flat.
        const Math::Vec3 middle = (a + b) * 0.5f;
        const Math::Vec3 out =
            Math::Vec3(middle.x, middle.y, 0.0f) / Math::Vec3(middle.x, middle.y, 0.0f).Length();
        // Seen from outside the rim: a and b on the back edge, c and d in front of them.
        part.AddTriangle(MeshVertex{a, out, 0, 1}, MeshVertex{c, out, 0, 0}, MeshVertex{d, out, 1, 0});
        part.AddTriangle(MeshVertex{a, out, 0, 1}, MeshVertex{d, out, 1, 0}, MeshVertex{b, out, 1, 1});
    }
    return part;
}

// Needs two rings or more, as a single one would yield no triangles. In the first ring the two
// upper corners meet at the pole, in the last the two lower ones, so one triangle of each quad is
// left out there: 4 rings of 8 segments give 2 * 8 * 3 = 48 triangles.
MeshPart SpherePart(const System::TString& material, float radius, unsigned rings, unsigned segments)
{
    MeshPart part;
    part.material = material;
    for (unsigned ring = 0; ring < rings; ++ring)
    {
        for (unsigned segment = 0; segment < segments; ++segment)
        {
            const MeshVertex topLeft = SphereVertex(radius, ring, rings, segment, segments);
            const MeshVertex topRight = SphereVertex(radius, ring, rings, segment + 1, segments);
            const MeshVertex bottomLeft = SphereVertex(radius, ring + 1, rings, segment, segments);
            const MeshVertex bottomRight = SphereVertex(radius, ring + 1, rings, segment + 1, segments);
            // The poles' bands hold one real triangle a quad.
            if (ring > 0)
                AddOutwardTriangle(part, topLeft, topRight, bottomRight);
            if (ring + 1 < rings)
                AddOutwardTriangle(part, topLeft, bottomRight, bottomLeft);
        }
    }
    return part;
}

// The tile starts at x = 0 and extends to length, centred on the other two axes. It has a front, a
// top and a bottom but no back or ends. columns divides it along its length only.
MeshPart GroundTilePart(const System::TString& material, float length, float halfThickness, float halfDepth,
                        unsigned columns, float textureLength)
{
    MeshPart part;
    part.material = material;
    // A tile 32 long with a texture length of 16 shows the texture twice along x; textureLength
    // must not be 0.
    const float repeats = length / textureLength;
    const Math::Vec3 c(length * 0.5f, 0.0f, 0.0f);
    const Math::Vec3 x(length * 0.5f, 0, 0);
    const Math::Vec3 y(0, halfThickness, 0);
    const Math::Vec3 z(0, 0, halfDepth);
    part.AddQuad(c + z, x, y, Math::Vec3(0, 0, 1), repeats, 1.0f, columns);
    part.AddQuad(c + y, x, z, Math::Vec3(0, 1, 0), repeats, 1.0f, columns);
    part.AddQuad(c - y, x, -z, Math::Vec3(0, -1, 0), repeats, 1.0f, columns);
    return part;
}

// Measures all vertices afresh instead of joining the parts' bounds, because the sphere and
// cylinder must be taken about the common centre.
New3D::BoundingInfo BoundsOf(const std::vector<MeshPart>& parts)
{
    std::vector<const MeshVertex*> every;
    for (const MeshPart& part : parts)
    {
        const std::vector<const MeshVertex*> own = VerticesOf(part);
        every.insert(every.end(), own.begin(), own.end());
    }
    return BoundsOfVertices(every);
}

MeshWriter::LevelDesc RigidLevel(const std::vector<MeshPart>& parts)
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 1000.0f;
    for (const MeshPart& part : parts)
    {
        // The number is the count before this part is appended. As one material and one sub-mesh
        // are pushed per part, sub-mesh k keeps pointing at material k.
        const MeshWriter::SubMeshDesc subMesh =
            SubMeshOf(part, static_cast<std::uint32_t>(level.subMeshes.size()));
        New3D::MeshMaterialRecord record{};
        record.Source.SetName(part.material);
        // A part's own tag replaces only the material's local name; the sub-mesh keeps its
        // numbered name.
        record.LocalName = part.tag.GetValue() != 0 ? part.tag : subMesh.name;
        level.materials.push_back(record);
        level.subMeshes.push_back(subMesh);
    }
    level.bounds = BoundsOf(parts);
    return level;
}

namespace
{

// Position, weights, blend indices, normal, texture coordinates.
constexpr std::uint16_t SkinnedStride = 52;

void AppendSkinnedFloats(std::vector<std::uint8_t>& out, std::initializer_list<float> values)
{
    for (float value : values)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
}

} // namespace

// partJoints needs an entry for each part, and each entry must be below jointCount. The parts' own
// materials and tags are not used here: the one sub-mesh takes material and tag from the
// arguments. skeleton and constraints are copied into the level byte for byte.
MeshWriter::LevelDesc SkinnedLevel(const std::vector<MeshPart>& parts,
                                   const std::vector<std::uint8_t>& partJoints, std::uint32_t jointCount,
                                   const System::TVector<std::uint8_t>& skeleton,
                                   const System::TVector<std::uint8_t>& constraints,
                                   const System::TString& material, System::FourCC tag)
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 1000.0f;
    New3D::MeshMaterialRecord record{};
    record.Source.SetName(material);
    record.LocalName = tag;
    level.materials.push_back(record);
    level.skeleton.assign(skeleton.begin(), skeleton.end());
    level.constraints.assign(constraints.begin(), constraints.end());
    level.bounds = BoundsOf(parts);

    MeshWriter::SubMeshDesc body;
    body.bounds = level.bounds;
    body.name = tag;
    body.materialNumber = 0;
    // Position takes 12 bytes, the four weights 16, the four indices 4, the normal 12 and the
    // texture coordinates 8, which adds up to the stride of 52.
    body.vertices.elements = {New3D::VertexElement{0, 0, 0, 0, New3D::VertexUsagePosition, 0},
                              New3D::VertexElement{0, 12, 0, 0, New3D::VertexUsageBlendWeights, 0},
                              New3D::VertexElement{0, 28, 0, 0, New3D::VertexUsageBlendIndices, 0},
                              New3D::VertexElement{0, 32, 0, 0, New3D::VertexUsageNormal, 0},
                              New3D::VertexElement{0, 44, 0, 0, New3D::VertexUsageTexCoord, 0}};
    body.vertices.stride = SkinnedStride;
    MeshWriter::BatchDesc batch;
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        // Blend slot j carries joint j's matrix.
        const std::uint8_t slot = partJoints[p];
        // The vertices of the parts follow one another in one buffer, so indices are shifted by
        // those already there: after a part with 24 vertices, the next part's index 0 becomes 24.
        // The total must stay within 16 bits.
        const std::uint16_t first = static_cast<std::uint16_t>(body.vertices.vertexCount);
        for (const MeshVertex& v : parts[p].vertices)
        {
            // Full weight on the first blend slot and none on the other three, so the part moves
            // rigidly with its joint.
            AppendSkinnedFloats(body.vertices.data,
                                {v.position.x, v.position.y, v.position.z, 1.0f, 0.0f, 0.0f, 0.0f});
            // Four single bytes rather than floats, which is why the vertex is appended in three
            // pieces.
            body.vertices.data.insert(body.vertices.data.end(), {slot, 0, 0, 0});
            AppendSkinnedFloats(body.vertices.data, {v.normal.x, v.normal.y, v.normal.z, v.u, v.v});
            ++body.vertices.vertexCount;
        }
        for (std::uint16_t index : parts[p].indices)
        {
            const std::uint16_t shifted = static_cast<std::uint16_t>(first + index);
            batch.indices.insert(batch.indices.end(),
                                 {std::uint8_t(shifted & 0xFF), std::uint8_t(shifted >> 8)});
            ++batch.indexCount;
        }
    }
    batch.primitiveCount = batch.indexCount / 3;
    body.batches.push_back(batch);
    MeshWriter::PaletteDesc palette;
    palette.batchCount = 1;
    palette.bonesPerVertex = 1;
    // Maps each slot to the joint of the same number; that is what lets the vertices store the
    // joint number directly. The slot is a byte, so joints above 255 cannot be reached.
    for (std::uint32_t j = 0; j < jointCount; ++j)
        palette.entries.push_back(New3D::SkinPalette::Entry{j, j});
    body.palettes.push_back(palette);
    level.subMeshes.push_back(body);
    return level;
}

bool WriteRigidMesh(const System::TString& name, const std::vector<MeshPart>& parts)
{
    // The set holds a single level of detail.
    return MeshWriter::WriteLodSet(name, {RigidLevel(parts)});
}

} // namespace DataBuilder
