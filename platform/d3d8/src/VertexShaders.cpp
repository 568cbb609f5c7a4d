/*
 * Checks and copies vertex shader tokens, and keeps the results under odd handles. Create parses
 * the declaration, then the optional function, into a local VertexShader that enters the map only
 * when both succeed. ReadDeclaration also adds up the stream 0 stride and gathers the constants
 * the declaration loads. Token arrays come without a length, so both readers copy until the end
 * token or a fixed limit.
 */
#include "VertexShaders.h"

#include "System/Log.h"

#include <cstring>

namespace D3D8
{

namespace
{

// Shader programs and declarations are read up to their end token; this bounds the search.
constexpr size_t kMaxTokens = 1u << 16;
constexpr DWORD kVersion10 = 0xFFFE0100u;
constexpr DWORD kVersion11 = 0xFFFE0101u;
constexpr DWORD kEndToken = 0x0000FFFFu;
constexpr DWORD kInputRegisters = 16;

// A type outside the table counts as 0 bytes.
UINT DataTypeSize(DWORD type)
{
    static const UINT kSizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? kSizes[type] : 0;
}

bool ReadDeclaration(const DWORD* tokens, VertexShader& shader)
{
    DWORD stream = 0;
    for (size_t i = 0; i < kMaxTokens; ++i)
    {
        const DWORD token = tokens[i];
        shader.declaration.push_back(token);
        if (token == D3DVSD_END())
            return true;
        // The top three bits give the token kind. Kinds not handled below are copied and otherwise
        // passed over.
        const DWORD kind = token >> 29;
        if (kind == 1)
        {
            // Applies to the data tokens that follow, until another stream token.
            stream = token & 0xF;
        }
        else if (kind == 2)
        {
            // The same four-bit field is a number of DWORDs to skip or an element's data type. A
            // skip of 3 adds 12 bytes to the stride.
            const bool skip = (token & 0x10000000u) != 0;
            if (!skip && (token & 0xFFFF) >= kInputRegisters)
            {
                Tprintf("ERROR> Vertex declaration binds input register %u\n", token & 0xFFFF);
                return false;
            }
            const DWORD field = (token >> 16) & 0xF;
            if (stream == 0)
                shader.stride += skip ? 4 * field : DataTypeSize(field);
        }
        else if (kind == 4)
        {
            const DWORD count = (token >> 25) & 0xF;
            const DWORD reg = token & 0x7F;
            // Checked before the copy, so a stored block stays inside the constant registers.
            if (reg + count > D3D8_VERTEX_SHADER_CONSTANT_COUNT)
            {
                Tprintf("ERROR> Vertex declaration loads constants %u to %u, past the last register\n", reg,
                        reg + count - 1);
                return false;
            }
            VertexShader::Constants constants{reg, std::vector<float>(count * 4)};
            // The tokens after this one hold the raw bits of the floats, so they are copied as
            // bytes, not converted.
            std::memcpy(constants.values.data(), tokens + i + 1, count * 4 * sizeof(float));
            shader.declaration.insert(shader.declaration.end(), tokens + i + 1, tokens + i + 1 + count * 4);
            shader.constants.push_back(std::move(constants));
            // Steps over the payload, so that a float's bits are not read as a token; the loop's
            // ++i passes the token itself.
            i += count * 4;
        }
        else if (kind == 5)
        {
            const DWORD count = (token >> 24) & 0x1F;
            shader.declaration.insert(shader.declaration.end(), tokens + i + 1, tokens + i + 1 + count);
            i += count;
        }
    }
    Tprintf("ERROR> Vertex declaration has no end token\n");
    return false;
}

bool ReadFunction(const DWORD* tokens, VertexShader& shader)
{
    // The version token is tested first, then copied along with the rest by the loop.
    if (tokens[0] != kVersion10 && tokens[0] != kVersion11)
    {
        Tprintf("ERROR> Vertex shader version token 0x%08X is not vs.1.0 or vs.1.1\n", tokens[0]);
        return false;
    }
    for (size_t i = 0; i < kMaxTokens; ++i)
    {
        shader.function.push_back(tokens[i]);
        if (tokens[i] == kEndToken)
            return true;
    }
    Tprintf("ERROR> Vertex shader has no end token\n");
    return false;
}

} // namespace

HRESULT VertexShaders::Create(const DWORD* declaration, const DWORD* function, DWORD* handle)
{
    if (!declaration || !handle)
        return D3DERR_INVALIDCALL;
    VertexShader shader;
    if (!ReadDeclaration(declaration, shader))
        return D3DERR_INVALIDCALL;
    // Without a function the shader is still created, and its function tokens stay empty.
    if (function && !ReadFunction(function, shader))
        return D3DERR_INVALIDCALL;
    *handle = (m_Next++ << 1) | 1;
    // Handles run 3, 5, 7 and so on. A refused shader uses up no number and leaves *handle
    // unwritten.
    m_Shaders[*handle] = std::move(shader);
    return D3D_OK;
}

const VertexShader* VertexShaders::Find(DWORD handle) const
{
    auto it = m_Shaders.find(handle);
    // Map entries do not move, so the pointer survives later Create calls, until this handle is
    // removed.
    return it == m_Shaders.end() ? nullptr : &it->second;
}

} // namespace D3D8
