// One device texture decoded from an image file, with the flags it was loaded with; it answers the
// alpha questions of the material recording. Owned by the texture manager.
#pragma once

#include "d3d8/d3d8.h"

#include <cstdint>

namespace System
{
class RefCountedMemoryStream;
}

namespace New3D
{

class DX8Texture
{
public:
    enum LoadFlags : unsigned
    {
        NoFiltering = 0x10, // decode without filtering (materials with "DISABLEMIP")
    };

    DX8Texture() = default;
    ~DX8Texture();
    DX8Texture(const DX8Texture&) = delete;
    DX8Texture& operator=(const DX8Texture&) = delete;

    // Decodes the stream's bytes into a managed texture on the render manager's device. Takes over
    // the caller's reference to the stream and releases it, whatever the result.
    bool Load(System::RefCountedMemoryStream& stream, unsigned flags);
    // Makes a one-level A8R8G8B8 texture in the managed pool (so it survives device resets) from
    // width x height texels, rows top first. False when the device cannot make or lock it.
    bool CreateFromPixels(unsigned width, unsigned height, const std::uint32_t* argb);
    // Takes the other texture's device texture and flags, leaving it empty.
    void TakeFrom(DX8Texture& other);

    IDirect3DTexture8* GetNativeData() const { return m_Texture; }
    unsigned GetFlags() const { return m_Flags; }
    // The top level's format has alpha bits.
    bool HasAlphaChannel() const;
    // Some texel of the smallest level is not fully opaque.
    bool HasRealAlpha() const;
    // The top level's size; 0 x 0 without a device texture.
    void GetDimensions(unsigned* width, unsigned* height) const;

private:
    IDirect3DTexture8* m_Texture = nullptr;
    unsigned m_Flags = 0;
};

} // namespace New3D
