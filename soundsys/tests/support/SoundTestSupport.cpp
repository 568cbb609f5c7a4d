/*
 * Gives sound tests their input: a scratch folder reachable as "~", and WAV files built in memory
 * by appending little-endian fields and samples to a byte vector. A test makes the bytes with
 * MakeWav or MakeToneWav, writes them through TestDataFolder and can pass RecordLoad as the
 * callback of a load.
 */
#include "SoundTestSupport.h"

#include "System/FileAccessor.h"

TestDataFolder::TestDataFolder()
{
    System::FileAccessor::CreateInst().Mount("~", Path(),
                                             System::FileAccessor::Read | System::FileAccessor::Write);
}

// The accessor goes here, before the member m_Folder is destroyed, so the mount never outlives its
// folder.
TestDataFolder::~TestDataFolder()
{
    System::FileAccessor::DestroyInst();
}

void TestDataFolder::WriteFile(const std::string& relativePath, const std::vector<std::uint8_t>& bytes) const
{
    m_Folder.WriteFile(relativePath, std::string(bytes.begin(), bytes.end()));
}

void TestDataFolder::WriteFile(const std::string& relativePath, const std::string& text) const
{
    m_Folder.WriteFile(relativePath, text);
}

namespace
{

// Lowest byte first, with size at most 4: 22050 (0x5622) in four bytes becomes 22 56 00 00.
void Put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> MakeWav(int frames, int channels, const SampleSource& source)
{
    const std::uint32_t rate = 22050;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<std::uint8_t> bytes;
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own 8 bytes of the 44-byte header: 100 stereo frames give 400
    // data bytes, 436 here and a 444-byte file.
    Put(bytes, 36 + dataBytes, 4);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put(bytes, 16, 4);
    Put(bytes, 1, 2); // PCM
    Put(bytes, static_cast<std::uint32_t>(channels), 2);
    Put(bytes, rate, 4);
    Put(bytes, rate * channels * 2, 4);
    Put(bytes, static_cast<std::uint32_t>(channels * 2), 2);
    Put(bytes, 16, 2);
    PutTag(bytes, "data");
    Put(bytes, dataBytes, 4);
    for (int frame = 0; frame < frames; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
            Put(bytes, static_cast<std::uint16_t>(source(frame, channel)), 2);
    }
    return bytes;
}

std::vector<std::uint8_t> MakeToneWav(int frames)
{
    // The sign flips every 25 frames, so a period is 50 frames, or 441 Hz at 22050 Hz.
    return MakeWav(frames, 2,
                   [](int frame, int) { return static_cast<std::int16_t>((frame / 25) % 2 ? 8000 : -8000); });
}

void RecordLoad(System::IResourceManager*, System::EntityId id, const System::TString&, void* userData,
                bool success)
{
    LoadReport* report = static_cast<LoadReport*>(userData);
    ++report->calls;
    report->id = id;
    report->success = success;
}
