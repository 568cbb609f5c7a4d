// The recording back-end's test controls: the adapter answers and failure
// switches its devices read (RecordingSetup), and each device's own face
// (device loss, live resources, creation values, shader tokens, the call log).
//
// The recording back-end draws nothing: it keeps every state, buffer and
// texture in memory and logs each call that reaches the frame (CallLog.h).
#pragma once

#include "System/Singleton.h"
#include "d3d8/CallLog.h"
#include "d3d8/d3d8.h"

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace D3D8
{

// Calls of the recording back-end that can be told to fail.
enum class Call
{
    CreateDevice,
    Reset,
    Present,
    BeginScene,
    EndScene,
    Clear,
    CreateTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateDepthStencilSurface,
    CreateVertexShader,
    CreateRenderToSurface,
    Lock, // every Lock and LockRect
    GetSurfaceLevel,
    GetDeviceCaps,
    SetRenderTarget,
    EndStateBlock,
    Draw, // every Draw call
    Count
};

constexpr unsigned kAlways = std::numeric_limits<unsigned>::max();

// Adapter answers and failure switches, process-wide: they are read by the
// recording Direct3D object and its devices when they are asked.
class RecordingSetup : public System::Singleton<RecordingSetup>
{
public:
    // Made with the defaults on the first call; it lives as long as the process.
    static RecordingSetup& Inst();

    // Back to the defaults: a HAL and REF device with vs.1.1, 4 blend matrices up to
    // index 255 and every cap the renderer asks for; a 1024 x 768 X8R8G8B8 desktop with
    // 640 x 480, 800 x 600 and 1024 x 768 in X8R8G8B8 and R5G6B5; every format check
    // passes; no multisampling; no failures.
    void Defaults();

    D3DCAPS8& Caps(D3DDEVTYPE type);
    std::vector<D3DDISPLAYMODE>& Modes();
    D3DDISPLAYMODE& DesktopMode();

    // CheckDeviceFormat answers for (usage, format); the adapter format and the resource type are not looked
    // at.
    void SetFormatSupported(DWORD usage, D3DFORMAT format, bool supported);
    bool IsFormatSupported(DWORD usage, D3DFORMAT format) const;
    void SetDepthStencilMatch(D3DFORMAT renderTarget, D3DFORMAT depthStencil, bool matches);
    bool DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) const;
    void SetMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, bool supported);
    bool IsMultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) const;

    // How many presented frames a device's call log keeps besides the frame being drawn (default 1; kAlways:
    // every frame): each Present drops the frames before them, so a long run keeps its memory flat.
    void SetKeptFrames(unsigned frames) { m_KeptFrames = frames; }
    unsigned KeptFrames() const { return m_KeptFrames; }

    // The next `times` calls of that kind fail with result (kAlways: until cleared).
    void FailCall(Call call, HRESULT result, unsigned times = kAlways);
    void ClearFailures();
    // D3D_OK, or the failure due for this call (counting it down).
    HRESULT TakeFailure(Call call);

private:
    friend class System::Singleton<RecordingSetup>;
    RecordingSetup();
    ~RecordingSetup() = default;

    D3DCAPS8 m_HalCaps{};
    D3DCAPS8 m_RefCaps{};
    std::vector<D3DDISPLAYMODE> m_Modes;
    D3DDISPLAYMODE m_Desktop{};
    std::set<std::pair<DWORD, D3DFORMAT>> m_UnsupportedFormats;
    std::set<std::pair<D3DFORMAT, D3DFORMAT>> m_UnmatchedDepthStencils;
    std::set<std::pair<D3DFORMAT, D3DMULTISAMPLE_TYPE>> m_MultiSamples;
    struct Failure
    {
        HRESULT result = D3D_OK;
        unsigned times = 0;
    };
    Failure m_Failures[static_cast<int>(Call::Count)];
    unsigned m_KeptFrames = 1;
};

enum class CooperativeLevel
{
    Ready,
    Lost,
    NotReset
};

// The recording device's own face.
class IRecordingDevice
{
public:
    // The recording device behind an interface, or null for other back-ends.
    static IRecordingDevice* From(IDirect3DDevice8* device);

    // The calls of the frames kept (RecordingSetup::SetKeptFrames) and of the frame being drawn.
    virtual const std::vector<LoggedEntry>& Log() const = 0;
    virtual void ClearLog() = 0;
    // Lost: TestCooperativeLevel, Present and Reset report D3DERR_DEVICELOST;
    // NotReset: TestCooperativeLevel reports D3DERR_DEVICENOTRESET until a Reset succeeds.
    virtual void SetCooperativeLevel(CooperativeLevel level) = 0;
    // Resources alive in a pool (referenced by the application or bound).
    virtual unsigned LiveResources(D3DPOOL pool) const = 0;
    // The behaviour flags and device type the device was created with.
    virtual DWORD BehaviorFlags() const = 0;
    virtual D3DDEVTYPE DeviceType() const = 0;
    virtual const D3DPRESENT_PARAMETERS& PresentParameters() const = 0;
    // Tokens of a vertex shader; empty for an unknown handle.
    virtual std::vector<DWORD> ShaderFunction(DWORD handle) const = 0;
    virtual std::vector<DWORD> ShaderDeclaration(DWORD handle) const = 0;

protected:
    ~IRecordingDevice() = default;
};

} // namespace D3D8
