/*
 * Packs a clip's 16-bit samples into a mono PCM WAV image in memory and hands it to the file
 * writer in one piece. Tags and numbers go by turns into the same byte vector, so the order of the
 * calls is the file's layout.
 */
#include "DataBuilder/SoundFile.h"

#include "MeshWriter/ChunkBytes.h"

namespace DataBuilder
{

namespace
{

void AppendTag(std::vector<std::uint8_t>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> EncodeWav(const SoundClip& clip)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> bytes;
    MeshWriter::ChunkBytes out(bytes);
    AppendTag(bytes, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    out.U32(36 + dataBytes);
    AppendTag(bytes, "WAVE");
    AppendTag(bytes, "fmt ");
    out.U32(16);
    out.U16(1); // PCM
    out.U16(1); // channels
    out.U32(SoundRate);
    out.U32(SoundRate * 2); // bytes a second
    out.U16(2);             // bytes a frame
    out.U16(16);            // bits a sample
    AppendTag(bytes, "data");
    out.U32(dataBytes);
    for (std::int16_t sample : clip.samples)
        out.U16(static_cast<std::uint16_t>(sample));
    return bytes;
}

bool WriteWav(const System::TString& name, const SoundClip& clip)
{
    return MeshWriter::WriteFileAtomically((name + ".wav").c_str(), EncodeWav(clip));
}

} // namespace DataBuilder
