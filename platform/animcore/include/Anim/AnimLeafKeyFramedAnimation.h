// The leaf that plays one animation of a group. Its time runs in milliseconds over the animation's cycle
// (frame = time x frame rate / 1000): a looping animation wraps, raising EventAnimationEnd at each cycle's
// end; another holds its last frame and raises it once on arrival. A step that spans several cycles raises
// each marker and the end once.
#pragma once

#include "Anim/IAnimLeaf.h"
#include "Math/Vec3.h"
#include "System/TString.h"

namespace Anim
{

class AnimGroup;
class KeyframedAnimation;
class Skeleton;

class AnimLeafKeyFramedAnimation : public IAnimLeaf
{
public:
    // Plays `name` of `group`, holding a reference on it. A null group or a name it lacks gives one WARNING
    // and a leaf that writes nothing, is never active and raises EventAnimationEnd at its first Update.
    // `expandNow` expands the rotations at once from the manager's uncompression allocator.
    AnimLeafKeyFramedAnimation(AnimGroup* group, const System::TString& name, bool expandNow);
    ~AnimLeafKeyFramedAnimation() override;

    bool IsActive() const override { return IsEnabled() && m_Animation; }
    void UpdateActive(float /*ms*/) override {}
    void Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                  unsigned flags) override;

    // Enabled, with an animation, and looping or short of the end.
    bool IsPlaying() const;
    // Moves to `fraction` of the cycle plus `seconds` (1 is a held animation's last frame; a looping one
    // wraps). Raises nothing.
    void SetNormalizedTime(float fraction, float seconds);
    // The time as a fraction of the cycle (0 without an animation).
    float GetNormalizedTime() const;
    void Rewind() { SetTime(0.0f); }
    // Milliseconds into the cycle.
    float GetTime() const { return m_Time; }
    // Moves to `ms`, wrapped into the cycle when looping, else kept within it. Raises nothing.
    void SetTime(float ms);
    // 0 without an animation.
    unsigned GetNumFrames() const;
    // The cycle in milliseconds; 0 without an animation.
    float GetLength() const;
    // The animation played, or null.
    KeyframedAnimation* GetAnimation() const { return m_Animation; }

    // With `on`, the root's translation (the channel of the skeleton's joint 0, channel 0 without a
    // skeleton) is kept between `min` and `max` along `axis` in every pose the leaf writes. The skeleton is
    // not owned and must outlive the setting.
    void SetRootOffsetExtraction(bool on, const Skeleton* skeleton, float min, float max,
                                 const Math::Vec3& axis);

protected:
    void Advance(float ms, float speedScale) override;

private:
    float FrameAt(float time) const;
    // Raises the markers from `previous` to `frame` (previous <= marker < frame).
    void RaiseMarkers(float previous, float frame) const;

    KeyframedAnimation* m_Animation = nullptr;
    float m_Time = 0.0f;
    bool m_MissingEndRaised = false;

    bool m_RootOffsetOn = false;
    unsigned m_RootChannel = 0;
    float m_RootOffsetMin = 0.0f;
    float m_RootOffsetMax = 0.0f;
    Math::Vec3 m_RootOffsetAxis;
};

} // namespace Anim
