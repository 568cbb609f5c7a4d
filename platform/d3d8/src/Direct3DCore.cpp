/*
 * Answers the adapter queries and starts device creation for the single default adapter. Each
 * method validates its arguments and then hands the real question to a virtual function of the
 * back-end. A bad argument gives D3DERR_INVALIDCALL, while a valid question with a negative answer
 * gives D3DERR_NOTAVAILABLE. DeviceCore uses the same queries when it creates textures and depth
 * surfaces.
 */
#include "Direct3DCore.h"

namespace D3D8
{

namespace
{

// The shared gate for the device queries and CreateDevice: the default adapter with a hardware or
// reference device.
bool KnownDevice(UINT adapter, D3DDEVTYPE type)
{
    return adapter == D3DADAPTER_DEFAULT && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF);
}

} // namespace

ULONG Direct3DCore::AddRef()
{
    return ++m_Refs;
}

ULONG Direct3DCore::Release()
{
    // Kept in a local because m_Refs no longer exists after the delete.
    const ULONG left = --m_Refs;
    if (left == 0)
        delete this;
    return left;
}

UINT Direct3DCore::GetAdapterModeCount(UINT adapter)
{
    return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(Modes().size()) : 0;
}

HRESULT Direct3DCore::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter != D3DADAPTER_DEFAULT || !displayMode)
        return D3DERR_INVALIDCALL;
    // One list serves both the bounds check and the read, so the index stays valid even if Modes
    // would answer differently next time.
    const std::vector<D3DDISPLAYMODE> modes = Modes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT Direct3DCore::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    if (adapter != D3DADAPTER_DEFAULT || !displayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = DesktopMode();
    return D3D_OK;
}

// The adapter format and resource type are ignored, so the answer depends on usage and checkFormat
// alone.
HRESULT Direct3DCore::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                        D3DRESOURCETYPE, D3DFORMAT checkFormat)
{
    if (!KnownDevice(adapter, type))
        return D3DERR_INVALIDCALL;
    return FormatSupported(usage, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3DCore::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    if (!KnownDevice(adapter, type))
        return D3DERR_INVALIDCALL;
    return DepthStencilMatches(renderTargetFormat, depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3DCore::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                                 D3DMULTISAMPLE_TYPE multiSample)
{
    if (!KnownDevice(adapter, type))
        return D3DERR_INVALIDCALL;
    // No multisampling is accepted for any surface format without asking the back-end. The
    // windowed argument plays no part.
    if (multiSample == D3DMULTISAMPLE_NONE)
        return D3D_OK;
    return MultiSampleSupported(surfaceFormat, multiSample) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3DCore::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (!KnownDevice(adapter, type) || !caps)
        return D3DERR_INVALIDCALL;
    // A failure returned here leaves caps unwritten.
    const HRESULT failure = TakeFailure(Call::GetDeviceCaps);
    if (FAILED(failure))
        return failure;
    *caps = Caps(type);
    return D3D_OK;
}

HRESULT Direct3DCore::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // One window is enough: either the focus window or the one in the presentation parameters.
    if (!KnownDevice(adapter, type) || !parameters || (!focusWindow && !parameters->hDeviceWindow))
        return D3DERR_INVALIDCALL;
    // Isolates the vertex processing flags so they can be compared as a whole. Other behaviour
    // flags are not checked and still reach MakeDevice.
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one mode must be set. Software and hardware together match none of the three
    // constants, and neither does 0, so both are refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::CreateDevice);
    if (FAILED(failure))
        return failure;
    // parameters was checked for null above, so it can be passed on as a reference.
    return MakeDevice(type, behaviorFlags, *parameters, device);
}

} // namespace D3D8
