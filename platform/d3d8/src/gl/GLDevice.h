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
    unsigned Generation() const { return generation_; }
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

    GLDirect3D& gl_;
    GLPipeline pipeline_;
    unsigned generation_ = 0;
    GLuint sentinel_ = 0; // a texture that tells whether the context survived a mode change
    GLuint framebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    GLuint resolveFramebuffer_ = 0;
    GLuint resolveRenderbuffer_ = 0;
    UINT resolveWidth_ = 0;
    UINT resolveHeight_ = 0;
    GLuint samplers_[D3D8_TEXTURE_STAGE_COUNT] = {};
    Attachment color_;
    Attachment depth_;
    bool complete_ = false;
    bool reportedIncomplete_ = false;
    bool reportedShader_ = false;
};

} // namespace D3D8
