/*
 * Manages vertex shaders, their constants, and the vertex and index buffers used for drawing.
 * m_Shaders owns the created shaders, while m_State holds the current handle, constant registers
 * and buffer bindings. While a state block is being recorded, the Set functions check their
 * arguments and then write to m_Recording instead of m_State. Creating and deleting shaders is not
 * recorded and takes effect at once.
 */
#include "DeviceCore.h"

#include "System/Log.h"

#include <cstring>

namespace D3D8
{

HRESULT DeviceCore::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD)
{
    const HRESULT failure = TakeFailure(Call::CreateVertexShader);
    if (FAILED(failure))
        return failure;
    return m_Shaders.Create(declaration, function, handle);
}

HRESULT DeviceCore::SetVertexShader(DWORD handle)
{
    // Stays null for a handle that is not a shader handle; such a value is stored as it is and
    // loads no constants.
    const VertexShader* shader = nullptr;
    if (VertexShaders::IsShaderHandle(handle))
    {
        // Looked up before the recording test, so an unknown shader is refused while recording
        // too.
        shader = m_Shaders.Find(handle);
        if (!shader)
            return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        m_Recording->VertexShader(handle);
        return D3D_OK;
    }
    m_State.vertexShader = handle;
    // Selecting a shader also loads the constants stored with it, overwriting those registers. The
    // size is in floats, four to a register: 8 values at reg 4 fill registers 4 and 5.
    if (shader)
        for (const VertexShader::Constants& constants : shader->constants)
            std::memcpy(m_State.shaderConstants[constants.reg].data(), constants.values.data(),
                        constants.values.size() * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = m_State.vertexShader;
    return D3D_OK;
}

HRESULT DeviceCore::DeleteVertexShader(DWORD handle)
{
    // The handle test comes first, so Remove only sees shader handles.
    if (!VertexShaders::IsShaderHandle(handle) || !m_Shaders.Remove(handle))
        return D3DERR_INVALIDCALL;
    // Clears the current handle too, so the state does not go on naming a shader that is gone.
    if (m_State.vertexShader == handle)
        m_State.vertexShader = 0;
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // Testing reg first keeps the subtraction from wrapping, and comparing count with what is left
    // avoids an overflow in reg + count. With a limit of 96, reg 90 takes a count of 6 but not 7.
    if (reg >= D3D8_VERTEX_SHADER_CONSTANT_COUNT || count > D3D8_VERTEX_SHADER_CONSTANT_COUNT - reg)
    {
        Tprintf("ERROR> Vertex shader constants %u to %u are out of range (0 to %u)\n", reg, reg + count - 1,
                D3D8_VERTEX_SHADER_CONSTANT_COUNT - 1);
        return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        m_Recording->ShaderConstants(reg, static_cast<const float*>(data), count);
        return D3D_OK;
    }
    // One copy spans several registers, so shaderConstants must stay contiguous with four floats
    // per register.
    std::memcpy(m_State.shaderConstants[reg].data(), data, size_t(count) * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexShaderConstant(DWORD reg, void* data, DWORD count)
{
    if (!data || reg >= D3D8_VERTEX_SHADER_CONSTANT_COUNT || count > D3D8_VERTEX_SHADER_CONSTANT_COUNT - reg)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, m_State.shaderConstants[reg].data(), size_t(count) * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    // The state has a single stream slot, so only stream 0 is accepted.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->StreamSource(buffer, stride);
        return D3D_OK;
    }
    // Must run before the assignment below, because it needs the outgoing buffer as well as the
    // new one. The casts require buffers of this library's own class; null stays null.
    Rebind(static_cast<VertexBuffer*>(m_State.streamSource), static_cast<VertexBuffer*>(buffer));
    m_State.streamSource = buffer;
    m_State.streamStride = stride;
    return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex)
{
    if (Recording())
    {
        m_Recording->Indices(indices, baseVertexIndex);
        return D3D_OK;
    }
    // The old binding is read here, before m_State.indices is overwritten.
    Rebind(static_cast<IndexBuffer*>(m_State.indices), static_cast<IndexBuffer*>(indices));
    m_State.indices = indices;
    m_State.baseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

} // namespace D3D8
