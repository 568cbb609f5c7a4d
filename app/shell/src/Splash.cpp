// The splash image: the logo in the chosen language on white, drawn straight through the device and
// presented once, so that it stays on screen while the long loads of start-up run.
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "Math/Mat4.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "Vorn/MyApp.h"
#include "d3d8/d3d8.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr const char* LocalisedLogo = "database/editor_logo_lang=";
constexpr const char* DatabaseLogo = "database/editor_logo";
constexpr const char* SystemLogo = "data/system/editor_logo";

struct SplashVertex
{
    float x, y, z;
    std::uint32_t Diffuse;
    float u, v;
};
static_assert(sizeof(SplashVertex) == 24, "the vertex format's layout");

constexpr DWORD SplashFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t White = 0xFFFFFFFF;
constexpr UINT QuadBytes = 4 * sizeof(SplashVertex);

bool PngExists(const System::TString& name)
{
    const System::FileAccessor* files = System::FileAccessor::Inst();
    return files && files->Exists(name + ".png");
}

// The localised logo, else the database's, else the system's (taken unchecked).
System::TString ChooseLogo()
{
    const Localization::LocaleManager* locales = Localization::LocaleManager::Inst();
    const Localization::Locale* locale = locales ? locales->GetCurrentLocale() : nullptr;
    if (locale)
    {
        const System::TString localised = System::TString(LocalisedLogo) + locale->GetName();
        if (PngExists(localised))
            return localised;
    }
    if (PngExists(DatabaseLogo))
        return DatabaseLogo;
    return SystemLogo;
}

// The quad's vertices in clip space; the image keeps its 4:3 shape, fills the height and is centred.
bool FillQuad(IDirect3DVertexBuffer8& buffer, float halfWidth)
{
    const SplashVertex quad[4] = {
        {-halfWidth, -1.0f, 1.0f, White, 0.0f, 1.0f},
        {halfWidth, -1.0f, 1.0f, White, 1.0f, 1.0f},
        {-halfWidth, 1.0f, 1.0f, White, 0.0f, 0.0f},
        {halfWidth, 1.0f, 1.0f, White, 1.0f, 0.0f},
    };
    BYTE* data = nullptr;
    if (FAILED(buffer.Lock(0, QuadBytes, &data, 0)) || !data)
        return false;
    std::memcpy(data, quad, QuadBytes);
    buffer.Unlock();
    return true;
}

void DrawQuad(IDirect3DDevice8& device, IDirect3DVertexBuffer8& buffer, IDirect3DBaseTexture8* texture)
{
    D3DMATRIX identity;
    std::memcpy(identity.m, Math::Mat4::Identity.m, sizeof(identity.m));
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, White, 1.0f, 0);
    device.BeginScene();
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetTexture(0, texture);
    device.SetTransform(D3DTS_WORLD, &identity);
    device.SetTransform(D3DTS_VIEW, &identity);
    device.SetTransform(D3DTS_PROJECTION, &identity);
    device.SetStreamSource(0, &buffer, sizeof(SplashVertex));
    device.SetVertexShader(SplashFormat);
    device.SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device.EndScene();
    device.Present(nullptr, nullptr, nullptr, nullptr);
    device.SetStreamSource(0, nullptr, 0);
    device.SetTexture(0, nullptr);
}

} // namespace

void MyApp::ShowSplash()
{
    New3D::TextureManager* textures = New3D::TextureManager::Inst();
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    IDirect3DDevice8* device = renderer ? renderer->GetDirect3DDevice() : nullptr;
    if (!textures || !device)
        return;
    // A logo that cannot be loaded leaves the stage empty: a white screen, reported by the texture manager.
    const System::EntityId logo = textures->LoadAndInstanciateBlocking(ChooseLogo(), 0, 0);
    const New3D::DX8Texture* texture = textures->QueryInlined(logo);
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);
    const float halfWidth = (4.0f / 3.0f) / (float(width) / float(height));

    // Without its vertex buffer no splash is shown; start-up goes on.
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (SUCCEEDED(device->CreateVertexBuffer(QuadBytes, D3DUSAGE_WRITEONLY, SplashFormat, D3DPOOL_MANAGED,
                                             &buffer)) &&
        buffer)
    {
        if (FillQuad(*buffer, halfWidth))
            DrawQuad(*device, *buffer, texture ? texture->GetNativeData() : nullptr);
        buffer->Release();
    }
    if (logo)
        textures->RemoveInstance(logo);
}
