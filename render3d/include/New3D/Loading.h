// The mesh reader: turns mesh files (New3D/MeshFormat.h) into LOD containers, meshes and sub-meshes.
// A level stays in memory as one reference-counted stream that its mesh holds; the skeleton, the
// bounds, the material records, the vertex declarations and the skin palettes are used in place.
//
// The reader checks every count, length and record number against its chunk and the data: a chunk
// length below 16 or past the end ends the walk with an ERROR line, keeping what was read; a
// damaged sub-mesh is dropped with an ERROR line and the others stay. Byte-swapped streams are read
// where the format says values are swapped (the top-level headers, the "HEAD" distance, the words of
// "MESH" and "SMSH", "TAGS", the skeleton and constraints images); nothing else is turned.
#pragma once

#include "System/FourCC.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>
#include <utility>

namespace Anim
{
class Skeleton;
}

namespace System
{
class RefCountedMemoryStream;
}

namespace New3D
{

struct MaterialSourceData;
class DX8PrimitiveBatch;
class DX8SubMesh;
class DX8VertexBuffer;
class LodContainer;
class Mesh;

class Loading
{
public:
    // The material records of a level, in file order: local name and record (in the stream).
    using MaterialList = System::TVector<std::pair<System::FourCC, const MaterialSourceData*>>;

    // Loads the set `name` (a path without extension): level 0 and every following level file up to
    // the first missing one, then its material skins. Null, with an ERROR line, when level 0 cannot
    // be loaded. The caller owns the container.
    static LodContainer* LoadLods(const System::TString& name);
    // Reads one level from the stream's position: chunk positions are absolute, so the level may lie
    // inside a larger stream. Stops just after the level's "END." header (or at the end of the data).
    // With a container, the level's constraints and tags go into it. The mesh holds a reference on the
    // stream once "MESH" is read; the caller keeps its own. Null when the level has no "HEAD".
    static Mesh* LoadLod(System::RefCountedMemoryStream* stream, LodContainer* container);
    // Records the material records of an "MTRL" payload ending at `end`; none when they do not fit.
    static void LoadMaterials(System::RefCountedMemoryStream& stream, MaterialList* out, std::uint64_t end);
    // Reads a "MESH" payload ending at `end` into the mesh, whose skeleton is set.
    static void LoadMesh(Mesh* mesh, System::RefCountedMemoryStream& stream, const MaterialList& materials,
                         std::uint64_t end);
    // Reads an "SMSH" payload ending at `end`; null, with an ERROR line, for a damaged sub-mesh.
    static DX8SubMesh* LoadSubMesh(System::RefCountedMemoryStream& stream, const MaterialList& materials,
                                   const Anim::Skeleton* skeleton, std::uint64_t end);
    // Reads a vertex buffer block; null, with an ERROR line, when it does not fit before `end` or gets
    // no device buffer.
    static DX8VertexBuffer* LoadVertexBuffer(System::RefCountedMemoryStream& stream, std::uint64_t end);
    // Reads a primitive batch block; the vertex buffer decides the index buffer's pool. Null, with an
    // ERROR line, when it does not fit before `end` or gets no device buffer.
    static DX8PrimitiveBatch* LoadPrimitiveBatch(System::RefCountedMemoryStream& stream,
                                                 const DX8VertexBuffer* vertexBuffer, std::uint64_t end);
    // Reads a "TAGS" payload ending at `end` into the container; the first tag of a name stays.
    static void LoadTags(System::RefCountedMemoryStream& stream, LodContainer* container, std::uint64_t end);
    // Four bytes, reversed when the stream is byte-swapped; 0 when they are not there.
    static std::uint32_t ReadSwappedUInt32(System::RefCountedMemoryStream& stream);

    // Finds the material skins of the container's levels: files B#S.png, B#S.jp2 or B#S.mat beside a
    // material named B give it a look in the skin S. Skin 0 is "default" when any is found.
    static void FindMaterialSkins(LodContainer* container);
};

} // namespace New3D
