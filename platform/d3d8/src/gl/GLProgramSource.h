// The GLSL source of the drawing programs: the key of every state that changes
// the generated code, and the vertex and fragment programs written from it.
// The vertex program reads the attributes aPosition, aWeights, aIndices,
// aNormal, aDiffuse, aSpecular and aTex0 to aTex7.
#pragma once

#include "VertexFormat.h"

#include "d3d8/DeviceState.h"

#include <array>
#include <string>

namespace D3D8
{

// What a stage samples.
enum class StageTexture : BYTE
{
    None,
    Color,
    Depth
};

struct StageTextures
{
    std::array<StageTexture, D3D8_TEXTURE_STAGE_COUNT> kind{};
    std::array<UINT, D3D8_TEXTURE_STAGE_COUNT> depthBits{}; // of depth textures
};

constexpr UINT kPaletteSize = 64; // world matrices the blending shader holds

// Everything about the states that changes the generated code.
struct StageKey
{
    BYTE colorOp, colorArg0, colorArg1, colorArg2;
    BYTE alphaOp, alphaArg0, alphaArg1, alphaArg2;
    BYTE result, texture, set, generation, count, projected;
};

// Its bytes name the program (MakeKey zeroes the padding).
struct ProgramKey
{
    DWORD fvf;
    BYTE lighting, specular, normalize, flat;
    BYTE diffuseSource, ambientSource, specularSource, emissiveSource;
    BYTE matrices, indexed, lightCount, stageCount;
    BYTE lightTypes[8];
    StageKey stages[D3D8_TEXTURE_STAGE_COUNT];
};

ProgramKey MakeKey(const DeviceState& state, DWORD fvf, const VertexLayout& layout,
                   const StageTextures& textures);
// Whether the combiners draw this texture operation; any other selects its first argument.
bool IsKnownOp(DWORD op);
std::string VertexSource(const ProgramKey& key, const VertexLayout& layout);
std::string FragmentSource(const ProgramKey& key);

} // namespace D3D8
