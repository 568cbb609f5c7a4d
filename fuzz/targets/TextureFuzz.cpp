// Texture files (TGA, PNG, JPEG) decoded into a texture with its whole mipmap chain, on the recording
// device that the render rig opens.
#include "FuzzSupport.h"

#include "d3d8/d3dx8.h"
#include "support/RenderRig.h"

namespace
{

struct Rig
{
    Rig()
    {
        Fuzz::SilenceLog();
        render.Open();
    }

    RenderTest::RenderRig render;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    IDirect3DTexture8* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
            rig.render.Device(), data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
        texture->Release();
    return 0;
}
