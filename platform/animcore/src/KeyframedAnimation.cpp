/*
 * Samples keyframe tracks at a frame and writes the results, with their presence bits, into the
 * masked channels of a buffer. Rotation keys are stored as 16-bit components and expanded together
 * into one block of quaternions at the first evaluation; the block stays until FreeExpanded or
 * destruction. Markers passed between the previous and the current frame are gathered in the same
 * call. Channel 0 is the root: its motion can be taken out of the pose, into the offset matrix or
 * into a step from the previous frame.
 */
#include "Anim/KeyframedAnimation.h"

#include "PoseMath.h"
#include "Uncompression.h"

#include "System/MemoryAllocator.h"

#include <algorithm>
#include <utility>

namespace Anim
{

KeyframedAnimation::KeyframedAnimation(System::EntityId id, const System::TString& name, unsigned numFrames,
                                       float frameRate, std::uint32_t flags, System::TVector<Marker> markers,
                                       System::TVector<Track> tracks)
    : m_Id(id), m_Name(name), m_NumFrames(numFrames), m_FrameRate(frameRate),
      m_Loop((flags & FileFormat::AnimLoop) != 0), m_Blending((flags & FileFormat::AnimBlending) != 0),
      m_CalculateOffset((flags & FileFormat::AnimOffset) != 0), m_Markers(std::move(markers)),
      m_Tracks(std::move(tracks))
{
    // Markers are raised in frame order.
    std::stable_sort(m_Markers.begin(), m_Markers.end(),
                     [](const Marker& a, const Marker& b) { return a.Frame < b.Frame; });
    // The rotation tracks share one expanded block, and each start counts the rotation keys before
    // it. A rotation track of 10 keys, a translation track and another rotation track get 0, 10
    // and 10; the translation track's entry is never used.
    std::size_t start = 0;
    m_ExpandedStart.reserve(m_Tracks.size());
    for (const Track& track : m_Tracks)
    {
        m_ExpandedStart.push_back(start);
        if (track.Kind == FileFormat::TrackRotation)
            start += track.Frames.size();
    }
}

KeyframedAnimation::~KeyframedAnimation()
{
    FreeExpanded();
}

// Expands the rotation keys of all tracks, not just the masked ones, so later calls return at
// once. When the allocation fails nothing is stored, and the next evaluation tries again.
bool KeyframedAnimation::Expand(System::MemoryAllocator& allocator)
{
    if (m_Expanded)
        return true;
    std::size_t count = 0;
    for (const Track& track : m_Tracks)
        if (track.Kind == FileFormat::TrackRotation)
            count += track.Frames.size();
    auto* expanded = static_cast<Math::Quat*>(allocator.Allocate(count * sizeof(Math::Quat), 16));
    if (!expanded)
        return false;
    for (std::size_t t = 0; t < m_Tracks.size(); ++t)
    {
        const Track& track = m_Tracks[t];
        if (track.Kind != FileFormat::TrackRotation)
            continue;
        for (std::size_t k = 0; k < track.Frames.size(); ++k)
        {
            // Each key is four consecutive components. Rounding to 16 bits leaves the quaternion
            // slightly off unit length, hence the normalization.
            const std::int16_t* key = &track.Rotations[4 * k];
            expanded[m_ExpandedStart[t] + k] = NormalizedQuat(
                Math::Quat(key[0] / FileFormat::RotationScale, key[1] / FileFormat::RotationScale,
                           key[2] / FileFormat::RotationScale, key[3] / FileFormat::RotationScale));
        }
    }
    m_Expanded = expanded;
    // Remembered because the block must go back to the allocator it came from, and the current one
    // may have changed by then.
    m_ExpandedAllocator = &allocator;
    return true;
}

void KeyframedAnimation::FreeExpanded()
{
    if (!m_Expanded)
        return;
    m_ExpandedAllocator->Free(m_Expanded);
    m_Expanded = nullptr;
    m_ExpandedAllocator = nullptr;
}

// Holds only after Expand has succeeded, and only for a rotation track.
const Math::Quat* KeyframedAnimation::ExpandedRotations(unsigned index) const
{
    return m_Expanded + m_ExpandedStart[index];
}

void KeyframedAnimation::SampleTrack(unsigned index, float frame, Sample& sample) const
{
    const Track& track = m_Tracks[index];
    const System::TVector<float>& frames = track.Frames;
    // The key at or before the frame (the first before the first key), and the one after it.
    const auto after = std::upper_bound(frames.begin(), frames.end(), frame);
    // With keys at 0, 10 and 20, frame 14 gives upper 2, lower 1 and t 0.4. Frame 25 gives upper 3
    // and lower 2, which holds the last key.
    const std::size_t upper = static_cast<std::size_t>(after - frames.begin());
    const std::size_t lower = upper == 0 ? 0 : upper - 1;
    float t = 0.0f;
    std::size_t next = lower;
    // Before the first key, past the last, or without blending, next stays at lower and the key is
    // held. Otherwise frames[lower] <= frame < frames[upper], so the divisor is above zero.
    if (m_Blending && upper > 0 && upper < frames.size())
    {
        next = upper;
        t = (frame - frames[lower]) / (frames[upper] - frames[lower]);
    }
    switch (track.Kind)
    {
    case FileFormat::TrackRotation:
    {
        const Math::Quat* keys = ExpandedRotations(index);
        sample.Rotation = next == lower ? keys[lower] : Math::Quat::Slerp(keys[lower], keys[next], t);
        sample.HasRotation = true;
        break;
    }
    case FileFormat::TrackTranslation:
    case FileFormat::TrackScale:
    {
        const float* a = &track.Values[3 * lower];
        const float* b = &track.Values[3 * next];
        const Math::Vec3 value = Lerp(Math::Vec3(a[0], a[1], a[2]), Math::Vec3(b[0], b[1], b[2]), t);
        if (track.Kind == FileFormat::TrackTranslation)
        {
            sample.Translation = value;
            sample.HasTranslation = true;
        }
        else
        {
            sample.Scale = value;
            sample.HasScale = true;
        }
        break;
    }
    case FileFormat::TrackKindCount:
        break;
    }
}

// Merges all tracks of one channel into a single sample; if two of the same kind share the
// channel, the later one wins. Rotation tracks need Expand to have succeeded first.
KeyframedAnimation::Sample KeyframedAnimation::SampleChannel(unsigned channel, float frame) const
{
    Sample sample;
    for (unsigned t = 0; t < m_Tracks.size(); ++t)
        if (m_Tracks[t].Channel == channel)
            SampleTrack(t, frame, sample);
    return sample;
}

// The ordinary evaluation: the file's flag decides about the offset matrix, and no root motion is
// taken.
void KeyframedAnimation::Evaluate(AnimationBuffer* buffer, const ChannelMask& mask, float frame,
                                  float previous, System::TVector<AnimEvent>* events)
{
    EvaluateWith(buffer, mask, frame, previous, events, m_CalculateOffset, false);
}

void KeyframedAnimation::EvaluateWith(AnimationBuffer* buffer, const ChannelMask& mask, float frame,
                                      float previous, System::TVector<AnimEvent>* events,
                                      bool calculateOffset, bool rootMotion)
{
    // Done before the expansion, so markers are still reported when its allocation fails. The mask
    // has no say in them.
    if (events)
        CollectMarkers(previous, frame, *events);
    // Rotations expand at their first use; without the memory the animation writes nothing.
    if (!Expand(CurrentUncompressionAllocator()))
        return;

    for (unsigned t = 0; t < m_Tracks.size(); ++t)
    {
        const unsigned channel = m_Tracks[t].Channel;
        if (!mask.IsSet(channel))
            continue;
        Sample sample;
        SampleTrack(t, frame, sample);
        if (sample.HasRotation)
        {
            buffer->GetQuats()[channel] = sample.Rotation;
            buffer->GetQuatsBitField().Set(channel);
        }
        if (sample.HasTranslation)
        {
            buffer->GetTrans()[channel] = sample.Translation;
            buffer->GetTransBitField().Set(channel);
        }
        if (sample.HasScale)
        {
            buffer->GetScales()[channel] = sample.Scale;
            buffer->GetScalesBitField().Set(channel);
        }
    }

    // What follows replaces the root values the loop has just written, so it must come after the
    // loop.
    if (!mask.IsSet(0) || (!calculateOffset && !rootMotion))
        return;
    const Sample root = SampleChannel(0, frame);
    const auto matrixOf = [](const Sample& s)
    {
        return PoseMatrix(s.HasRotation ? &s.Rotation : nullptr, s.HasTranslation ? &s.Translation : nullptr,
                          s.HasScale ? &s.Scale : nullptr);
    };
    Math::Quat rootRotation;
    Math::Vec3 rootTranslation;
    // The offset matrix receives the root's full transform, scale included, before the channel's
    // own values are replaced.
    if (calculateOffset)
        buffer->GetOffsetMatrix() = matrixOf(root);
    if (rootMotion)
    {
        // The step M(frame) x inverse(M(previous)), as the entity applies it: new = step x old. Across the
        // end the entity takes the step to the end, then the one from the start: (start to frame) x
        // (previous to end).
        Math::Mat4 step;
        // With 30 frames, going from 28 to 3 joins the step from 28 to 30 with the one from 0 to
        // 3. A plain M(3) x inverse(M(28)) would instead run the motion backwards through the
        // animation.
        if (previous > frame)
            step = matrixOf(root) * matrixOf(SampleChannel(0, 0.0f)).Inversed() *
                   matrixOf(SampleChannel(0, static_cast<float>(m_NumFrames))) *
                   matrixOf(SampleChannel(0, previous)).Inversed();
        else
            step = matrixOf(root) * matrixOf(SampleChannel(0, previous)).Inversed();
        // Scale keys can leave the step's axis rows off unit length, and a quaternion can only be
        // drawn from a pure rotation.
        rootRotation = Math::Quat::FromMat3(step.GetRotationMat().Orthonormalized());
        rootTranslation = step.GetPosition();
    }
    // Only parts that have a track are replaced, since the loop set bits for those alone. The
    // step's scale is not carried over: a scaled root is written as one.
    if (root.HasRotation)
        buffer->GetQuats()[0] = rootRotation;
    if (root.HasTranslation)
        buffer->GetTrans()[0] = rootTranslation;
    if (root.HasScale)
        buffer->GetScales()[0] = Math::Vec3::One;
}

void KeyframedAnimation::CollectMarkers(float previous, float frame, System::TVector<AnimEvent>& events) const
{
    // The range includes previous but not frame, so consecutive updates raise a marker once: one
    // at 10 is skipped by the step from 5 to 10 and raised by the step from 10 to 15. Equal frames
    // raise nothing.
    if (previous <= frame)
    {
        for (const Marker& marker : m_Markers)
            if (marker.Frame >= previous && marker.Frame < frame)
                events.push_back({marker.Name, marker.Frame});
        return;
    }
    // Across the end: the markers up to the end, then those from the start.
    for (const Marker& marker : m_Markers)
        if (marker.Frame >= previous)
            events.push_back({marker.Name, marker.Frame});
    for (const Marker& marker : m_Markers)
        if (marker.Frame < frame)
            events.push_back({marker.Name, marker.Frame});
}

} // namespace Anim
