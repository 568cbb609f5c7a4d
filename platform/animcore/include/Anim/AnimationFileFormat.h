// The animation file: packs ("animations/anims.all") and cut-scene blocks (".sdk"). System::ChunkWriter
// chunks aligned to 4, little-endian: "AGRP" chunks, one per group, then an "END." marker. An "AGRP" holds
// the group's name, then one "ANIM" chunk per animation. A text is a 32-bit byte count, then the bytes,
// padded with zeros to 4.
//
// "ANIM": id (never 0), name, frame count (1 or more), frame rate (frames per second, above 0), flags,
// marker count and markers (frame as a float in [0, frame count), name), track count and tracks. A track:
// channel (0-255), kind, key count (1 or more), the key frames (floats, strictly ascending), then the values:
// four 16-bit fractions of RotationScale (x, y, z, w) per rotation key, three floats per other key.
#pragma once

#include <cstdint>

namespace Anim
{
namespace FileFormat
{

inline constexpr char GroupTag[] = "AGRP";
inline constexpr char AnimTag[] = "ANIM";
inline constexpr char EndTag[] = "END.";
inline constexpr std::uint32_t GroupVersion = 1;
inline constexpr std::uint32_t AnimVersion = 1;
inline constexpr unsigned Alignment = 4;

// Animation flags; all clear unless the author sets them.
enum AnimFlags : std::uint32_t
{
    AnimLoop = 1,     // the cycle repeats; else the last frame holds
    AnimBlending = 2, // keys interpolate; else the lower key holds until the next
    AnimOffset = 4,   // the root pose goes to the buffer's offset matrix
};

enum TrackKind : std::uint32_t
{
    TrackRotation = 0,
    TrackTranslation = 1,
    TrackScale = 2,
    TrackKindCount = 3,
};

inline constexpr float RotationScale = 32767.0f;

} // namespace FileFormat
} // namespace Anim
