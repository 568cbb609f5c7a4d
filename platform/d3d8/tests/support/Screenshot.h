// The back buffer as a player's screenshot saves it, read back for the GL picture tests.
#pragma once

#include "d3d8/d3d8.h"

#include <string>
#include <vector>

namespace D3D8Test
{

struct Rgb
{
    int r, g, b;
};

class Screenshot
{
public:
    // Saves the device's back buffer to path and reads the file back through the texture loader, so the
    // pictures check the saving path too.
    bool Take(IDirect3DDevice8* device, const std::string& path);

    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    Rgb At(UINT x, UINT y) const;

private:
    std::vector<DWORD> m_Pixels;
    UINT m_Width = 0;
    UINT m_Height = 0;
};

} // namespace D3D8Test
