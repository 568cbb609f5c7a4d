/*
 * Draws Direct3D 8 frames through OpenGL in an SDL window. A draw attaches the current render
 * target and depth buffer, uploads and binds the stage textures, prepares the pipeline, applies
 * the render states and points the attributes at client memory; presenting copies the back buffer,
 * flipped, into the window. GL objects for textures and surfaces are made on first use and carry
 * the context generation, so those of a replaced context are rebuilt, not reused. Targets keep
 * their top row at row 0, which scissoring, culling, screenshots and presentation rely on.
 * BackendReset has to open the context before the other GL work.
 */
#include "gl/GLDevice.h"

#include "Formats.h"
#include "VertexFormat.h"

#include "System/Log.h"
#include "d3dx/Image.h"
#include "gl/GLDirect3D.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace D3D8
{

namespace
{

// The GL object beside a resource; deleted with it while its context lives.
class GLObject final : public BackendData
{
public:
    // Takes ownership of a name generated in the current context and records that context's
    // generation, so Current can later tell whether the name still means anything.
    GLObject(GLDevice& device, GLuint name, bool texture)
        : m_Device(device), m_Name(name), m_Texture(texture), m_Generation(device.Generation())
    {
    }
    ~GLObject() override
    {
        // The object went with its context. Deleting by number now could destroy an unrelated
        // object that got the same name in the new context.
        if (m_Generation != m_Device.Generation())
            return;
        // The device must drop its cached attachment before the name is freed, because GL may hand
        // the same number to the next object.
        m_Device.ObjectDeleted(m_Name);
        if (m_Texture)
            glDeleteTextures(1, &m_Name);
        else
            glDeleteRenderbuffers(1, &m_Name);
    }
    GLuint Name() const { return m_Name; }
    bool Current() const { return m_Generation == m_Device.Generation(); }
    std::vector<unsigned> uploaded; // content version per level; 0 = never

private:
    // Used in the destructor, so this object must not outlive the device.
    GLDevice& m_Device;
    GLuint m_Name;
    bool m_Texture;
    unsigned m_Generation;
};

// The three values glTexImage2D takes: how GL stores the texels, then the layout and type of the
// pixels passed in. Renderbuffers use only the first.
struct GLFormat
{
    GLenum internal, format, type;
};

// Picks storage for render targets and depth buffers. Ordinary textures don't take their storage
// from here, since TextureObject uploads them as RGBA8 whatever their format.
GLFormat DeviceFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    case D3DFMT_D24X8:
        return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case D3DFMT_D32:
        return {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    // The stencil formats share one packed 24-bit depth and 8-bit stencil format, so D15S1 gets
    // more bits of both than it asks for.
    case D3DFMT_D24S8:
    case D3DFMT_D15S1:
    case D3DFMT_D24X4S4:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    default:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Tells which formats have no alpha of their own. Several of them are stored as RGBA8 here, so the
// alpha byte exists in GL and has to be overridden when it is read.
bool WithoutAlpha(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_R8G8B8 || format == D3DFMT_L8;
}

GLenum Compare(DWORD func)
{
    // Indexed directly by the D3DCMP value, which runs from 1 (never) to 8 (always). Entry 0 fills
    // the unused slot, so an unset function passes everything, as does a value above 8.
    static const GLenum kFuncs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func <= D3DCMP_ALWAYS ? kFuncs[func] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum Address(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// GL folds the minification and mip filters into one enum. Point and none count as nearest and
// other filters as linear, so linear with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(DWORD min, DWORD mip)
{
    const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
    // Without a mip filter the result must be a non-mipmap enum, which keeps sampling on the base
    // level even when the texture has more.
    if (mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLenum Mode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Needs a current context. atoi stops at the first dot, so a version string starting "3.3" gives
// 3; a null string gives 0, which fails the caller's check.
int GLMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version ? std::atoi(version) : 0;
}

} // namespace

GLDevice::GLDevice(GLDirect3D& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
    : DeviceCore(direct3D, type, behaviorFlags, parameters, caps), m_GL(direct3D)
{
}

GLDevice::~GLDevice()
{
    // Frees the single device slot, after which GLDirect3D::MakeDevice accepts a new device.
    m_GL.DeviceGone();
}

// Clears the cached attachment so that BindTarget attaches again, even if a new object receives
// the same name. Textures and renderbuffers are numbered separately, so a match may be with the
// other kind; that costs only one extra attach.
void GLDevice::ObjectDeleted(GLuint name)
{
    if (m_Color.name == name)
        m_Color = Attachment{};
    if (m_Depth.name == name)
        m_Depth = Attachment{};
}

// ---------------------------------------------------------------- window and context

HRESULT GLDevice::BackendReset(const D3DPRESENT_PARAMETERS& p)
{
    // SDL reads these attributes when it sets the video mode, so they have to come before
    // SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The condition becomes 1 or 0: swaps wait for the vertical retrace only in full screen with
    // an interval of one, and a windowed device asks for no wait.
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL,
                        !p.Windowed && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE);
    const Uint32 flags = SDL_OPENGL | (p.Windowed ? 0 : SDL_FULLSCREEN);
    bool opened = SDL_SetVideoMode(int(p.BackBufferWidth), int(p.BackBufferHeight), 0, flags) != nullptr;
    if (!opened && !p.Windowed)
    {
        // The adapter lists every standard size up to the desktop's; the X server may switch to fewer.
        Tprintf("WARNING> The screen can't switch to %u x %u (%s): a window of that size instead\n",
                p.BackBufferWidth, p.BackBufferHeight, SDL_GetError());
        opened = SDL_SetVideoMode(int(p.BackBufferWidth), int(p.BackBufferHeight), 0, SDL_OPENGL) != nullptr;
    }
    if (!opened)
    {
        Tprintf("ERROR> Can't open the %u x %u OpenGL display: %s\n", p.BackBufferWidth, p.BackBufferHeight,
                SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // Can be checked only now, because glGetString needs the context that the mode change has just
    // made.
    if (GLMajorVersion() < 3)
    {
        Tprintf("ERROR> The OpenGL device needs OpenGL 3.0 or later, this display gives %s\n",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return D3DERR_NOTAVAILABLE;
    }
    // SDL may have replaced the context along with the window.
    if (!m_Sentinel || !glIsTexture(m_Sentinel))
        MakeContextObjects();
    glViewport(0, 0, GLsizei(p.BackBufferWidth), GLsizei(p.BackBufferHeight));
    return D3D_OK;
}

// Sets up a fresh context, on the first reset and whenever the sentinel is gone. Old names are
// overwritten without being deleted, as they ended with their context.
void GLDevice::MakeContextObjects()
{
    // Turns every GLObject made earlier stale at once: TextureObject and RenderbufferObject will
    // replace it, and its destructor will leave GL alone.
    ++m_Generation;
    m_Pipeline.Forget();
    m_Color = m_Depth = Attachment{};
    glGenTextures(1, &m_Sentinel);
    // A generated name becomes a texture only when first bound; without this glIsTexture would
    // deny the sentinel and each reset would rebuild everything.
    glBindTexture(GL_TEXTURE_2D, m_Sentinel);
    glGenFramebuffers(1, &m_Framebuffer);
    glGenFramebuffers(1, &m_ReadFramebuffer);
    glGenFramebuffers(1, &m_ResolveFramebuffer);
    m_ResolveRenderbuffer = 0;
    // Zero sizes match no real back buffer, so the next multisampled read allocates its resolve
    // storage again.
    m_ResolveWidth = m_ResolveHeight = 0;
    glGenSamplers(D3D8_TEXTURE_STAGE_COUNT, m_Samplers);
    // Pixel rows are tightly packed on upload and read-back, so GL must not assume its default
    // four-byte row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Targets are drawn top row first, which keeps Direct3D's clockwise front faces counter-clockwise here.
    glFrontFace(GL_CCW);
    // Direct3D takes flat-shaded colours from a primitive's first vertex, while GL's default is
    // the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

void GLDevice::BackendShutdown()
{
    m_Pipeline.Release();
    glDeleteSamplers(D3D8_TEXTURE_STAGE_COUNT, m_Samplers);
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteFramebuffers(1, &m_ReadFramebuffer);
    glDeleteFramebuffers(1, &m_ResolveFramebuffer);
    // This renderbuffer exists only if a multisampled back buffer has been read.
    if (m_ResolveRenderbuffer)
        glDeleteRenderbuffers(1, &m_ResolveRenderbuffer);
    glDeleteTextures(1, &m_Sentinel);
}

// ---------------------------------------------------------------- GL objects of resources

GLuint GLDevice::TextureObject(Texture& texture)
{
    auto* object = static_cast<GLObject*>(texture.m_Backend.get());
    const D3DFORMAT format = texture.Format();
    const GLFormat gl = DeviceFormat(format);
    // The contents of such textures are produced by GL, so they get empty storage once and are
    // left out of the upload below, which would overwrite what was drawn.
    const bool deviceTarget = (texture.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    const UINT levels = texture.GetLevelCount();
    if (!object || !object->Current())
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        // A stale predecessor is destroyed by this assignment; its generation no longer matches,
        // so its old name isn't passed to GL.
        texture.m_Backend = std::make_unique<GLObject>(*this, name, true);
        object = static_cast<GLObject*>(texture.m_Backend.get());
        // Zero marks each level as not yet uploaded, so the loop below fills all of them on the
        // first pass.
        object->uploaded.assign(levels, 0);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL expects a full mip chain by default. Naming the last level, 2 for a three-level
        // texture, keeps a shorter chain complete and therefore sampleable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
        // Makes the sampler read alpha as one, whatever the stored fourth byte holds.
        if (WithoutAlpha(format))
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (deviceTarget)
            for (UINT level = 0; level < levels; ++level)
            {
                Surface& surface = texture.Level(level);
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(gl.internal), GLsizei(surface.Width()),
                             GLsizei(surface.Height()), 0, gl.format, gl.type, nullptr);
            }
    }
    glBindTexture(GL_TEXTURE_2D, object->Name());
    if (!deviceTarget)
    {
        std::vector<BYTE> rgba;
        for (UINT level = 0; level < levels; ++level)
        {
            Surface& surface = texture.Level(level);
            const unsigned version = surface.ContentVersion() + 1; // +1: a never-locked level uploads once
            // Compared for each level, so changing one mip level doesn't send the others again.
            if (object->uploaded[level] == version)
                continue;
            rgba.resize(size_t(surface.Width()) * surface.Height() * 4);
            UnpackToRGBA(format, surface.Bits(), rgba.data(), surface.Width() * surface.Height());
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(surface.Width()),
                         GLsizei(surface.Height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            object->uploaded[level] = version;
        }
    }
    return object->Name();
}

// Returns the renderbuffer behind a surface that isn't part of a texture, creating it on first use
// in this context. The object is kept on the surface's owner, and storage is allocated just once,
// from the size, format and sample count at that time.
GLuint GLDevice::RenderbufferObject(Surface& surface)
{
    ResourceCore& owner = surface.Owner();
    auto* object = static_cast<GLObject*>(owner.m_Backend.get());
    if (!object || !object->Current())
    {
        GLuint name = 0;
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        D3DSURFACE_DESC desc{};
        surface.GetDesc(&desc);
        // The enum values from D3DMULTISAMPLE_2_SAMPLES up equal their sample counts, so four
        // samples give 4. Zero asks for ordinary single-sampled storage.
        const GLsizei samples =
            desc.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES ? GLsizei(desc.MultiSampleType) : 0;
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, DeviceFormat(surface.Format()).internal,
                                         GLsizei(surface.Width()), GLsizei(surface.Height()));
        owner.m_Backend = std::make_unique<GLObject>(*this, name, false);
        object = static_cast<GLObject*>(owner.m_Backend.get());
    }
    return object->Name();
}

// Describes how a surface is attached: a texture level by the texture's name and level, any other
// surface by its renderbuffer. It may create or upload the object and change the active unit's
// texture binding.
GLDevice::Attachment GLDevice::AttachmentOf(Surface& surface, bool depth)
{
    Attachment attachment;
    if (Texture* texture = surface.Container())
    {
        attachment.name = TextureObject(*texture);
        attachment.texture = true;
        attachment.level = GLint(surface.Level());
    }
    else
    {
        attachment.name = RenderbufferObject(surface);
    }
    // With a stencil part, as in D24S8, the object goes to the combined point; D16 goes to the
    // depth point alone.
    attachment.point = !depth                         ? GL_COLOR_ATTACHMENT0
                       : HasStencil(surface.Format()) ? GL_DEPTH_STENCIL_ATTACHMENT
                                                      : GL_DEPTH_ATTACHMENT;
    return attachment;
}

// Binds the draw framebuffer with the current target and depth buffer. Returns false, and the
// caller skips its work, when there is no colour target or GL rejects the pair.
bool GLDevice::BindTarget()
{
    auto* colorSurface = static_cast<Surface*>(State().renderTarget);
    auto* depthSurface = static_cast<Surface*>(State().depthStencil);
    if (!colorSurface)
        return false;
    const Attachment color = AttachmentOf(*colorSurface, false);
    const Attachment depth = depthSurface ? AttachmentOf(*depthSurface, true) : Attachment{};
    // Bound on every call, even with unchanged attachments, because presenting and screenshots
    // leave other framebuffers bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    // Attaching and checking completeness happen only on a change; otherwise m_Complete still
    // holds the answer for this pair.
    if (color != m_Color || depth != m_Depth)
    {
        const auto attach = [](const Attachment& a, GLenum point)
        {
            if (a.texture)
                glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, a.name, a.level);
            else
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, a.name);
        };
        attach(color, GL_COLOR_ATTACHMENT0);
        // Empties both depth and stencil first. Going from D24S8 to D16 would otherwise leave the
        // old stencil buffer attached beside the new depth buffer.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depth.name)
            attach(depth, depth.point);
        m_Color = color;
        m_Depth = depth;
        m_Complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Logged once per device, since the same pair would come back on every draw.
        if (!m_Complete && !m_ReportedIncomplete)
        {
            Tprintf("ERROR> The OpenGL device can't draw into this render target and depth buffer pair\n");
            m_ReportedIncomplete = true;
        }
    }
    return m_Complete;
}

// ---------------------------------------------------------------- frame

void GLDevice::BackendClear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil)
{
    if (!BindTarget())
        return;
    const D3DVIEWPORT8& vp = State().viewport;
    // GL clears obey the write masks, so masks left by an earlier draw must be opened. ApplyStates
    // sets the colour mask again before the next draw, and the depth mask when depth testing is
    // on.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // D3DCOLOR is packed as ARGB from the top byte down: 0x80FF0000 gives red 1.0, green and blue
    // 0 and alpha 128/255, about 0.5.
    const std::array<float, 4> c = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                                    (color & 0xFF) / 255.0f, (color >> 24) / 255.0f};
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        bits |= GL_STENCIL_BUFFER_BIT;
    // A clear covers the viewport, or the given rectangles within it.
    glEnable(GL_SCISSOR_TEST);
    const LONG left = LONG(vp.X), top = LONG(vp.Y), right = LONG(vp.X + vp.Width),
               bottom = LONG(vp.Y + vp.Height);
    const D3DRECT whole{left, top, right, bottom};
    // With no rectangles the loop still runs once, using the whole viewport.
    for (DWORD i = 0; i < std::max<DWORD>(rectCount, 1); ++i)
    {
        const D3DRECT& r = rectCount ? rects[i] : whole;
        // Clips to the viewport: with one spanning x from 0 to 640, a rectangle from 600 to 700
        // clears 600 to 640. An empty result is skipped, as glScissor rejects negative sizes.
        const LONG x1 = std::max(r.x1, left), y1 = std::max(r.y1, top);
        const LONG x2 = std::min(r.x2, right), y2 = std::min(r.y2, bottom);
        if (x2 <= x1 || y2 <= y1)
            continue;
        // The top coordinate needs no flip because row 0 of a target is its top row.
        glScissor(x1, y1, x2 - x1, y2 - y1);
        glClear(bits);
    }
    // Left enabled, the last rectangle would also cut off later draws and framebuffer blits.
    glDisable(GL_SCISSOR_TEST);
}

// Leaves a single-sampled framebuffer on the read binding for BackendPresent and SaveScreenshot.
// In the multisampled case it also changes the draw binding, so a caller that draws or blits
// afterwards must bind its own.
void GLDevice::BindBackBufferForReading()
{
    Surface& back = BackBuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              RenderbufferObject(back));
    D3DSURFACE_DESC desc{};
    back.GetDesc(&desc);
    if (desc.MultiSampleType < D3DMULTISAMPLE_2_SAMPLES)
        return;
    // Multisampled pixels are resolved first; a resolve can't also flip.
    if (m_ResolveWidth != back.Width() || m_ResolveHeight != back.Height())
    {
        if (m_ResolveRenderbuffer)
            glDeleteRenderbuffers(1, &m_ResolveRenderbuffer);
        glGenRenderbuffers(1, &m_ResolveRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_ResolveRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(back.Width()), GLsizei(back.Height()));
        m_ResolveWidth = back.Width();
        m_ResolveHeight = back.Height();
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ResolveFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              m_ResolveRenderbuffer);
    const GLint w = GLint(back.Width()), h = GLint(back.Height());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ResolveFramebuffer);
}

HRESULT GLDevice::BackendPresent()
{
    BindBackBufferForReading();
    // Has to follow the call above, which may have left the resolve framebuffer bound for drawing.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = GLint(BackBuffer().Width()), h = GLint(BackBuffer().Height());
    // The destination runs from h down to 0, so row 0, the top of the image, lands at the top of
    // the window, whose GL origin is at the bottom.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapBuffers();
    return D3D_OK;
}

bool GLDevice::SaveScreenshot(const char* path)
{
    Surface& back = BackBuffer();
    BindBackBufferForReading();
    std::vector<BYTE> rgba(size_t(back.Width()) * back.Height() * 4);
    // Rows arrive top first, as they are stored, so the image isn't flipped here.
    glReadPixels(0, 0, GLsizei(back.Width()), GLsizei(back.Height()), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The renderbuffer's alpha may hold whatever blending left there; setting it to 255 keeps the
    // saved picture opaque.
    if (WithoutAlpha(back.Format()))
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 0xFF;
    std::string error;
    if (!WritePng(path, back.Width(), back.Height(), rgba.data(), error))
    {
        Tprintf("ERROR> Can't write the screenshot '%s': %s\n", path, error.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- drawing

StageTextures GLDevice::BindTextures()
{
    StageTextures textures;
    const DeviceState& s = State();
    for (DWORD i = 0; i < D3D8_TEXTURE_STAGE_COUNT; ++i)
    {
        const auto& t = s.stageStates[i];
        // The first disabled stage ends the chain, so later stages are ignored even if they have
        // textures.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        glActiveTexture(GL_TEXTURE0 + i);
        if (!s.textures[i])
        {
            glBindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        auto& texture = static_cast<Texture&>(ResourceOf(s.textures[i]));
        // Called for its effect: it uploads changed levels and leaves the texture bound on the
        // unit selected above.
        TextureObject(texture);
        const bool depth = IsDepthFormat(texture.Format());
        textures.kind[i] = depth ? StageTexture::Depth : StageTexture::Color;
        textures.depthBits[i] = DepthBits(texture.Format());
        const GLuint sampler = m_Samplers[i];
        glBindSampler(i, sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Address(t[D3DTSS_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Address(t[D3DTSS_ADDRESSV])));
        const DWORD border = t[D3DTSS_BORDERCOLOR];
        const float borderColor[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                                      (border & 0xFF) / 255.0f, (border >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
        const DWORD mag = t[D3DTSS_MAGFILTER];
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            GLint(MinFilter(t[D3DTSS_MINFILTER], t[D3DTSS_MIPFILTER])));
        float bias = 0.0f;
        // The state holds the bits of a float in a DWORD, so they are copied, not converted:
        // 0xBF800000 means -1.0.
        std::memcpy(&bias, &t[D3DTSS_MIPMAPLODBIAS], sizeof(bias));
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias);
        // Depth textures return the result of comparing against the reference coordinate, not the
        // stored depth. The mode is set both ways because the stage's sampler is reused for colour
        // textures.
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, depth ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    // Restores unit 0, so that texture bindings made outside this loop don't land on the last
    // stage.
    glActiveTexture(GL_TEXTURE0);
    return textures;
}

void GLDevice::ApplyStates()
{
    const DeviceState& s = State();
    const D3DVIEWPORT8& vp = s.viewport;
    glViewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    // With depth testing off GL writes no depth either, so the mask needs no change in the other
    // branch.
    if (s.depthStencil && s.RenderState(D3DRS_ZENABLE) != D3DZB_FALSE)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(s.RenderState(D3DRS_ZFUNC)));
        glDepthMask(s.RenderState(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    const DWORD bias = s.RenderState(D3DRS_ZBIAS);
    if (bias)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A larger Z bias means nearer to the viewer, hence the minus sign: a bias of 2 moves
        // depth by -2 of the buffer's smallest steps.
        glPolygonOffset(0.0f, -float(bias));
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (s.RenderState(D3DRS_ALPHABLENDENABLE))
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(s.RenderState(D3DRS_SRCBLEND)), BlendFactor(s.RenderState(D3DRS_DESTBLEND)));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    if (s.RenderState(D3DRS_ALPHATESTENABLE))
    {
        glEnable(GL_ALPHA_TEST);
        // The reference is an 8-bit number and GL wants 0 to 1, so 128 becomes about 0.502.
        glAlphaFunc(Compare(s.RenderState(D3DRS_ALPHAFUNC)),
                    float(s.RenderState(D3DRS_ALPHAREF) & 0xFF) / 255.0f);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
    }
    const DWORD cull = s.RenderState(D3DRS_CULLMODE);
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW)
    {
        glEnable(GL_CULL_FACE);
        // GL's counter-clockwise front faces are Direct3D's clockwise ones, so culling CCW removes
        // GL's back faces and culling CW its front faces.
        glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }
    const DWORD fill = s.RenderState(D3DRS_FILLMODE);
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                     : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                 : GL_FILL);
    const DWORD mask = s.RenderState(D3DRS_COLORWRITEENABLE);
    // Bits 0 to 3 stand for red, green, blue and alpha; a mask of 7 writes colour and keeps the
    // target's alpha.
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    if (s.RenderState(D3DRS_MULTISAMPLEANTIALIAS))
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

// Points the attributes into the caller's vertex memory. With no buffers bound, GL takes the
// pointers as client addresses, so that memory must stay valid until the draw call has been made.
void GLDevice::BindAttributes(const DrawCall& draw, const VertexLayout& layout)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // An array left enabled by an earlier draw would make GL read through its old pointer.
    for (GLuint location = 0; location < kTexAttribute0 + 8; ++location)
        glDisableVertexAttribArray(location);
    const GLsizei stride = GLsizei(draw.stride);
    const auto bind = [&](GLuint location, GLint size, GLenum type, GLboolean normalized, int offset)
    {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalized, stride, draw.vertices + offset);
    };
    // Transformed vertices carry a fourth position float; others have three, so blend data starts
    // at byte 12.
    bind(kPositionAttribute, layout.transformed ? 4 : 3, GL_FLOAT, GL_FALSE, 0);
    // When the last blend value holds packed matrix indices it isn't a weight: four values then
    // give three weights at byte 12 and indices at 12 + 4 * 3 = 24.
    const UINT weights = layout.blendValues - (layout.lastBetaIndices ? 1 : 0);
    if (weights > 0)
        bind(kWeightsAttribute, GLint(std::min(weights, 4u)), GL_FLOAT, GL_FALSE, 12);
    if (layout.lastBetaIndices)
        bind(kIndicesAttribute, 4, GL_UNSIGNED_BYTE, GL_FALSE, int(12 + 4 * weights));
    if (layout.normal >= 0)
        bind(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, layout.normal);
    // Packed colours are B, G, R, A in memory.
    if (layout.diffuse >= 0)
        bind(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, layout.diffuse);
    if (layout.specular >= 0)
        bind(kSpecularAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, layout.specular);
    for (UINT set = 0; set < layout.texSets; ++set)
        bind(kTexAttribute0 + set, GLint(layout.texComponents[set]), GL_FLOAT, GL_FALSE, layout.tex[set]);
}

// Runs one draw; the order matters, since the pipeline is prepared from what BindTextures found. A
// draw whose target or pipeline isn't ready is dropped without an error to the caller.
void GLDevice::BackendDraw(const DrawCall& draw)
{
    const DWORD shader = State().vertexShader;
    if (VertexShaders::IsShaderHandle(shader))
    {
        if (!m_ReportedShader)
            Tprintf("WARNING> The OpenGL device keeps vertex shaders but does not run them; their draws are "
                    "skipped\n");
        m_ReportedShader = true;
        return;
    }
    if (!BindTarget())
        return;
    // Past the handle check, the value is a vertex format code, from which the attribute offsets
    // are worked out.
    const VertexLayout layout = LayoutOf(shader);
    const StageTextures textures = BindTextures();
    if (!m_Pipeline.Prepare(State(), shader, layout, textures))
        return;
    ApplyStates();
    BindAttributes(draw, layout);
    // With no element buffer bound, the indices too are read straight from client memory.
    if (draw.indices)
        glDrawElements(Mode(draw.type), GLsizei(draw.indexCount),
                       draw.indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       draw.indices);
    else
        glDrawArrays(Mode(draw.type), GLint(draw.firstVertex), GLsizei(draw.vertexCount));
}

} // namespace D3D8
