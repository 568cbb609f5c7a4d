/*
 * Chooses the back-end and creates its Direct3D object. SelectBackend must run before
 * Direct3DCreate8, since a later change does not affect objects that already exist.
 */
#include "DeviceCore.h"

#include "System/Log.h"
#include "d3d8/Backend.h"
#include "d3d8/d3d8.h"
#include "gl/GLDirect3D.h"
#include "null/RecordingDevice.h"

namespace D3D8
{

namespace
{

// The recording back-end is used unless SelectBackend is called.
Backend g_backend = Backend::Recording;

} // namespace

void SelectBackend(Backend backend)
{
    g_backend = backend;
}

Backend SelectedBackend()
{
    return g_backend;
}

bool SaveScreenshot(IDirect3DDevice8* device, const char* path)
{
    DeviceCore* core = CoreOf(device);
    // The path is tested here too, so core receives a non-null name.
    if (!core || !path)
    {
        Tprintf("ERROR> Can't save a screenshot without a device and a file name\n");
        return false;
    }
    return core->SaveScreenshot(path);
}

} // namespace D3D8

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    // A version mismatch gives null, so callers must test the result.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    if (D3D8::SelectedBackend() == D3D8::Backend::OpenGL)
        return D3D8::GLDirect3D::Create();
    return new D3D8::RecordingDirect3D();
}
