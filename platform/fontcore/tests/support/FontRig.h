// What the font and interface tests and benchmarks share: the render manager on the recording device
// (or the OpenGL one) with the texture and material managers, a game-data folder of the test's own
// mounted as "~" with the DejaVu Sans face in "fonts/", and every log line captured. The destructor ends
// every manager through the managers registry and takes the folder away.
#pragma once

#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "d3d8/Backend.h"
#include "d3d8/RecordingControls.h"

#include <string>

namespace FontSupport
{

// The face the tests bake, as the system's fonts package installs it.
extern const char* const kDejaVuSansPath;

class FontRig
{
public:
    explicit FontRig(D3D8::Backend backend = D3D8::Backend::Recording);
    ~FontRig();
    FontRig(const FontRig&) = delete;
    FontRig& operator=(const FontRig&) = delete;

    // Opens the display at that size; true when it opened.
    bool Open(unsigned width = 1024, unsigned height = 768);

    // Writes a file of the game data ("fonts/a.fnt").
    void Write(const std::string& path, const std::string& contents) const;
    // Writes "fonts/<name>.fnt" over "fonts/DejaVuSans.ttf" at that size and with those ranges.
    void WriteDejaVuFont(const std::string& name, unsigned pixelSize,
                         const std::string& ranges = "32-126") const;
    static std::string DejaVuBytes();

    New3D::DX8RenderManager& Renderer() const { return *m_Renderer; }
    // The recording device's own face; null on the OpenGL device.
    D3D8::IRecordingDevice* Recorder() const;
    TestSupport::LogCapture& Log() { return m_Log; }

private:
    TestSupport::LogCapture m_Log;
    TestSupport::ScratchFolder m_Data;
    New3D::DisplayInfo m_Info;
    New3D::DX8RenderManager* m_Renderer;
};

} // namespace FontSupport
