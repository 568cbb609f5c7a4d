// Keeps a device-memory texture (a render target) of its owner alive across device resets: it
// remembers how the texture was made and which surface levels the owner holds, releases them when
// the device is lost and makes them again afterwards, writing into the owner's variables.
#pragma once

#include "New3D/ILoosable.h"
#include "System/TVector.h"
#include "d3d8/d3d8.h"

#include <utility>

namespace New3D
{

class DX8TextureLoosable : public ILoosable
{
public:
    // A width or height of 0 follows the back-buffer size at every restore. The texture is made at
    // once into *texture, which must outlive this object.
    DX8TextureLoosable(unsigned width, unsigned height, unsigned levels, unsigned usage, D3DFORMAT format,
                       D3DPOOL pool, IDirect3DTexture8** texture);
    ~DX8TextureLoosable() override;
    DX8TextureLoosable(const DX8TextureLoosable&) = delete;
    DX8TextureLoosable& operator=(const DX8TextureLoosable&) = delete;

    // Fetches that level of the texture into *surface now and after every restore.
    void AddSurfaceLevel(unsigned level, IDirect3DSurface8** surface);

    void Restore() override;
    void Remove() override;

private:
    unsigned m_Width;
    unsigned m_Height;
    unsigned m_Levels;
    unsigned m_Usage;
    D3DFORMAT m_Format;
    D3DPOOL m_Pool;
    IDirect3DTexture8** m_Texture;
    System::TVector<std::pair<unsigned, IDirect3DSurface8**>> m_Surfaces;
};

} // namespace New3D
