// What the renderer's tests and benchmarks share: a driven millisecond clock with a pacing sleep
// that advances it, a log capture, a data folder mounted as the game data, small image files, and
// a rig that opens the render manager on the recording device and tears every manager down again.
#pragma once

#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "System/Log.h"
#include "System/TString.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "d3d8/Backend.h"
#include "d3d8/CallLog.h"
#include "d3d8/RecordingControls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RenderTest
{

// TChronometer reads this clock while it is installed; the pacing sleep advances it by the time
// asked for (plus an optional overshoot) and remembers each request.
class DrivenClock
{
public:
    explicit DrivenClock(std::uint32_t start = 1000);
    ~DrivenClock();
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    std::uint32_t Now() const;
    void Advance(std::uint32_t milliseconds);
    // Every sleep also adds this much (a sleep that returns late).
    void SetOvershoot(std::uint32_t milliseconds);
    // Every reading also moves the clock on by this much (time spent reading it).
    void SetTickPerRead(std::uint32_t milliseconds);
    const std::vector<std::uint32_t>& Sleeps() const;
};

// A fresh native folder mounted as the game data ("~") for one test, removed afterwards.
class DataFolder
{
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    void Write(const std::string& relativePath, const std::string& contents) const;
    void Remove(const std::string& relativePath) const;
    const std::string& Path() const { return m_Folder.Path(); }

private:
    TestSupport::ScratchFolder m_Folder;
};

// An uncompressed TGA file of A8R8G8B8 texels, rows top first; without alpha it stores 24 bits.
std::string Tga(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb, bool alpha);
std::string Tga(unsigned width, unsigned height, std::uint32_t argb, bool alpha);

// The render manager on a fresh recording device (adapter answers at their defaults unless the test
// changes them before Open), and, when asked, the texture and material managers. The destructor
// destroys every manager through the managers registry and puts the recording defaults back.
class RenderRig
{
public:
    RenderRig();
    ~RenderRig();
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    New3D::DisplayInfo& Info() { return m_Info; }
    D3D8::RecordingSetup& Setup() { return D3D8::RecordingSetup::Inst(); }
    // Opens the display with Info(); true when it opened.
    bool Open();
    // The texture and material managers, in the order the application makes them.
    void AddResourceManagers();

    New3D::DX8RenderManager& Renderer() { return *m_Renderer; }
    IDirect3DDevice8* Device() const { return m_Renderer->GetDirect3DDevice(); }
    D3D8::IRecordingDevice& Recorder() const { return *D3D8::IRecordingDevice::From(Device()); }
    // The draws logged since the last ClearLog.
    std::vector<const D3D8::LoggedEntry*> Draws() const;
    std::vector<D3D8::LoggedCall> Calls() const;

private:
    New3D::DisplayInfo m_Info;
    New3D::DX8RenderManager* m_Renderer;
};

// A lit quad, two triangles of a list.
extern const New3D::DXDefaultVertices::Lit kLitQuad[6];

} // namespace RenderTest
