// The vertex shaders of a device: their declaration and function tokens,
// checked when they are created, and the constants their declarations load.
// Handles are odd, so they never equal a flexible vertex format code.
#pragma once

#include "d3d8/d3d8.h"

#include <map>
#include <vector>

namespace D3D8
{

struct VertexShader
{
    std::vector<DWORD> declaration; // up to and with D3DVSD_END
    std::vector<DWORD> function;    // up to and with the end token
    struct Constants
    {
        DWORD reg;
        std::vector<float> values; // 4 per register
    };
    std::vector<Constants> constants; // loaded by SetVertexShader
    UINT stride = 0;                  // bytes of a stream-0 vertex
};

class VertexShaders
{
public:
    // D3DERR_INVALIDCALL, with a log line, for malformed tokens.
    HRESULT Create(const DWORD* declaration, const DWORD* function, DWORD* handle);
    const VertexShader* Find(DWORD handle) const;
    bool Remove(DWORD handle) { return m_Shaders.erase(handle) != 0; }
    static bool IsShaderHandle(DWORD handle) { return (handle & 1) != 0; }

private:
    std::map<DWORD, VertexShader> m_Shaders;
    DWORD m_Next = 1;
};

} // namespace D3D8
