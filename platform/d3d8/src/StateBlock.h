// State blocks: the state calls made between BeginStateBlock and
// EndStateBlock, kept in order and replayed by ApplyStateBlock. Textures and
// buffers named in a block stay alive (bound) while the block exists.
#pragma once

#include "d3d8/d3d8.h"

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace D3D8
{

class DeviceCore;
class ResourceCore;

// Filled by the recording methods, then replayed by Apply. It must be destroyed while the
// resources it holds can still be unbound.
class StateBlock
{
public:
    StateBlock() = default;
    ~StateBlock();
    // A copy would share the pointers in m_Held without binding them again, and each would then be
    // unbound twice.
    StateBlock(const StateBlock&) = delete;
    StateBlock& operator=(const StateBlock&) = delete;

    void RenderState(D3DRENDERSTATETYPE state, DWORD value);
    void StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void Texture(DWORD stage, IDirect3DBaseTexture8* texture);
    void Transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
    void Material(const D3DMATERIAL8& material);
    void Light(DWORD index, const D3DLIGHT8& light);
    void LightEnable(DWORD index, BOOL enable);
    void Viewport(const D3DVIEWPORT8& viewport);
    void VertexShader(DWORD handle);
    // Data must hold count * 4 floats.
    void ShaderConstants(DWORD reg, const float* data, DWORD count);
    void StreamSource(IDirect3DVertexBuffer8* buffer, UINT stride);
    void Indices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex);

    void Apply(DeviceCore& device) const;

private:
    struct RenderStateOp
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    struct StageStateOp
    {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    // The pointer may be null; otherwise the matching entry in m_Held keeps it valid.
    struct TextureOp
    {
        DWORD stage;
        IDirect3DBaseTexture8* texture;
    };
    struct TransformOp
    {
        D3DTRANSFORMSTATETYPE state;
        D3DMATRIX matrix;
    };
    struct MaterialOp
    {
        D3DMATERIAL8 material;
    };
    struct LightOp
    {
        DWORD index;
        D3DLIGHT8 light;
    };
    struct LightEnableOp
    {
        DWORD index;
        BOOL enable;
    };
    struct ViewportOp
    {
        D3DVIEWPORT8 viewport;
    };
    struct VertexShaderOp
    {
        DWORD handle;
    };
    // Owns its floats, four per register, so the register count is values.size() / 4.
    struct ConstantsOp
    {
        DWORD reg;
        std::vector<float> values;
    };
    struct StreamOp
    {
        IDirect3DVertexBuffer8* buffer;
        UINT stride;
    };
    struct IndicesOp
    {
        IDirect3DIndexBuffer8* indices;
        UINT baseVertexIndex;
    };
    using Op = std::variant<RenderStateOp, StageStateOp, TextureOp, TransformOp, MaterialOp, LightOp,
                            LightEnableOp, ViewportOp, VertexShaderOp, ConstantsOp, StreamOp, IndicesOp>;

    void Hold(ResourceCore* resource);

    // In call order, with repeated settings kept rather than merged.
    std::vector<Op> m_Ops;
    // One entry per binding taken, so a resource named twice appears twice.
    std::vector<ResourceCore*> m_Held;
};

// The blocks of one device, by token (never 0).
class StateBlocks
{
public:
    DWORD Add(std::unique_ptr<StateBlock> block);
    // Null for an unknown token.
    const StateBlock* Find(DWORD token) const;
    bool Remove(DWORD token);
    // Destroys every block but leaves m_Next alone, so old tokens do not match blocks added later.
    void Clear() { m_Blocks.clear(); }

private:
    // Sole owner of the blocks; erasing an entry releases what its block holds.
    std::map<DWORD, std::unique_ptr<StateBlock>> m_Blocks;
    DWORD m_Next = 1;
};

} // namespace D3D8
