/*
 * Parses an animation file image into named groups of animations. The outer loop walks the
 * top-level chunks, each group chunk holds a name followed by animation chunks, and each of those
 * is decoded through a bounded cursor. A bad animation costs only itself, since its chunk length
 * still leads to the next one; a bad chunk length ends the walk at that level, as the next start
 * is unknown. The animations returned carry a reference that the caller must release or hand on.
 */
#include "AnimationFileReader.h"

#include "Anim/AnimationFileFormat.h"
#include "Anim/KeyframedAnimation.h"
#include "System/FourCC.h"
#include "System/Log.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Anim
{

namespace
{

constexpr std::size_t ChunkHeaderSize = 16;

// Reads little-endian values between two positions of the image, never past the second.
class Cursor
{
public:
    Cursor(const unsigned char* data, std::size_t begin, std::size_t end)
        : m_Data(data), m_At(begin), m_End(end)
    {
    }

    // Cannot wrap, because the position never moves past the end.
    std::size_t Left() const { return m_End - m_At; }

    bool Word(std::uint32_t& value) { return Bytes(&value, sizeof(value)); }
    bool Float(float& value) { return Bytes(&value, sizeof(value)); }
    bool Text(System::TString& text)
    {
        std::uint32_t length = 0;
        if (!Word(length) || length > Left())
            return false;
        text.assign(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        // Text is padded to a multiple of 4 bytes: a length of 5 skips 3 more, and a length of 8
        // skips none.
        const std::size_t padding = (4 - length % 4) % 4;
        return Skip(padding);
    }
    template <typename T> bool Array(System::TVector<T>& values, std::size_t count)
    {
        // Dividing instead of multiplying avoids overflow, and testing before the resize keeps a
        // damaged count from claiming huge memory.
        if (count > Left() / sizeof(T))
            return false;
        values.resize(count);
        return Bytes(values.data(), count * sizeof(T));
    }

private:
    bool Bytes(void* out, std::size_t count)
    {
        if (count > Left())
            return false;
        std::memcpy(out, m_Data + m_At, count);
        m_At += count;
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (count > Left())
            return false;
        m_At += count;
        return true;
    }

    const unsigned char* m_Data;
    std::size_t m_At;
    std::size_t m_End;
};

struct ChunkHeader
{
    System::FourCC Tag;
    std::uint32_t Length;
    std::uint32_t Version;
};

// Checks no bounds: the caller must make sure that 16 bytes remain at this position. The fourth
// word is read but not passed on.
ChunkHeader ReadHeader(const unsigned char* data, std::size_t at)
{
    std::uint32_t words[4];
    std::memcpy(words, data + at, sizeof(words));
    return {System::FourCC(words[0]), words[1], words[2]};
}

bool IsFinite(const System::TVector<float>& values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

KeyframedAnimation* Refuse(const char*& reason, const char* why)
{
    reason = why;
    return nullptr;
}

// One "ANIM" payload, or null with the reason.
KeyframedAnimation* ReadAnimation(Cursor cursor, const char*& reason)
{
    std::uint32_t id = 0;
    System::TString name;
    std::uint32_t numFrames = 0;
    float frameRate = 0.0f;
    std::uint32_t flags = 0;
    std::uint32_t markerCount = 0;
    // The reason for every plain null return below; Refuse replaces it where a more exact one is
    // known.
    reason = "truncated";
    if (!cursor.Word(id) || !cursor.Text(name) || !cursor.Word(numFrames) || !cursor.Float(frameRate) ||
        !cursor.Word(flags) || !cursor.Word(markerCount))
        return nullptr;
    if (id == 0)
        return Refuse(reason, "id 0");
    if (numFrames == 0)
        return Refuse(reason, "no frames");
    if (!std::isfinite(frameRate) || frameRate <= 0.0f)
        return Refuse(reason, "frame rate not above 0");

    // A marker takes at least 8 bytes and a track 12: counts beyond that cannot fit.
    if (markerCount > cursor.Left() / 8)
        return Refuse(reason, "marker count past the chunk");
    System::TVector<KeyframedAnimation::Marker> markers(markerCount);
    for (KeyframedAnimation::Marker& marker : markers)
    {
        if (!cursor.Float(marker.Frame) || !cursor.Text(marker.Name))
            return nullptr;
        if (!std::isfinite(marker.Frame) || marker.Frame < 0.0f ||
            marker.Frame >= static_cast<float>(numFrames))
            return Refuse(reason, "marker outside the frames");
    }

    std::uint32_t trackCount = 0;
    if (!cursor.Word(trackCount))
        return nullptr;
    if (trackCount > cursor.Left() / 12)
        return Refuse(reason, "track count past the chunk");
    System::TVector<KeyframedAnimation::Track> tracks(trackCount);
    for (KeyframedAnimation::Track& track : tracks)
    {
        std::uint32_t channel = 0;
        std::uint32_t kind = 0;
        std::uint32_t keyCount = 0;
        if (!cursor.Word(channel) || !cursor.Word(kind) || !cursor.Word(keyCount))
            return nullptr;
        if (channel >= AnimationBuffer::NumChannels)
            return Refuse(reason, "channel past 255");
        if (kind >= FileFormat::TrackKindCount)
            return Refuse(reason, "unknown track kind");
        if (keyCount == 0)
            return Refuse(reason, "track without keys");
        // A key is its frame and four 16-bit fractions or three floats.
        const std::size_t keyBytes = kind == FileFormat::TrackRotation ? 12 : 16;
        if (keyCount > cursor.Left() / keyBytes)
            return Refuse(reason, "key count past the chunk");
        track.Channel = channel;
        track.Kind = static_cast<FileFormat::TrackKind>(kind);
        // A track stores all its key frames first and then all its values, not key by key.
        if (!cursor.Array(track.Frames, keyCount))
            return nullptr;
        if (!IsFinite(track.Frames))
            return Refuse(reason, "key frame not finite");
        for (std::size_t k = 1; k < track.Frames.size(); ++k)
            if (!(track.Frames[k - 1] < track.Frames[k]))
                return Refuse(reason, "key frames not ascending");
        if (track.Kind == FileFormat::TrackRotation)
        {
            if (!cursor.Array(track.Rotations, 4 * std::size_t(keyCount)))
                return nullptr;
        }
        else
        {
            if (!cursor.Array(track.Values, 3 * std::size_t(keyCount)))
                return nullptr;
            if (!IsFinite(track.Values))
                return Refuse(reason, "key value not finite");
        }
    }
    // Created only after every check has passed, so the early returns have nothing to release.
    return new KeyframedAnimation(id, name, numFrames, frameRate, flags, std::move(markers),
                                  std::move(tracks));
}

// The "ANIM" chunks of one "AGRP" payload, from `begin` to `end`, appended to `group`.
void ReadGroupChunks(const unsigned char* data, std::size_t begin, std::size_t end, ReadGroup& group,
                     const char* path)
{
    unsigned index = 0;
    // Each step is at most what remains, so the subtraction cannot wrap. Fewer than 16 bytes left
    // over at the end are ignored.
    for (std::size_t at = begin; end - at >= ChunkHeaderSize;)
    {
        const ChunkHeader header = ReadHeader(data, at);
        // The length includes the 16-byte header. A smaller one is refused, which also guarantees
        // that every round moves forward.
        if (header.Length < ChunkHeaderSize || header.Length > end - at ||
            header.Length % FileFormat::Alignment)
        {
            Tprintf("ERROR> Damaged chunk in group '%s' of '%s', the rest of the group skipped\n",
                    group.Name.c_str(), path);
            return;
        }
        if (header.Tag == System::FourCC(FileFormat::AnimTag))
        {
            // Stands when the version differs, since ReadAnimation is then not called; otherwise
            // that function sets its own reason.
            const char* reason = "unknown version";
            KeyframedAnimation* animation =
                header.Version == FileFormat::AnimVersion
                    ? ReadAnimation(Cursor(data, at + ChunkHeaderSize, at + header.Length), reason)
                    : nullptr;
            if (animation)
                group.Animations.push_back(animation);
            else
                Tprintf("ERROR> Animation %u of group '%s' in '%s' skipped: %s\n", index, group.Name.c_str(),
                        path, reason);
            // Skipped animations count too, so the number in the log is the position among the
            // group's animation chunks. Chunks with other tags are stepped over uncounted.
            ++index;
        }
        at += header.Length;
    }
}

} // namespace

System::TVector<ReadGroup> ReadAnimationFile(const unsigned char* data, std::size_t size, const char* path)
{
    System::TVector<ReadGroup> groups;
    for (std::size_t at = 0;;)
    {
        if (size - at < ChunkHeaderSize)
        {
            Tprintf("ERROR> Animation file '%s' ends without its end marker\n", path);
            break;
        }
        const ChunkHeader header = ReadHeader(data, at);
        // Tested before the length, so the end marker's own length does not matter.
        if (header.Tag == System::FourCC(FileFormat::EndTag))
            break;
        if (header.Length < ChunkHeaderSize || header.Length > size - at ||
            header.Length % FileFormat::Alignment)
        {
            Tprintf("ERROR> Damaged chunk at offset %zu of animation file '%s', the rest skipped\n", at,
                    path);
            break;
        }
        if (header.Tag == System::FourCC(FileFormat::GroupTag))
        {
            Cursor cursor(data, at + ChunkHeaderSize, at + header.Length);
            System::TString name;
            if (header.Version != FileFormat::GroupVersion || !cursor.Text(name))
                Tprintf("ERROR> Damaged group at offset %zu of animation file '%s', skipped\n", at, path);
            else
            {
                // This pointer is good for the current chunk only, as adding a group later may
                // move the list's elements.
                ReadGroup* group = nullptr;
                for (ReadGroup& existing : groups)
                    if (existing.Name == name)
                        group = &existing;
                if (!group)
                {
                    groups.push_back({name, {}});
                    group = &groups.back();
                }
                // The cursor has consumed the name, so the start is the chunk's end less what is
                // left. For a chunk at 32 of length 64 with the name "run", 8 bytes are consumed
                // and 40 left, which gives 56.
                ReadGroupChunks(data, at + header.Length - cursor.Left(), at + header.Length, *group, path);
            }
        }
        at += header.Length;
    }
    return groups;
}

} // namespace Anim
