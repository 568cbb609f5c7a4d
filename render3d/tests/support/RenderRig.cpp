/*
 * Gives renderer tests controlled surroundings: time that moves on command, a scratch folder
 * mounted as game data, TGA images built in memory and a render manager on the recording backend.
 * The clock and sleep hooks work on one shared state, so one DrivenClock should be alive at a
 * time. A rig is constructed, optionally configured, then opened; its draws and calls are
 * afterwards read from the recording device's log.
 */
#include "RenderRig.h"

#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/Chronometer.h"
#include "System/FileAccessor.h"
#include "System/ManagersManager.h"

#include <filesystem>

namespace RenderTest
{

namespace
{

struct ClockState
{
    std::uint32_t now = 0;
    std::uint32_t overshoot = 0;
    std::uint32_t tickPerRead = 0;
    std::vector<std::uint32_t> sleeps;
};

ClockState g_Clock;

std::uint32_t ReadClock()
{
    // The reading is taken before the tick is added: at 1000 with a tick of 2, successive reads
    // give 1000 and then 1002. DrivenClock::Now looks at the time without moving it.
    const std::uint32_t now = g_Clock.now;
    g_Clock.now += g_Clock.tickPerRead;
    return now;
}

void SleepOnClock(std::uint32_t milliseconds)
{
    // The request is logged without the overshoot: a sleep of 5 with an overshoot of 2 records 5
    // and advances the clock by 7.
    g_Clock.sleeps.push_back(milliseconds);
    g_Clock.now += milliseconds + g_Clock.overshoot;
}

} // namespace

DrivenClock::DrivenClock(std::uint32_t start)
{
    // Resets the shared state before the hooks go in, so time, settings and sleeps from an earlier
    // clock don't carry over.
    g_Clock = ClockState{start, 0, 0, {}};
    System::SetChronometerClock(ReadClock);
    New3D::SetPacingSleep(SleepOnClock);
}

DrivenClock::~DrivenClock()
{
    System::SetChronometerClock(nullptr);
    New3D::SetPacingSleep(nullptr);
}

std::uint32_t DrivenClock::Now() const
{
    return g_Clock.now;
}

void DrivenClock::Advance(std::uint32_t milliseconds)
{
    g_Clock.now += milliseconds;
}

void DrivenClock::SetOvershoot(std::uint32_t milliseconds)
{
    g_Clock.overshoot = milliseconds;
}

void DrivenClock::SetTickPerRead(std::uint32_t milliseconds)
{
    g_Clock.tickPerRead = milliseconds;
}

const std::vector<std::uint32_t>& DrivenClock::Sleeps() const
{
    return g_Clock.sleeps;
}

DataFolder::DataFolder()
{
    System::FileAccessor::CreateInst().Mount("~", Path(), System::FileAccessor::Read);
}

DataFolder::~DataFolder()
{
    // The accessor goes first, while the folder it has mounted still exists; m_Folder is destroyed
    // after this body.
    System::FileAccessor::DestroyInst();
}

void DataFolder::Write(const std::string& relativePath, const std::string& contents) const
{
    m_Folder.WriteFile(relativePath, contents);
}

void DataFolder::Remove(const std::string& relativePath) const
{
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing, and the error is dropped.
    std::filesystem::remove(std::filesystem::path(Path()) / relativePath, error);
}

std::string Tga(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb, bool alpha)
{
    std::string file(18, '\0');
    file[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first, so a width of 300 becomes 0x2C, 0x01. The texel count is
    // not checked against them; the caller must pass width * height texels.
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = static_cast<char>(alpha ? 32 : 24);
    file[17] = static_cast<char>((alpha ? 8 : 0) | 0x20); // alpha bits, rows top first
    for (std::uint32_t texel : argb)
    {
        // Texels are stored blue first: 0xFF102030 becomes 30 20 10, followed by FF when alpha is
        // kept.
        file += static_cast<char>(texel & 0xFF);
        file += static_cast<char>((texel >> 8) & 0xFF);
        file += static_cast<char>((texel >> 16) & 0xFF);
        if (alpha)
            file += static_cast<char>(texel >> 24);
    }
    return file;
}

std::string Tga(unsigned width, unsigned height, std::uint32_t argb, bool alpha)
{
    return Tga(width, height, std::vector<std::uint32_t>(width * height, argb), alpha);
}

RenderRig::RenderRig()
{
    // The backend is chosen and its settings reset before the render manager is made, so changes
    // left by an earlier test don't reach this one.
    D3D8::SelectBackend(D3D8::Backend::Recording);
    D3D8::RecordingSetup::Inst().Defaults();
    m_Renderer = New3D::DX8RenderManager::CreateInst();
}

RenderRig::~RenderRig()
{
    // This also destroys the render manager, which is why m_Renderer is a plain pointer that the
    // rig doesn't delete.
    System::ManagersManager::Inst().Finalize();
    D3D8::RecordingSetup::Inst().Defaults();
}

bool RenderRig::Open()
{
    return m_Renderer->InitDisplay(D3D8::MainWindowToken(), &m_Info);
}

void RenderRig::AddResourceManagers()
{
    New3D::TextureManager::CreateInst();
    New3D::MaterialManager::CreateInst();
}

std::vector<const D3D8::LoggedEntry*> RenderRig::Draws() const
{
    std::vector<const D3D8::LoggedEntry*> draws;
    for (const D3D8::LoggedEntry& entry : Recorder().Log())
    {
        // Entries that carry a state are the draws; other calls have none. The result points at
        // log entries, so use it before clearing the log, whereas Calls makes copies.
        if (entry.state)
            draws.push_back(&entry);
    }
    return draws;
}

std::vector<D3D8::LoggedCall> RenderRig::Calls() const
{
    std::vector<D3D8::LoggedCall> calls;
    for (const D3D8::LoggedEntry& entry : Recorder().Log())
        calls.push_back(entry.call);
    return calls;
}

// The triangles share the corners (0, 0) and (1, 1). The last value is 1 - y, so the top of the
// image lands on the edge at y = 1.
const New3D::DXDefaultVertices::Lit kLitQuad[6] = {
    {0, 0, 0, 0, 0, -1, 0, 1}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0},
    {0, 0, 0, 0, 0, -1, 0, 1}, {1, 1, 0, 0, 0, -1, 1, 0}, {1, 0, 0, 0, 0, -1, 1, 1},
};

} // namespace RenderTest
