/*
 * Lends pose buffers from a shared pool and builds a channel's matrix from the parts that are set.
 * PopBuffer and PushBuffer work as a stack: a push names no buffer and takes back the one lent
 * last, so the calls must pair up in nested order.
 */
#include "Anim/AnimationBuffer.h"

#include "PoseMath.h"

#include "System/Failure.h"
#include "System/Log.h"
#include "System/TVector.h"

#include <memory>

namespace Anim
{

namespace
{

// The pool: buffers made on demand and kept; the first `Lent` are out.
struct BufferPool
{
    // Held by pointer so that lent buffers keep their address when the list grows.
    System::TVector<std::unique_ptr<AnimationBuffer>> Buffers;
    std::size_t Lent = 0;
};

BufferPool& Pool()
{
    static BufferPool pool;
    return pool;
}

} // namespace

AnimationBuffer* AnimationBuffer::PopBuffer()
{
    BufferPool& pool = Pool();
    if (pool.Lent == pool.Buffers.size())
        pool.Buffers.push_back(std::make_unique<AnimationBuffer>());
    AnimationBuffer* buffer = pool.Buffers[pool.Lent++].get();
    buffer->Clear();
    return buffer;
}

void AnimationBuffer::PushBuffer()
{
    BufferPool& pool = Pool();
    if (pool.Lent == 0)
    {
        Tprintf("ERROR> PushBuffer without a buffer lent\n");
        return;
    }
    --pool.Lent;
}

// Only the bits are reset and old values stay in the arrays, so a value means something only while
// its bit is set.
void AnimationBuffer::Clear()
{
    m_QuatBits.ClearAll();
    m_TransBits.ClearAll();
    m_ScaleBits.ClearAll();
    m_Offset = Math::Mat4::Identity;
}

Math::Mat4 AnimationBuffer::GetMatrixFor(unsigned channel) const
{
    VORN_ASSERT(channel < NumChannels);
    if (channel >= NumChannels)
        return Math::Mat4::Identity;
    return PoseMatrix(m_QuatBits.IsSet(channel) ? &m_Quats[channel] : nullptr,
                      m_TransBits.IsSet(channel) ? &m_Trans[channel] : nullptr,
                      m_ScaleBits.IsSet(channel) ? &m_Scales[channel] : nullptr);
}

} // namespace Anim
