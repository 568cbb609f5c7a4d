// The pool of pitch buffers: SDL_mixer cannot change a chunk's pitch, so a pitched sample plays
// a resampled copy held in one of these buffers. The buffers are made once at Open and reused,
// so pitching allocates nothing while playing. Main thread only.
#pragma once

#include "System/EntityId.h"

#include <cstdint>
#include <vector>

namespace Sound
{

class SDLPitch
{
public:
    struct Buffer
    {
        System::EntityId owner = 0; // the sample whose copy this is; 0 when free
        int users = 0;
        std::vector<std::uint8_t> data;
        std::uint32_t sourceLength = 0; // bytes of the sample the copy was made from
        float pitch = 1.0f;
    };

    // One copy made by MakePitchedCopy; bufferIndex is -1 (and data null) when none was made.
    struct PitchedCopy
    {
        int bufferIndex = -1;
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0; // bytes
    };

    // Makes count free buffers of size bytes each, dropping the earlier ones.
    void Open(int count, std::uint32_t size);
    void Close();

    // Resamples source (interleaved frames of channels x bytesPerSample bytes) into the free
    // buffer with the highest index. A pitch below 0.3 is logged and replaced by 0.5. The copy
    // is cut at the buffer's size. Gives no copy when every buffer is taken.
    PitchedCopy MakePitchedCopy(System::EntityId owner, const std::uint8_t* source,
                                std::uint32_t sourceLength, int bytesPerSample, int channels, float pitch);
    // One user less; the buffer is free again at 0.
    void Release(int bufferIndex);

    int GetBufferCount() const { return static_cast<int>(m_Buffers.size()); }
    std::uint32_t GetBufferSize() const { return m_BufferSize; }
    const Buffer& GetBuffer(int index) const { return m_Buffers[index]; }

private:
    std::uint32_t m_BufferSize = 0;
    std::vector<Buffer> m_Buffers;
};

} // namespace Sound
