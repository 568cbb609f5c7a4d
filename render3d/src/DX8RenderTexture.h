// An off-screen colour texture with a depth buffer of its own, into which the renderer draws part of a
// frame (a filtered layer) and which it then uses as a texture. The texture is held by a loosable
// device texture at the back buffer's size; the surface renderer, which makes the texture's surface
// the device's target for one scene, is dropped and rebuilt by this object's own Remove and Restore.
// Drawing into it: end the frame's scene, BeginRender, draw, EndRender, start the frame again.
#pragma once

#include "New3D/DX8TextureLoosable.h"
#include "New3D/ILoosable.h"
#include "d3d8/d3d8.h"

#include <memory>

struct ID3DXRenderToSurface;

namespace New3D
{

class DX8RenderManager;

class DX8RenderTexture : public ILoosable
{
public:
    DX8RenderTexture() = default;
    // Leaves the render manager's registry and releases the texture and the surface renderer.
    ~DX8RenderTexture() override;
    DX8RenderTexture(const DX8RenderTexture&) = delete;
    DX8RenderTexture& operator=(const DX8RenderTexture&) = delete;

    // Registers with the render manager, then looks for a usage, colour format and depth format
    // that give a texture, its surface and a surface renderer, logging each attempt. A width or
    // height of 0 is the viewport's, again at every restore. False when nothing works: the object
    // then stays registered and empty.
    bool Create(unsigned width, unsigned height);
    // Begins a scene on the whole texture and marks the render manager in frame; false, leaving the
    // flag, when the scene cannot begin.
    bool BeginRender();
    // Clears the render manager's in-frame flag, whatever happens, and ends the scene; false when the
    // scene ends with an error.
    bool EndRender();
    // The colour texture; null before a successful Create and while the device is lost.
    IDirect3DTexture8* GetTexture() const { return m_Texture; }

    // Releases the surface renderer.
    void Remove() override;
    // Rebuilds the surface renderer with the chosen formats at the size in use; nothing after a
    // failed Create.
    void Restore() override;

private:
    // The size in use: the requested one, or the render manager's viewport where it is 0.
    void TakeSize(const DX8RenderManager& renderManager);
    // The texture, its surface and the surface renderer with the current choices; on failure the
    // texture holder is gone.
    bool TryChoices();

    ID3DXRenderToSurface* m_SurfaceRenderer = nullptr;
    std::unique_ptr<DX8TextureLoosable> m_TextureHolder;
    IDirect3DSurface8* m_Surface = nullptr; // level 0, kept by the holder
    IDirect3DTexture8* m_Texture = nullptr; // kept by the holder
    unsigned m_RequestedWidth = 0;
    unsigned m_RequestedHeight = 0;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
    unsigned m_DepthChoice = 0;
    unsigned m_ColorChoice = 0;
    unsigned m_UsageChoice = 0;
};

} // namespace New3D
