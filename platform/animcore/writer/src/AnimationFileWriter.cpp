/*
 * Serialises animation groups into nested chunks in memory. Each group chunk holds the group's
 * name and then one chunk per animation, and an end tag closes the file. Helpers write the fields
 * as 32-bit words in host byte order, and text and rotation keys also fill whole words, so the
 * fields after them stay aligned.
 */
#include "Anim/AnimationFileWriter.h"

#include "System/AutoMemStream.h"
#include "System/ChunkWriter.h"
#include "System/IDDispenser.h"

#include <algorithm>
#include <cmath>

namespace Anim
{

namespace
{

void Word(System::AutoMemStream& stream, std::uint32_t word)
{
    stream.Write(&word, sizeof(word));
}

void Float(System::AutoMemStream& stream, float value)
{
    stream.Write(&value, sizeof(value));
}

void Text(System::AutoMemStream& stream, const System::TString& text)
{
    static const char zeros[4] = {};
    Word(stream, static_cast<std::uint32_t>(text.size()));
    stream.Write(text.data(), text.size());
    // The stored length leaves the padding out. Five characters take three zeros; the outer
    // remainder keeps eight characters from taking four.
    stream.Write(zeros, (4 - text.size() % 4) % 4);
}

// Maps -1..1 to plus or minus RotationScale. Clamping comes before the cast because converting an
// out-of-range float to an integer is undefined.
std::int16_t Fraction(float value)
{
    const float scaled = std::round(value * FileFormat::RotationScale);
    return static_cast<std::int16_t>(
        std::clamp(scaled, -FileFormat::RotationScale, FileFormat::RotationScale));
}

void Animation(System::AutoMemStream& stream, const AnimationDesc& animation)
{
    // Id 0 stands for "derive it from the name", so a literal 0 cannot be requested.
    Word(stream, animation.Id ? animation.Id : System::IDDispenser::FromString(animation.Name));
    Text(stream, animation.Name);
    Word(stream, animation.NumFrames);
    Float(stream, animation.FrameRate);
    Word(stream, animation.Flags);
    Word(stream, static_cast<std::uint32_t>(animation.Markers.size()));
    for (const MarkerDesc& marker : animation.Markers)
    {
        Float(stream, marker.Frame);
        Text(stream, marker.Name);
    }
    Word(stream, static_cast<std::uint32_t>(animation.Tracks.size()));
    for (const TrackDesc& track : animation.Tracks)
    {
        Word(stream, track.Channel);
        Word(stream, track.Kind);
        // This one count serves both the frame numbers and the keys after them, so the description
        // must hold equally many of each.
        Word(stream, static_cast<std::uint32_t>(track.Frames.size()));
        for (float frame : track.Frames)
            Float(stream, frame);
        if (track.Kind == FileFormat::TrackRotation)
            for (const Math::Quat& rotation : track.Rotations)
            {
                const float length = std::sqrt(rotation.Dot(rotation));
                // A zero quaternion becomes four zeros instead of dividing by zero. Otherwise (0,
                // 0, 0, 2) is scaled by 0.5 and its w is stored as RotationScale.
                const float scale = length > 0.0f ? 1.0f / length : 0.0f;
                const std::int16_t key[4] = {Fraction(rotation.x * scale), Fraction(rotation.y * scale),
                                             Fraction(rotation.z * scale), Fraction(rotation.w * scale)};
                stream.Write(key, sizeof(key));
            }
        else
            for (const Math::Vec3& value : track.Values)
            {
                Float(stream, value.x);
                Float(stream, value.y);
                Float(stream, value.z);
            }
    }
}

} // namespace

System::TVector<std::uint8_t> WriteAnimationFile(const System::TVector<GroupDesc>& groups)
{
    // Writing to memory cannot fail, so the chunk writer's answers need no test.
    System::AutoMemStream stream(0);
    System::ChunkWriter chunks(stream, FileFormat::Alignment);
    for (const GroupDesc& group : groups)
    {
        chunks.BeginChunk(FileFormat::GroupTag, FileFormat::GroupVersion);
        Text(stream, group.Name);
        for (const AnimationDesc& animation : group.Animations)
        {
            chunks.BeginChunk(FileFormat::AnimTag, FileFormat::AnimVersion);
            Animation(stream, animation);
            chunks.EndChunk();
        }
        // The group chunk is closed only after its animations, which is what nests them inside it.
        chunks.EndChunk();
    }
    chunks.WriteEnd(FileFormat::EndTag);
    const auto* bytes = static_cast<const std::uint8_t*>(stream.GetMemory());
    // The bytes are copied out because the stream holding them is local to this function.
    return System::TVector<std::uint8_t>(bytes, bytes + stream.GetSize());
}

} // namespace Anim
