/*
 * Saves the back buffer to a file, loads that file as a system memory texture and copies its
 * texels into a tightly packed array for At to read.
 */
#include "support/Screenshot.h"

#include "d3d8/Backend.h"
#include "d3d8/d3dx8.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace D3D8Test
{

bool Screenshot::Take(IDirect3DDevice8* device, const std::string& path)
{
    // Cleared first, so a failed Take leaves an empty 0 x 0 picture and not the previous one.
    m_Pixels.clear();
    m_Width = m_Height = 0;
    if (!D3D8::SaveScreenshot(device, path.c_str()))
        return false;
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    IDirect3DTexture8* shot = nullptr;
    // A8R8G8B8 is requested whatever the file holds, so that each texel fits one DWORD of
    // m_Pixels.
    if (D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                            D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &shot) != D3D_OK)
        return false;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    const bool read = shot->GetLevelDesc(0, &desc) == D3D_OK &&
                      shot->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
    if (read)
    {
        m_Width = desc.Width;
        m_Height = desc.Height;
        m_Pixels.resize(size_t(m_Width) * m_Height);
        // Copied row by row, as Pitch may exceed the width times 4.
        for (UINT y = 0; y < m_Height; ++y)
            std::memcpy(&m_Pixels[size_t(y) * m_Width],
                        static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, size_t(m_Width) * 4);
        shot->UnlockRect(0);
    }
    shot->Release();
    return read;
}

// Needs a successful Take and x and y below Width and Height. 0xFF102030 gives 16, 32, 48.
Rgb Screenshot::At(UINT x, UINT y) const
{
    const DWORD p = m_Pixels[size_t(y) * m_Width + x];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

} // namespace D3D8Test
