// Shared pieces of the sound tests: a temporary game-data folder mounted as "~", WAV files
// written on the spot, and a capture of the log.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace System
{
class IResourceManager;
}

// A fresh native folder mounted as "~" through a new file accessor; both go at destruction.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }
    // Writes the bytes below the folder, making its sub-folders.
    void WriteFile(const std::string& relativePath, const std::vector<std::uint8_t>& bytes) const;
    void WriteFile(const std::string& relativePath, const std::string& text) const;

private:
    TestSupport::ScratchFolder m_Folder;
};

// The value of one sample of a frame: (frame, channel) -> a 16-bit sample.
using SampleSource = std::function<std::int16_t(int frame, int channel)>;

// A PCM WAV file of 16-bit samples at the mixer's rate of 22050 Hz.
std::vector<std::uint8_t> MakeWav(int frames, int channels, const SampleSource& source);
// A square wave, loud on both channels.
std::vector<std::uint8_t> MakeToneWav(int frames);

// What a load callback was told; RecordLoad fills the LoadReport passed as user data.
struct LoadReport
{
    int calls = 0;
    System::EntityId id = 0;
    bool success = false;
};
void RecordLoad(System::IResourceManager* manager, System::EntityId id, const System::TString& name,
                void* userData, bool success);
