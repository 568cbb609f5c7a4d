// Levels that tests write: the format's worked example and a skinned level with every chunk, and
// small helpers to describe vertices and batches.
#pragma once

#include "MeshWriter/MeshWriter.h"

#include <cstdint>
#include <vector>

namespace MeshWriterTest
{

// The bytes of the values, in order.
std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values);
std::vector<std::uint8_t> Index16Bytes(const std::vector<std::uint16_t>& indices);
New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage, std::uint8_t usageIndex = 0);
// A triangle list of 16-bit indices.
MeshWriter::BatchDesc TriangleList16(const std::vector<std::uint16_t>& indices);

// The minimal rigid level of the format's worked example (602 bytes): display distance 100, one
// material record "rock" named "ROCK", one sub-mesh "TRI0" of one triangle with 24-byte source
// vertices (position at 0, normal at 12) and one batch of three 16-bit indices.
MeshWriter::LevelDesc MinimalRigidLevel();
// A level with every chunk: two materials, skeleton and constraints images of a few hand-made bytes,
// one skinned sub-mesh (position, weights, indices, normal, texture coordinates) of two batches
// split between two palettes, and two tags.
MeshWriter::LevelDesc SkinnedLevel();

} // namespace MeshWriterTest
