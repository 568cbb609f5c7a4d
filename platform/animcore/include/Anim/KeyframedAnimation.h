// One key-framed animation: tracks of rotation, translation or scale keys per channel, and named markers.
// It is shared by counted references (System::IRefCounted): its group holds one, and so does every leaf
// playing it and every borrower, so unloading a group frees only the animations nobody else holds.
// Rotations are kept as read (16 bits a component) and expanded to floats on demand, from the allocator
// the caller names; FreeExpanded gives that memory back and a later use expands again.
#pragma once

#include "Anim/AnimationBuffer.h"
#include "Anim/AnimationFileFormat.h"
#include "System/EntityId.h"
#include "System/IRefCounted.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace System
{
class MemoryAllocator;
}

namespace Anim
{

// A marker passed during an evaluation.
struct AnimEvent
{
    System::TString Name;
    float Frame = 0.0f;
};

class KeyframedAnimation : public System::IRefCounted
{
public:
    struct Marker
    {
        float Frame = 0.0f;
        System::TString Name;
    };

    // Keys at ascending frames. A rotation key is four fractions of FileFormat::RotationScale (x, y, z, w),
    // any other key three floats.
    struct Track
    {
        unsigned Channel = 0;
        FileFormat::TrackKind Kind = FileFormat::TrackRotation;
        System::TVector<float> Frames;
        System::TVector<std::int16_t> Rotations;
        System::TVector<float> Values;
    };

    // The content is taken as given: the file reader checks it first. `flags` are FileFormat::AnimFlags.
    KeyframedAnimation(System::EntityId id, const System::TString& name, unsigned numFrames, float frameRate,
                       std::uint32_t flags, System::TVector<Marker> markers, System::TVector<Track> tracks);

    // Writes the pose at `frame` for the channels of `mask` (blending on: rotation keys slerped along the
    // shorter arc, the rest lerped; off: the lower key). With the offset on, the root pose (channel 0) goes
    // to the buffer's offset matrix and channel 0 becomes the identity. Appends to `events` (when not null)
    // the markers with previous <= frame of marker < frame, across the end when previous > frame.
    virtual void Evaluate(AnimationBuffer* buffer, const ChannelMask& mask, float frame, float previous,
                          System::TVector<AnimEvent>* events);
    // Evaluate with the offset as asked instead of the animation's own, and with `rootMotion`: channel 0
    // becomes M(frame) x inverse(M(previous)) of the root pose M, or, when previous > frame, the move to the
    // end of the cycle followed by the move from its start to `frame`.
    void EvaluateWith(AnimationBuffer* buffer, const ChannelMask& mask, float frame, float previous,
                      System::TVector<AnimEvent>* events, bool calculateOffset, bool rootMotion);
    // Appends the markers passed going from `previous` to `frame`, as Evaluate does.
    void CollectMarkers(float previous, float frame, System::TVector<AnimEvent>& events) const;

    System::EntityId GetId() const { return m_Id; }
    const System::TString& GetName() const { return m_Name; }
    unsigned GetNumFrames() const { return m_NumFrames; }
    // Frames per second.
    float GetFrameRate() const { return m_FrameRate; }
    // The cycle in milliseconds: frame count x 1000 / frame rate.
    float GetLength() const { return m_NumFrames * 1000.0f / m_FrameRate; }
    bool IsLooping() const { return m_Loop; }
    bool GetBlending() const { return m_Blending; }
    void SetBlending(bool blending) { m_Blending = blending; }
    bool GetCalculateOffset() const { return m_CalculateOffset; }
    void SetCalculateOffset(bool calculateOffset) { m_CalculateOffset = calculateOffset; }
    const System::TVector<Marker>& GetMarkers() const { return m_Markers; }
    const System::TVector<Track>& GetTracks() const { return m_Tracks; }

    // Expands the rotations from `allocator` unless they are; false when the allocator has no memory.
    bool Expand(System::MemoryAllocator& allocator);
    bool IsExpanded() const { return m_Expanded != nullptr; }
    // Gives the expanded rotations back to their allocator.
    void FreeExpanded();

protected:
    ~KeyframedAnimation() override;

private:
    struct Sample
    {
        Math::Quat Rotation;
        Math::Vec3 Translation;
        Math::Vec3 Scale = Math::Vec3::One;
        bool HasRotation = false;
        bool HasTranslation = false;
        bool HasScale = false;
    };

    void SampleTrack(unsigned index, float frame, Sample& sample) const;
    Sample SampleChannel(unsigned channel, float frame) const;
    // The expanded rotations of a rotation track.
    const Math::Quat* ExpandedRotations(unsigned index) const;

    System::EntityId m_Id;
    System::TString m_Name;
    unsigned m_NumFrames;
    float m_FrameRate;
    bool m_Loop;
    bool m_Blending;
    bool m_CalculateOffset;
    System::TVector<Marker> m_Markers;
    System::TVector<Track> m_Tracks;
    // Start of each rotation track in the expanded block (other tracks: unused).
    System::TVector<std::size_t> m_ExpandedStart;
    Math::Quat* m_Expanded = nullptr;
    System::MemoryAllocator* m_ExpandedAllocator = nullptr;
};

} // namespace Anim
