/*
 * Records device state calls as a list of small tagged values and replays them in the same order.
 * Each recording method copies its arguments into m_Ops; those that name a texture or buffer first
 * bind it through Hold, so the raw pointer in the list stays valid until the destructor unbinds
 * it. Apply visits the list and calls the matching device setter without changing the block, so a
 * block can be applied repeatedly. StateBlocks owns finished blocks and finds them by token.
 */
#include "StateBlock.h"

#include "DeviceCore.h"
#include "Resources.h"

#include <type_traits>

namespace D3D8
{

StateBlock::~StateBlock()
{
    // Unbinding may delete a resource the application has already released. The pointers left in
    // m_Ops are not followed after this.
    for (ResourceCore* resource : m_Held)
        resource->Unbind();
}

// Binds once per call, even for a resource already held, and the destructor unbinds once per
// entry, so the counts match.
void StateBlock::Hold(ResourceCore* resource)
{
    resource->Bind();
    m_Held.push_back(resource);
}

void StateBlock::RenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    m_Ops.push_back(RenderStateOp{state, value});
}

void StateBlock::StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_Ops.push_back(StageStateOp{stage, type, value});
}

void StateBlock::Texture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // A null texture is still recorded, so that replay clears the stage, but there is nothing to
    // hold.
    if (texture)
        Hold(&ResourceOf(texture));
    m_Ops.push_back(TextureOp{stage, texture});
}

void StateBlock::Transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    m_Ops.push_back(TransformOp{state, matrix});
}

void StateBlock::Material(const D3DMATERIAL8& material)
{
    m_Ops.push_back(MaterialOp{material});
}

void StateBlock::Light(DWORD index, const D3DLIGHT8& light)
{
    m_Ops.push_back(LightOp{index, light});
}

void StateBlock::LightEnable(DWORD index, BOOL enable)
{
    m_Ops.push_back(LightEnableOp{index, enable});
}

void StateBlock::Viewport(const D3DVIEWPORT8& viewport)
{
    m_Ops.push_back(ViewportOp{viewport});
}

void StateBlock::VertexShader(DWORD handle)
{
    m_Ops.push_back(VertexShaderOp{handle});
}

void StateBlock::ShaderConstants(DWORD reg, const float* data, DWORD count)
{
    // Count is in registers of four floats, so 2 registers copy 8 values. The copy lets the caller
    // reuse its array at once.
    m_Ops.push_back(ConstantsOp{reg, std::vector<float>(data, data + count * 4)});
}

void StateBlock::StreamSource(IDirect3DVertexBuffer8* buffer, UINT stride)
{
    // The cast to the concrete class is needed to reach its ResourceCore base; it is unchecked, so
    // the buffer must be one of this library's.
    if (buffer)
        Hold(static_cast<D3D8::VertexBuffer*>(buffer));
    m_Ops.push_back(StreamOp{buffer, stride});
}

void StateBlock::Indices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex)
{
    if (indices)
        Hold(static_cast<D3D8::IndexBuffer*>(indices));
    m_Ops.push_back(IndicesOp{indices, baseVertexIndex});
}

// Replays each recorded call through the device's own setters.
void StateBlock::Apply(DeviceCore& device) const
{
    // Order matters: when two recorded calls set the same state, the later one wins, as it did
    // while recording.
    for (const Op& op : m_Ops)
    {
        std::visit(
            [&device](const auto& o)
            {
                using T = std::decay_t<decltype(o)>;
                // The type is chosen at compile time, so each branch is compiled only for its own
                // op and may use that op's fields.
                if constexpr (std::is_same_v<T, RenderStateOp>)
                {
                    device.SetRenderState(o.state, o.value);
                }
                else if constexpr (std::is_same_v<T, StageStateOp>)
                {
                    device.SetTextureStageState(o.stage, o.type, o.value);
                }
                else if constexpr (std::is_same_v<T, TextureOp>)
                {
                    device.SetTexture(o.stage, o.texture);
                }
                else if constexpr (std::is_same_v<T, TransformOp>)
                {
                    device.SetTransform(o.state, &o.matrix);
                }
                else if constexpr (std::is_same_v<T, MaterialOp>)
                {
                    device.SetMaterial(&o.material);
                }
                else if constexpr (std::is_same_v<T, LightOp>)
                {
                    device.SetLight(o.index, &o.light);
                }
                else if constexpr (std::is_same_v<T, LightEnableOp>)
                {
                    device.LightEnable(o.index, o.enable);
                }
                else if constexpr (std::is_same_v<T, ViewportOp>)
                {
                    device.SetViewport(&o.viewport);
                }
                else if constexpr (std::is_same_v<T, VertexShaderOp>)
                {
                    device.SetVertexShader(o.handle);
                }
                else if constexpr (std::is_same_v<T, ConstantsOp>)
                {
                    // Turns the float count back into registers: 8 values give 2.
                    device.SetVertexShaderConstant(o.reg, o.values.data(), DWORD(o.values.size() / 4));
                }
                else if constexpr (std::is_same_v<T, StreamOp>)
                {
                    // Blocks record no stream number; the stream is always 0.
                    device.SetStreamSource(0, o.buffer, o.stride);
                }
                else
                {
                    // The remaining case is IndicesOp. A new op type needs its own branch above,
                    // or it lands here.
                    device.SetIndices(o.indices, o.baseVertexIndex);
                }
            },
            op);
    }
}

DWORD StateBlocks::Add(std::unique_ptr<StateBlock> block)
{
    // Tokens count up and are not reused after Remove, so a stale token finds nothing unless the
    // counter wraps.
    const DWORD token = m_Next++;
    m_Blocks[token] = std::move(block);
    return token;
}

const StateBlock* StateBlocks::Find(DWORD token) const
{
    auto it = m_Blocks.find(token);
    // The block still belongs to the table, so the pointer is good only until Remove or Clear.
    return it == m_Blocks.end() ? nullptr : it->second.get();
}

bool StateBlocks::Remove(DWORD token)
{
    // Erasing destroys the block, which unbinds its resources and may delete them. An unknown
    // token gives false.
    return m_Blocks.erase(token) != 0;
}

} // namespace D3D8
