/*
 * Turns a sound clip into an Ogg Vorbis file, one channel at SoundRate. WriteOgg has EncodeOgg
 * build the whole file in memory and hands the bytes to the atomic writer only if there are any.
 * One OggEncoder serves one clip: its constructor sets up the libvorbis and libogg state, Encode
 * feeds samples in and collects finished pages, and its destructor frees the state.
 */
#include "DataBuilder/MusicFile.h"

#include "MeshWriter/ChunkBytes.h"
#include "System/Log.h"

#include <algorithm>
#include <vorbis/vorbisenc.h>

namespace DataBuilder
{

namespace
{

// The encoder's state for one file, released whatever happens.
class OggEncoder
{
public:
    OggEncoder()
    {
        vorbis_info_init(&m_Info);
        m_Ready = vorbis_encode_init_vbr(&m_Info, 1, SoundRate, 0.3f) == 0;
        vorbis_comment_init(&m_Comment);
        if (!m_Ready)
            return;
        vorbis_analysis_init(&m_Dsp, &m_Info);
        vorbis_block_init(&m_Dsp, &m_Block);
        ogg_stream_init(&m_Stream, 1);
        m_Started = true;
    }

    ~OggEncoder()
    {
        // The signal, block and stream states are set up only after the encoder accepts its
        // settings, so clearing them otherwise would work on uninitialised memory. The block goes
        // before the signal state it was made from, and the info both rely on goes last.
        if (m_Started)
        {
            ogg_stream_clear(&m_Stream);
            vorbis_block_clear(&m_Block);
            vorbis_dsp_clear(&m_Dsp);
        }
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }

    // A copy would make two destructors free the same library memory.
    OggEncoder(const OggEncoder&) = delete;
    OggEncoder& operator=(const OggEncoder&) = delete;

    // Call this once per encoder, since it ends the stream. Pages are appended to out.
    bool Encode(const SoundClip& clip, std::vector<std::uint8_t>& out)
    {
        if (!m_Ready)
            return false;
        ogg_packet header;
        ogg_packet comments;
        ogg_packet codebooks;
        vorbis_analysis_headerout(&m_Dsp, &m_Comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_Stream, &header);
        ogg_stream_packetin(&m_Stream, &comments);
        ogg_stream_packetin(&m_Stream, &codebooks);
        ogg_page page;
        // The headers stand on pages of their own, before any audio.
        while (ogg_stream_flush(&m_Stream, &page) != 0)
            AppendPage(page, out);

        constexpr std::size_t BlockFrames = 1024;
        for (std::size_t start = 0; start < clip.samples.size(); start += BlockFrames)
        {
            // The count is at least 1 here, which matters because writing 0 samples ends the
            // stream. A clip of 2500 samples goes in as 1024, 1024 and 452.
            const std::size_t count = std::min(BlockFrames, clip.samples.size() - start);
            float** buffer = vorbis_analysis_buffer(&m_Dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                buffer[0][i] = float(clip.samples[start + i]) / 32768.0f;
            vorbis_analysis_wrote(&m_Dsp, static_cast<int>(count));
            Drain(out);
        }
        vorbis_analysis_wrote(&m_Dsp, 0); // the end of the stream
        Drain(out);
        return true;
    }

private:
    // The page points into memory the stream reuses, so its bytes are copied out before the next
    // page is asked for.
    static void AppendPage(const ogg_page& page, std::vector<std::uint8_t>& out)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }

    void Drain(std::vector<std::uint8_t>& out)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&m_Dsp, &m_Block) == 1)
        {
            // No packet is taken here: the block goes through the bitrate engine, which gives the
            // packets out below.
            vorbis_analysis(&m_Block, nullptr);
            vorbis_bitrate_addblock(&m_Block);
            while (vorbis_bitrate_flushpacket(&m_Dsp, &packet) != 0)
            {
                ogg_stream_packetin(&m_Stream, &packet);
                // The stream puts out the last page itself once the final packet is in.
                while (ogg_stream_pageout(&m_Stream, &page) != 0)
                    AppendPage(page, out);
            }
        }
    }

    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    ogg_stream_state m_Stream;
    bool m_Ready = false;
    bool m_Started = false;
};

} // namespace

std::vector<std::uint8_t> EncodeOgg(const SoundClip& clip)
{
    std::vector<std::uint8_t> bytes;
    OggEncoder encoder;
    if (!encoder.Encode(clip, bytes))
        return {};
    return bytes;
}

bool WriteOgg(const System::TString& name, const SoundClip& clip)
{
    const System::TString path = name + ".ogg";
    const std::vector<std::uint8_t> bytes = EncodeOgg(clip);
    if (bytes.empty())
    {
        Tprintf("ERROR> Couldn't encode the music '%s'\n", path.c_str());
        return false;
    }
    return MeshWriter::WriteFileAtomically(path.c_str(), bytes);
}

} // namespace DataBuilder
