// The models of the hazards' tests: one rigid level with a sub-mesh per chosen material tag (each in a
// material of its own, named after the tag) and model tags at chosen matrices.
#pragma once

#include "Math/Mat4.h"
#include "MeshWriter/MeshWriter.h"
#include "System/FourCC.h"

#include <string>
#include <vector>

namespace RenderTest
{
class MeshRig;
}

namespace HazardTest
{

struct ModelTag
{
    System::FourCC Name;
    Math::Mat4 Matrix;
};

MeshWriter::LevelDesc TaggedLevel(const std::vector<System::FourCC>& materialTags,
                                  const std::vector<ModelTag>& tags = {});
// Writes the level as the set `name`, with a texture for each of its materials.
void WriteTaggedModel(const RenderTest::MeshRig& rig, const std::string& name,
                      const std::vector<System::FourCC>& materialTags,
                      const std::vector<ModelTag>& tags = {});

} // namespace HazardTest
