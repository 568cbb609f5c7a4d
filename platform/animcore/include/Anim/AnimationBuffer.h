// A pose: per channel (256) a rotation, a translation and a scale, each with a bit saying whether it was
// written, and an offset matrix for the root motion an animation sets aside. Poses are relative to the bind
// pose: an unwritten channel stands for it (identity rotation, zero translation, unit scale).
//
// Rule of use: scratch buffers come from a pooled stack; PopBuffer lends one (cleared), PushBuffer gives
// the last one lent back.
#pragma once

#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"
#include "System/BitFieldGeneric.h"

namespace Anim
{

using ChannelMask = System::BitFieldGeneric<256>;

class AnimationBuffer
{
public:
    static constexpr unsigned NumChannels = 256;

    // A cleared buffer from the pool, valid until its PushBuffer.
    static AnimationBuffer* PopBuffer();
    // Returns the buffer lent last; with none lent, an ERROR line and nothing else.
    static void PushBuffer();

    // No channel written, identity offset matrix.
    void Clear();

    // Rotations (x, y, z, w); only those whose bit is set mean anything.
    Math::Quat* GetQuats() { return m_Quats; }
    const Math::Quat* GetQuats() const { return m_Quats; }
    // Translations (x, y, z; w unused).
    Math::Vec3* GetTrans() { return m_Trans; }
    const Math::Vec3* GetTrans() const { return m_Trans; }
    // Scales per axis (x, y, z; w unused).
    Math::Vec3* GetScales() { return m_Scales; }
    const Math::Vec3* GetScales() const { return m_Scales; }

    ChannelMask& GetQuatsBitField() { return m_QuatBits; }
    const ChannelMask& GetQuatsBitField() const { return m_QuatBits; }
    ChannelMask& GetTransBitField() { return m_TransBits; }
    const ChannelMask& GetTransBitField() const { return m_TransBits; }
    ChannelMask& GetScalesBitField() { return m_ScaleBits; }
    const ChannelMask& GetScalesBitField() const { return m_ScaleBits; }

    // Channel `channel` as a matrix: the rotation (when written), then each axis row scaled (when written),
    // the translation (when written) as the position row; the bind-pose factor is not applied.
    Math::Mat4 GetMatrixFor(unsigned channel) const;

    // The root pose an animation with its offset on sets aside; identity otherwise.
    Math::Mat4& GetOffsetMatrix() { return m_Offset; }
    const Math::Mat4& GetOffsetMatrix() const { return m_Offset; }

private:
    Math::Quat m_Quats[NumChannels];
    Math::Vec3 m_Trans[NumChannels];
    Math::Vec3 m_Scales[NumChannels];
    ChannelMask m_QuatBits;
    ChannelMask m_TransBits;
    ChannelMask m_ScaleBits;
    Math::Mat4 m_Offset;
};

} // namespace Anim
