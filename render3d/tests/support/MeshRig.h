// What the mesh tests and benchmarks share: the render manager on the recording device with the
// texture, material and mesh managers over a data folder mounted as the game data, with writers of
// level files and of skeleton and constraints images.
#pragma once

#include "Anim/Skeleton.h"
#include "Anim/SkeletonWriter.h"
#include "MeshWriter/MeshWriter.h"
#include "New3D/MeshManager.h"
#include "support/RenderRig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RenderTest
{

class MeshRig
{
public:
    // Opens the display and makes the managers; Ok() tells whether the display opened.
    MeshRig();
    MeshRig(const MeshRig&) = delete;
    MeshRig& operator=(const MeshRig&) = delete;

    bool Ok() const { return m_Opened; }
    DataFolder& Data() { return m_Data; }
    RenderRig& Render() { return m_Render; }
    New3D::MeshManager& Meshes() { return *New3D::MeshManager::Inst(); }

    // Writes the bytes as the file `path` of the game data.
    void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) const;
    // Writes the levels as the set `name`: name.meshdx, name_1.meshdx, ...
    void WriteLodSet(const std::string& name, const std::vector<MeshWriter::LevelDesc>& levels) const;
    // A texture file `name`.tga, so materials of that name can be made.
    void WriteTexture(const std::string& name) const;

private:
    DataFolder m_Data; // outlives the managers
    RenderRig m_Render;
    bool m_Opened;
};

// A chain of `joints` joints (each the child of the one before), joint j numbered j, on channel j,
// its bind pose a translation of (1, 0, 0) from its parent.
Anim::SkeletonDesc ChainSkeleton(unsigned joints);
std::vector<std::uint8_t> SkeletonImage(const Anim::SkeletonDesc& skeleton);

// A skeleton image in a block of its own, initialised in place, for meshes built without a file.
class SkeletonBlock
{
public:
    explicit SkeletonBlock(const Anim::SkeletonDesc& skeleton);
    Anim::Skeleton* Get() { return reinterpret_cast<Anim::Skeleton*>(m_Words.data()); }

private:
    std::vector<std::uint32_t> m_Words;
};

// Constraints for that many joints, all limits zero.
std::vector<std::uint8_t> ConstraintsImage(unsigned joints);

} // namespace RenderTest
