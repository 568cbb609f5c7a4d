// The recording back-end: a Direct3D object whose answers come from
// RecordingSetup, and a device that draws nothing and logs the calls that
// reach the frame.
#pragma once

#include "DeviceCore.h"
#include "Direct3DCore.h"

#include "d3d8/CallLog.h"
#include "d3d8/RecordingControls.h"

#include <memory>
#include <vector>

namespace D3D8
{

// Reads the shared RecordingSetup anew at each call and keeps no answers of its own, so a change a
// test makes to the setup shows in the next query, even on an object that already exists.
class RecordingDirect3D final : public Direct3DCore
{
public:
    // Asking uses up one of the counted failures, so one API call should ask once: two questions
    // would spend two.
    HRESULT TakeFailure(Call call) override { return RecordingSetup::Inst().TakeFailure(call); }

protected:
    // The setup hands out references for tests to edit; these overrides return copies, so a change
    // to the result never reaches the setup.
    std::vector<D3DDISPLAYMODE> Modes() override { return RecordingSetup::Inst().Modes(); }
    D3DDISPLAYMODE DesktopMode() override { return RecordingSetup::Inst().DesktopMode(); }
    bool FormatSupported(DWORD usage, D3DFORMAT format) override;
    bool DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil) override;
    bool MultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    D3DCAPS8 Caps(D3DDEVTYPE type) override { return RecordingSetup::Inst().Caps(type); }
    HRESULT MakeDevice(D3DDEVTYPE type, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                       IDirect3DDevice8** device) override;
};

class RecordingDevice final : public DeviceCore, public IRecordingDevice
{
public:
    RecordingDevice(Direct3DCore& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
                    const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
        : DeviceCore(direct3D, type, behaviorFlags, parameters, caps)
    {
    }
    using DeviceCore::Initialize;

    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    const std::vector<LoggedEntry>& Log() const override { return m_Log; }
    // Both lists go together. m_FrameEnds holds positions in m_Log, and positions kept from a
    // longer log would point past the end of an emptied one.
    void ClearLog() override
    {
        m_Log.clear();
        m_FrameEnds.clear();
    }
    void SetCooperativeLevel(CooperativeLevel level) override { SetLevel(level); }
    unsigned LiveResources(D3DPOOL pool) const override { return CountResources(pool); }
    DWORD BehaviorFlags() const override { return Behavior(); }
    D3DDEVTYPE DeviceType() const override { return Type(); }
    const D3DPRESENT_PARAMETERS& PresentParameters() const override { return Parameters(); }
    std::vector<DWORD> ShaderFunction(DWORD handle) const override;
    std::vector<DWORD> ShaderDeclaration(DWORD handle) const override;

protected:
    // There is nothing to rebuild, show or fill, so these hooks just succeed. Draws do get an
    // override with a body of its own.
    HRESULT BackendReset(const D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    HRESULT BackendPresent() override { return D3D_OK; }
    void BackendClear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {}
    void BackendDraw(const DrawCall& draw) override;

private:
    void Note(LoggedCall call);
    // Drops the presented frames beyond those kept.
    void DropOldFrames();

    std::vector<LoggedEntry> m_Log;
    // With a Present logged at index 4, the value is 5. Positions count from the front of m_Log,
    // so removing entries there shifts what they refer to.
    std::vector<size_t> m_FrameEnds; // per presented frame in the log, the entry after its Present
};

} // namespace D3D8
