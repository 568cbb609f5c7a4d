// The OpenGL back-end's Direct3D object: SDL's video with the one window and
// GL context, the adapter's modes and truthful format and multisample answers.
#pragma once

#include "Direct3DCore.h"

namespace D3D8
{

class GLDirect3D final : public Direct3DCore
{
public:
    // Null, with a log line, when SDL's video can't be started.
    static GLDirect3D* Create();

    // The device tells when it goes: there is one window, so one device at a time.
    void DeviceGone() { m_DeviceAlive = false; }

protected:
    ~GLDirect3D() override = default;
    std::vector<D3DDISPLAYMODE> Modes() override;
    D3DDISPLAYMODE DesktopMode() override { return m_Desktop; }
    bool FormatSupported(DWORD usage, D3DFORMAT format) override;
    bool DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) override;
    bool MultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    D3DCAPS8 Caps(D3DDEVTYPE type) override;
    HRESULT MakeDevice(D3DDEVTYPE type, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                       IDirect3DDevice8** device) override;

private:
    GLDirect3D() = default;
    int MaxSamples();

    bool m_DeviceAlive = false;
    int m_MaxSamples = -1; // -1 until asked
    D3DDISPLAYMODE m_Desktop{};
};

} // namespace D3D8
