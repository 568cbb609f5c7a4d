// Everything a device holds between calls: render and stage states, bound
// objects, transforms, lights, material, viewport and shader constants.
// The recording device hands out copies of it with every draw it logs.
#pragma once

#include "d3d8/d3d8.h"

#include <array>
#include <map>

namespace D3D8
{

struct LightSlot
{
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct DeviceState
{
    std::array<DWORD, D3D8_RENDERSTATE_COUNT> renderStates{};
    std::array<std::array<DWORD, D3D8_TEXTURESTAGESTATE_COUNT>, D3D8_TEXTURE_STAGE_COUNT> stageStates{};

    // Bound objects. In a logged copy they only identify what was bound:
    // they hold no reference and must not be used.
    std::array<IDirect3DBaseTexture8*, D3D8_TEXTURE_STAGE_COUNT> textures{};
    IDirect3DVertexBuffer8* streamSource = nullptr;
    UINT streamStride = 0;
    IDirect3DIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;
    IDirect3DSurface8* renderTarget = nullptr;
    IDirect3DSurface8* depthStencil = nullptr;

    D3DMATRIX view{};
    D3DMATRIX projection{};
    std::array<D3DMATRIX, 8> textureTransforms{};
    std::array<D3DMATRIX, D3D8_WORLD_MATRIX_COUNT> world{}; // D3DTS_WORLDMATRIX(i)

    D3DMATERIAL8 material{};
    std::map<DWORD, LightSlot> lights;
    D3DVIEWPORT8 viewport{};

    DWORD vertexShader = 0; // shader handle or flexible vertex format code
    std::array<std::array<float, 4>, D3D8_VERTEX_SHADER_CONSTANT_COUNT> shaderConstants{};

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const { return stageStates[stage][type]; }
};

} // namespace D3D8
