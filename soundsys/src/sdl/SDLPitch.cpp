/*
 * Makes pitched copies of samples by stepping through the source frames at a stride equal to the
 * pitch, without interpolation. Open sizes the pool, MakePitchedCopy claims a free buffer and
 * fills it, and Release hands it back. The copy's data points into the pool, so Open and Close
 * must not run while a copy is playing.
 */
#include "sdl/SDLPitch.h"

#include "System/Failure.h"
#include "System/Log.h"

#include <algorithm>
#include <cstring>

namespace Sound
{

void SDLPitch::Open(int count, std::uint32_t size)
{
    Close();
    m_Buffers.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (Buffer& buffer : m_Buffers)
        buffer.data.assign(size, 0);
    m_BufferSize = size;
}

void SDLPitch::Close()
{
    m_Buffers.clear();
    m_BufferSize = 0;
}

SDLPitch::PitchedCopy SDLPitch::MakePitchedCopy(System::EntityId owner, const std::uint8_t* source,
                                                std::uint32_t sourceLength, int bytesPerSample, int channels,
                                                float pitch)
{
    VORN_ASSERT(bytesPerSample > 0 && channels > 0);
    if (!(pitch >= 0.3f)) // also catches NaN
    {
        Tprintf("WARNING> pitch above 0.3\n");
        pitch = 0.5f;
    }

    int index = GetBufferCount() - 1;
    while (index >= 0 && m_Buffers[index].users > 0)
        --index;
    if (index < 0)
        return PitchedCopy();

    Buffer& buffer = m_Buffers[index];
    buffer.users = 1;
    buffer.owner = owner;
    buffer.pitch = pitch;
    buffer.sourceLength = sourceLength;

    // Whole frames, so the left and right samples of a stereo frame stay together.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(bytesPerSample * channels);
    const std::uint32_t sourceFrames = sourceLength / frameBytes;
    std::uint32_t frames = 0;
    if (sourceFrames > 0)
    {
        // 4000 bytes in 4-byte frames give 500 frames at pitch 2 and 2000 at pitch 0.5, if the
        // buffer holds that many.
        double wanted = static_cast<double>(sourceLength) / pitch / frameBytes;
        frames = static_cast<std::uint32_t>(std::min(wanted, static_cast<double>(m_BufferSize / frameBytes)));
    }
    for (std::uint32_t j = 0; j < frames; ++j)
    {
        // The clamp matters when the source ends in a partial frame: 10 bytes in 4-byte frames at
        // pitch 0.5 give 5 frames, and the last would read frame 2 where only 0 and 1 are whole.
        std::uint32_t from =
            std::min(static_cast<std::uint32_t>(j * static_cast<double>(pitch)), sourceFrames - 1);
        std::memcpy(buffer.data.data() + j * frameBytes, source + from * frameBytes, frameBytes);
    }

    PitchedCopy copy;
    copy.bufferIndex = index;
    copy.data = buffer.data.data();
    copy.length = frames * frameBytes;
    return copy;
}

void SDLPitch::Release(int bufferIndex)
{
    // Also accepts the -1 of a copy that was not made.
    if (bufferIndex < 0 || bufferIndex >= GetBufferCount())
        return;
    Buffer& buffer = m_Buffers[bufferIndex];
    if (buffer.users > 0 && --buffer.users == 0)
        buffer.owner = 0;
}

} // namespace Sound
