// The Direct3D object behind both back-ends: argument checks and reference
// counting; each back-end answers the adapter questions and makes devices.
#pragma once

#include "d3d8/RecordingControls.h"
#include "d3d8/d3d8.h"

#include <vector>

namespace D3D8
{

// Back-ends derive from this class and implement the pure virtual functions; the public methods
// check arguments before calling them.
class Direct3DCore : public IDirect3D8
{
public:
    ULONG AddRef() override;
    // Destroys the object when the count reaches 0, so the pointer must not be used after the last
    // release.
    ULONG Release() override;

    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

    // Lets a back-end make the given call fail: an override returns an error code, which the
    // caller passes on unchanged. The default lets every call through.
    virtual HRESULT TakeFailure(Call) { return D3D_OK; }

protected:
    // Protected so that outside code has to use Release, and virtual so that its delete also
    // destroys the derived class.
    virtual ~Direct3DCore() = default;

    // A mode's position in this list is the index EnumAdapterModes takes.
    virtual std::vector<D3DDISPLAYMODE> Modes() = 0;
    virtual D3DDISPLAYMODE DesktopMode() = 0;
    // Receives the usage flags too, so one format can be accepted for one use and refused for
    // another.
    virtual bool FormatSupported(DWORD usage, D3DFORMAT format) = 0;
    virtual bool DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) = 0;
    // Not asked about D3DMULTISAMPLE_NONE.
    virtual bool MultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) = 0;
    virtual D3DCAPS8 Caps(D3DDEVTYPE type) = 0;
    // Makes and initialises a device; the arguments are checked.
    virtual HRESULT MakeDevice(D3DDEVTYPE type, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                               IDirect3DDevice8** device) = 0;

private:
    // Starts at 1 for the creator, so one Release without any AddRef destroys the object.
    ULONG m_Refs = 1;
};

} // namespace D3D8
