#include "d3d8/RecordingControls.h"

namespace D3D8
{

namespace
{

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
    static RecordingSetup setup;
    return setup;
}

RecordingSetup::RecordingSetup()
{
    Defaults();
}

void RecordingSetup::Defaults()
{
    halCaps_ = DefaultCaps(D3DDEVTYPE_HAL);
    refCaps_ = DefaultCaps(D3DDEVTYPE_REF);
    modes_.clear();
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
        for (auto size : {std::pair<UINT, UINT>{640, 480}, {800, 600}, {1024, 768}})
            modes_.push_back(D3DDISPLAYMODE{size.first, size.second, 60, format});
    desktop_ = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    unsupportedFormats_.clear();
    unmatchedDepthStencils_.clear();
    multiSamples_.clear();
    ClearFailures();
}

D3DCAPS8& RecordingSetup::Caps(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_REF ? refCaps_ : halCaps_;
}

std::vector<D3DDISPLAYMODE>& RecordingSetup::Modes()
{
    return modes_;
}

D3DDISPLAYMODE& RecordingSetup::DesktopMode()
{
    return desktop_;
}

void RecordingSetup::SetFormatSupported(DWORD usage, D3DFORMAT format, bool supported)
{
    if (supported)
        unsupportedFormats_.erase({usage, format});
    else
        unsupportedFormats_.insert({usage, format});
}

bool RecordingSetup::IsFormatSupported(DWORD usage, D3DFORMAT format) const
{
    return unsupportedFormats_.count({usage, format}) == 0;
}

void RecordingSetup::SetDepthStencilMatch(D3DFORMAT renderTarget, D3DFORMAT depthStencil, bool matches)
{
    if (matches)
        unmatchedDepthStencils_.erase({renderTarget, depthStencil});
    else
        unmatchedDepthStencils_.insert({renderTarget, depthStencil});
}

bool RecordingSetup::DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) const
{
    return unmatchedDepthStencils_.count({renderTarget, depthStencil}) == 0;
}

void RecordingSetup::SetMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, bool supported)
{
    if (supported)
        multiSamples_.insert({format, type});
    else
        multiSamples_.erase({format, type});
}

bool RecordingSetup::IsMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) const
{
    return type == D3DMULTISAMPLE_NONE || multiSamples_.count({format, type}) != 0;
}

void RecordingSetup::FailCall(Call call, HRESULT result, unsigned times)
{
    failures_[static_cast<int>(call)] = Failure{result, times};
}

void RecordingSetup::ClearFailures()
{
    for (Failure& failure : failures_)
        failure = Failure{};
}

HRESULT RecordingSetup::TakeFailure(Call call)
{
    Failure& failure = failures_[static_cast<int>(call)];
    if (failure.times == 0)
        return D3D_OK;
    if (failure.times != kAlways)
        --failure.times;
    return failure.result;
}

} // namespace D3D8
