/*
 * Plays one keyframed animation as a leaf of an animation tree. The constructor looks the
 * animation up and holds a reference, so it outlives the emptying of its group. Advance moves the
 * time in milliseconds and raises the markers passed and the end event; Evaluate then writes the
 * pose for that time and may limit the root's offset along an axis. A leaf whose animation was not
 * found stays usable but plays nothing.
 */
#include "Anim/AnimLeafKeyFramedAnimation.h"

#include "Uncompression.h"

#include "Anim/AnimGroup.h"
#include "Anim/KeyframedAnimation.h"
#include "Anim/Skeleton.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>

namespace Anim
{

AnimLeafKeyFramedAnimation::AnimLeafKeyFramedAnimation(AnimGroup* group, const System::TString& name,
                                                       bool expandNow)
{
    const AnimationContainer* container = group ? group->Find(name) : nullptr;
    if (!container)
    {
        if (group)
            Tprintf("WARNING> No animation '%s' in group '%s': the leaf plays nothing\n", name.c_str(),
                    group->GetName().c_str());
        else
            Tprintf("WARNING> No animation group for '%s': the leaf plays nothing\n", name.c_str());
        return;
    }
    m_Animation = container->GetAnim();
    m_Animation->AddRef();
    if (expandNow)
        m_Animation->Expand(CurrentUncompressionAllocator());
}

AnimLeafKeyFramedAnimation::~AnimLeafKeyFramedAnimation()
{
    if (m_Animation)
        m_Animation->Release();
}

// Time is in milliseconds and the rate in frames per second, so 500 ms at 30 gives frame 15. The
// animation must not be null.
float AnimLeafKeyFramedAnimation::FrameAt(float time) const
{
    return time * m_Animation->GetFrameRate() / 1000.0f;
}

void AnimLeafKeyFramedAnimation::RaiseMarkers(float previous, float frame) const
{
    System::TVector<AnimEvent> passed;
    m_Animation->CollectMarkers(previous, frame, passed);
    for (const AnimEvent& event : passed)
        RaiseEvent(event.Name);
}

void AnimLeafKeyFramedAnimation::Advance(float ms, float speedScale)
{
    AdvanceFade(ms);
    if (!IsEnabled())
        return;
    if (!m_Animation)
    {
        // Without an animation the end event goes out on the first enabled Advance, and later
        // calls stay silent.
        if (!m_MissingEndRaised)
            RaiseEvent(EventAnimationEnd);
        m_MissingEndRaised = true;
        return;
    }
    const float step = ms * GetSpeed() * speedScale;
    // Written as a negation so that a NaN step lands here too, where it counts as 0.
    if (!(step > 0.0f))
    {
        // Standing still or running backwards raises nothing.
        SetTime(m_Time + (std::isfinite(step) ? step : 0.0f));
        return;
    }
    const float length = m_Animation->GetLength();
    const float end = static_cast<float>(m_Animation->GetNumFrames());
    const float time = m_Time + step;
    if (time < length)
    {
        RaiseMarkers(FrameAt(m_Time), FrameAt(time));
        m_Time = time;
        return;
    }
    if (!m_Animation->IsLooping())
    {
        // A held animation ends once, on arrival.
        if (m_Time < length)
        {
            RaiseMarkers(FrameAt(m_Time), end);
            RaiseEvent(EventAnimationEnd);
        }
        m_Time = length;
        return;
    }
    // A wrap is raised in two parts around the end event. With 30 frames at 30 per second and a
    // length of 1000 ms, a step of 250 from 900 raises frames 27 to 30, then the end, then 0 to
    // 4.5, and leaves the time at 150.
    RaiseMarkers(FrameAt(m_Time), end);
    RaiseEvent(EventAnimationEnd);
    m_Time = std::fmod(time, length);
    RaiseMarkers(0.0f, FrameAt(m_Time));
}

void AnimLeafKeyFramedAnimation::Evaluate(AnimationBuffer* out, const AnimationBuffer* /*base*/,
                                          const ChannelMask& mask, unsigned /*flags*/)
{
    if (!IsActive())
        return;
    const float frame = FrameAt(m_Time);
    m_Animation->Evaluate(out, mask, frame, frame, nullptr);
    if (!m_RootOffsetOn || !out->GetTransBitField().IsSet(m_RootChannel))
        return;
    Math::Vec3& root = out->GetTrans()[m_RootChannel];
    // The axis has unit length, so this is the signed distance along it, and only that part
    // changes. With a range of -1 to 2 and a distance of 5, the root moves by -3 along the axis
    // and keeps its sideways offset.
    const float along = root.Dot(m_RootOffsetAxis);
    root += m_RootOffsetAxis * (std::clamp(along, m_RootOffsetMin, m_RootOffsetMax) - along);
}

bool AnimLeafKeyFramedAnimation::IsPlaying() const
{
    return IsActive() && (m_Animation->IsLooping() || m_Time < m_Animation->GetLength());
}

void AnimLeafKeyFramedAnimation::SetNormalizedTime(float fraction, float seconds)
{
    if (m_Animation)
        SetTime(fraction * m_Animation->GetLength() + seconds * 1000.0f);
}

float AnimLeafKeyFramedAnimation::GetNormalizedTime() const
{
    return m_Animation ? m_Time / m_Animation->GetLength() : 0.0f;
}

void AnimLeafKeyFramedAnimation::SetTime(float ms)
{
    if (!m_Animation || !std::isfinite(ms))
        return;
    const float length = m_Animation->GetLength();
    if (!m_Animation->IsLooping())
    {
        m_Time = std::clamp(ms, 0.0f, length);
        return;
    }
    // The remainder keeps the sign of the time: -250 in a length of 1000 stays -250 and becomes
    // 750 below.
    m_Time = std::fmod(ms, length);
    if (m_Time < 0.0f)
        m_Time += length;
    // Rounding can bring a tiny negative time up to the length itself.
    if (m_Time >= length)
        m_Time = 0.0f;
}

unsigned AnimLeafKeyFramedAnimation::GetNumFrames() const
{
    return m_Animation ? m_Animation->GetNumFrames() : 0;
}

float AnimLeafKeyFramedAnimation::GetLength() const
{
    return m_Animation ? m_Animation->GetLength() : 0.0f;
}

void AnimLeafKeyFramedAnimation::SetRootOffsetExtraction(bool on, const Skeleton* skeleton, float min,
                                                         float max, const Math::Vec3& axis)
{
    const std::uint32_t channel = skeleton ? skeleton->GetChannel(0) : 0;
    // A zero axis has no direction and an unanimated root no translation to limit, so either one
    // turns the extraction off.
    m_RootOffsetOn = on && channel != Skeleton::NotAnimated && axis.LengthSq() > 0.0f;
    m_RootChannel = m_RootOffsetOn ? channel : 0;
    // The ends are sorted because std::clamp requires the lower bound not to exceed the upper.
    m_RootOffsetMin = std::min(min, max);
    m_RootOffsetMax = std::max(min, max);
    m_RootOffsetAxis = axis.Normalized();
}

} // namespace Anim
