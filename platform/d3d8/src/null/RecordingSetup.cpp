/*
 * Keeps the answers and planned failures that the recording back-end gives, in one shared instance
 * that starts from defaults. Callers edit caps, modes and the desktop through the returned
 * references, and the rest through setters. Formats and depth-stencil pairs count as supported
 * until listed as exceptions, while multisampling counts as unsupported until listed. Changes last
 * until Defaults puts everything back.
 */
#include "d3d8/RecordingControls.h"

namespace D3D8
{

namespace
{

// The struct starts zeroed, so a capability not set here reads as absent. HAL and REF differ only
// in DeviceType.
D3DCAPS8 DefaultCaps(D3DDEVTYPE type)
{
    D3DCAPS8 caps{};
    caps.DeviceType = type;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;
    caps.TextureOpCaps = D3DTEXOPCAPS_MULTIPLYADD;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 2048;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxVertexBlendMatrixIndex = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.MaxVertexShaderConst = D3D8_VERTEX_SHADER_CONSTANT_COUNT;
    return caps;
}

} // namespace

RecordingSetup& RecordingSetup::Inst()
{
    return CreateInstance();
}

RecordingSetup::RecordingSetup()
{
    Defaults();
}

void RecordingSetup::Defaults()
{
    m_HalCaps = DefaultCaps(D3DDEVTYPE_HAL);
    m_RefCaps = DefaultCaps(D3DDEVTYPE_REF);
    m_Modes.clear();
    // Gives six modes: the three sizes in 16-bit colour, then the same three in 32-bit. The list
    // was cleared first, so calling Defaults again doesn't double it.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
        for (auto size : {std::pair<UINT, UINT>{640, 480}, {800, 600}, {1024, 768}})
            m_Modes.push_back(D3DDISPLAYMODE{size.first, size.second, 60, format});
    m_Desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    m_UnsupportedFormats.clear();
    m_UnmatchedDepthStencils.clear();
    m_MultiSamples.clear();
    m_KeptFrames = 1;
    ClearFailures();
}

// Any type other than REF, a software device included, gets the HAL caps.
D3DCAPS8& RecordingSetup::Caps(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_REF ? m_RefCaps : m_HalCaps;
}

std::vector<D3DDISPLAYMODE>& RecordingSetup::Modes()
{
    return m_Modes;
}

D3DDISPLAYMODE& RecordingSetup::DesktopMode()
{
    return m_Desktop;
}

void RecordingSetup::SetFormatSupported(DWORD usage, D3DFORMAT format, bool supported)
{
    if (supported)
        m_UnsupportedFormats.erase({usage, format});
    else
        m_UnsupportedFormats.insert({usage, format});
}

bool RecordingSetup::IsFormatSupported(DWORD usage, D3DFORMAT format) const
{
    return m_UnsupportedFormats.count({usage, format}) == 0;
}

void RecordingSetup::SetDepthStencilMatch(D3DFORMAT renderTarget, D3DFORMAT depthStencil, bool matches)
{
    if (matches)
        m_UnmatchedDepthStencils.erase({renderTarget, depthStencil});
    else
        m_UnmatchedDepthStencils.insert({renderTarget, depthStencil});
}

bool RecordingSetup::DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) const
{
    return m_UnmatchedDepthStencils.count({renderTarget, depthStencil}) == 0;
}

void RecordingSetup::SetMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, bool supported)
{
    if (supported)
        m_MultiSamples.insert({format, type});
    else
        m_MultiSamples.erase({format, type});
}

// No multisampling is accepted whatever the set holds, so switching D3DMULTISAMPLE_NONE off has no
// effect.
bool RecordingSetup::IsMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) const
{
    return type == D3DMULTISAMPLE_NONE || m_MultiSamples.count({format, type}) != 0;
}

// Replaces an earlier plan for the same call; the counts don't add up. Zero times disarms it.
void RecordingSetup::FailCall(Call call, HRESULT result, unsigned times)
{
    m_Failures[static_cast<int>(call)] = Failure{result, times};
}

void RecordingSetup::ClearFailures()
{
    for (Failure& failure : m_Failures)
        failure = Failure{};
}

// With times at 2, two calls return the result and the third returns D3D_OK.
HRESULT RecordingSetup::TakeFailure(Call call)
{
    Failure& failure = m_Failures[static_cast<int>(call)];
    if (failure.times == 0)
        return D3D_OK;
    // kAlways is not counted down, so it lasts until ClearFailures or another FailCall.
    if (failure.times != kAlways)
        --failure.times;
    return failure.result;
}

} // namespace D3D8
