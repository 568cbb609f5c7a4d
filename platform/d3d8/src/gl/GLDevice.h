// The OpenGL device: the window from SDL's GL mode, every render target a
// framebuffer object drawn top row first (so render textures sample the way
// Direct3D's do), and the fixed-function stages run by GLPipeline.
#pragma once

#include "DeviceCore.h"

#include "gl/GL.h"
#include "gl/GLPipeline.h"

namespace D3D8
{

class GLDirect3D;

class GLDevice final : public DeviceCore
{
public:
    GLDevice(GLDirect3D& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps);
    using DeviceCore::Initialize;

    bool SaveScreenshot(const char* path) override;

    // Counts GL contexts: objects made in an older one are gone.
    unsigned Generation() const { return m_Generation; }
    // A GL object is being deleted: forget it where it is attached.
    void ObjectDeleted(GLuint name);

protected:
    ~GLDevice() override;
    HRESULT BackendReset(const D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT BackendPresent() override;
    void BackendClear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) override;
    void BackendDraw(const DrawCall& draw) override;
    void BackendShutdown() override;

private:
    struct Attachment
    {
        GLuint name = 0;
        bool texture = false;
        GLint level = 0;
        GLenum point = 0;
        bool operator!=(const Attachment& o) const
        {
            return name != o.name || texture != o.texture || level != o.level || point != o.point;
        }
    };

    void MakeContextObjects();
    bool BindTarget();
    Attachment AttachmentOf(Surface& surface, bool depth);
    GLuint TextureObject(Texture& texture);
    GLuint RenderbufferObject(Surface& surface);
    void ApplyStates();
    StageTextures BindTextures();
    void BindAttributes(const DrawCall& draw, const VertexLayout& layout);
    // The back buffer in a single-sampled framebuffer, bound for reading.
    void BindBackBufferForReading();

    GLDirect3D& m_GL;
    GLPipeline m_Pipeline;
    unsigned m_Generation = 0;
    GLuint m_Sentinel = 0; // a texture that tells whether the context survived a mode change
    GLuint m_Framebuffer = 0;
    GLuint m_ReadFramebuffer = 0;
    GLuint m_ResolveFramebuffer = 0;
    GLuint m_ResolveRenderbuffer = 0;
    UINT m_ResolveWidth = 0;
    UINT m_ResolveHeight = 0;
    GLuint m_Samplers[D3D8_TEXTURE_STAGE_COUNT] = {};
    Attachment m_Color;
    Attachment m_Depth;
    bool m_Complete = false;
    bool m_ReportedIncomplete = false;
    bool m_ReportedShader = false;
};

} // namespace D3D8
