/*
 * Writes small animation packs to bytes, loads them through the manager of the rig and checks what
 * survives when the bytes are whole, cut short, patched or mixed with unknown chunks. Damage goes
 * in at two points: in the description before it is written, or in the written bytes, where
 * AnimPayload finds the chunk to patch. The results are read back as group counts and as log text,
 * so each load that should complain is made under its own LogCapture. The fixture's manager lives
 * through a whole test, which is why the loops have to mind what an earlier round loaded.
 */
#include "Anim/AnimGroup.h"
#include "Anim/KeyframedAnimation.h"
#include "System/FourCC.h"
#include "System/IDDispenser.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace AnimTest;
using Anim::FileFormat::TrackRotation;
using Anim::FileFormat::TrackTranslation;

namespace
{

// The byte offsets used further down rest on this shape: one marker with a four-letter name, then
// the rotation track, then a translation track with a single key. Id, frame rate and flags stay at
// their defaults, which the first test relies on.
Anim::AnimationDesc Small(const char* name)
{
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = 20;
    animation.Markers = {{3.0f, "step"}};
    animation.Tracks.push_back(RotationTrack(2, {0, 10}, {Math::Quat::Identity, Math::Quat(0, 1, 0, 0)}));
    animation.Tracks.push_back(ValueTrack(2, TrackTranslation, {5}, {{1, 2, 3}}));
    return animation;
}

// Counted from 0 through the whole file, "walk", "idle" and "run" are ANIM chunks 0 to 2 and
// "open" is chunk 3, the first of Door.
System::TVector<Anim::GroupDesc> TwoGroups()
{
    return {{"Walker", {Small("walk"), Small("idle"), Small("run")}},
            {"Door", {Small("open"), Small("close")}}};
}

// Where the n-th "ANIM" chunk's payload starts.
std::size_t AnimPayload(const System::TVector<std::uint8_t>& bytes, int n)
{
    const std::uint32_t tag = System::FourCC("ANIM").GetValue();
    // Steps by whole words, so it finds a tag only at an offset that is a multiple of 4. Whatever
    // is put in front of a pack has to keep that alignment.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        // Copied out rather than read through a cast pointer, since a byte vector promises no word
        // type at that address.
        std::uint32_t word;
        std::memcpy(&word, &bytes[at], 4);
        // The counter drops only on a matching tag. With n = 1 the first match fails the test and
        // leaves n at 0, and the second match returns. The 16 added steps over the chunk's header.
        if (word == tag && n-- == 0)
            return at + 16;
    }
    // Fewer than n + 1 such chunks. A found payload starts at 16 or later, so 0 cannot be mistaken
    // for one.
    return 0;
}

class AnimationFileTest : public testing::Test
{
protected:
    // Gives 0 for a group that doesn't exist as well as for one that is empty, so the tests can
    // count without caring which of the two a failed load left.
    std::size_t Loaded(const char* group)
    {
        const Anim::AnimGroup* found = m_Rig.Manager().QueryGroup(group, false);
        return found ? found->GetNumAnimations() : 0;
    }

    ManagerRig m_Rig;
};

} // namespace

TEST_F(AnimationFileTest, APackLoadsItsGroupsByName)
{
    ASSERT_TRUE(m_Rig.LoadPack("animations/anims.all", TwoGroups()));
    EXPECT_EQ(Loaded("Walker"), 3u);
    EXPECT_EQ(Loaded("Door"), 2u);
    const Anim::AnimGroup* door = m_Rig.Manager().QueryGroup("Door", false);
    ASSERT_NE(door->Find("open"), nullptr);
    const Anim::KeyframedAnimation& open = *door->Find("open")->GetAnim();
    // Small sets no id, so the one in the file has to be the id made from the name.
    EXPECT_EQ(open.GetId(), System::IDDispenser::FromString("open"));
    EXPECT_EQ(open.GetMarkers().size(), 1u);
    EXPECT_EQ(open.GetTracks().size(), 2u);
    EXPECT_FALSE(open.IsLooping());
    EXPECT_FALSE(open.GetBlending());
    EXPECT_FALSE(open.GetCalculateOffset());
}

TEST_F(AnimationFileTest, EveryTruncationLoadsOnlyWholeAnimations)
{
    const System::TVector<std::uint8_t> whole = Anim::WriteAnimationFile(TwoGroups());
    // Covers the empty file up to one byte short of the whole. The complete pack is left out
    // because each round expects an error.
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        SCOPED_TRACE(size);
        m_Rig.WriteFile("cut.all", System::TVector<std::uint8_t>(whole.begin(), whole.begin() + size));
        TestSupport::LogCapture log;
        const bool loaded = m_Rig.Manager().LoadBinaryFile("cut.all", "cut.all", false, nullptr, true, false);
        EXPECT_TRUE(log.Contains("ERROR> "));
        const std::size_t count = Loaded("Walker") + Loaded("Door");
        // A cut file still counts as loaded once one animation got through whole; only a cut that
        // leaves none is a failure.
        EXPECT_EQ(loaded, count > 0);
        const Anim::AnimGroup* walker = m_Rig.Manager().QueryGroup("Walker", false);
        const Anim::AnimationContainer* walk = walker ? walker->Find("walk") : nullptr;
        // Short cuts have no "walk" yet. When it is there, it must have both tracks, never just
        // those that fitted before the cut.
        if (walk)
        {
            EXPECT_EQ(walk->GetAnim()->GetTracks().size(), 2u);
        }
        // Empties the groups again, or animations from this cut would be counted in the next. The
        // result is ignored, since the shortest cuts loaded nothing to unload.
        m_Rig.Manager().UnloadBinaryFile("cut.all");
    }
}

TEST_F(AnimationFileTest, EachRefusedFieldSkipsItsAnimationOnly)
{
    // One fault each. Damage alters the description and lets the writer lay it out; Patch
    // overwrites words in the finished bytes, as for counts and lengths that disagree with the
    // data behind them. The side not needed gets a function that does nothing.
    struct Case
    {
        const char* Reason;
        std::function<void(Anim::AnimationDesc&)> Damage;
        std::function<void(System::TVector<std::uint8_t>&, std::size_t payload)> Patch;
    };
    const auto none = [](Anim::AnimationDesc&) {};
    const auto keep = [](System::TVector<std::uint8_t>&, std::size_t) {};
    // The payload of "broken" (the second chunk): id at 0, name "broken" (4 + 6 + 2 bytes), frames at 16,
    // rate at 20, flags at 24, marker count at 28; its one marker ("step", name length at 36) takes 12 bytes,
    // so the track count is at 44 and the first track's key count at 56.
    const Case cases[] = {
        {"id 0", none, [](auto& bytes, std::size_t at) { PutWord(bytes, at, 0); }},
        {"unknown version", none, [](auto& bytes, std::size_t at) { PutWord(bytes, at - 8, 2); }},
        {"no frames", [](Anim::AnimationDesc& a) { a.NumFrames = 0; }, keep},
        {"frame rate not above 0", [](Anim::AnimationDesc& a) { a.FrameRate = 0.0f; }, keep},
        {"frame rate not above 0", [](Anim::AnimationDesc& a) { a.FrameRate = NAN; }, keep},
        {"marker count past the chunk", none,
         [](auto& bytes, std::size_t at) { PutWord(bytes, at + 28, 0x40000000); }},
        {"marker outside the frames", [](Anim::AnimationDesc& a) { a.Markers[0].Frame = 20.0f; }, keep},
        {"marker outside the frames", [](Anim::AnimationDesc& a) { a.Markers[0].Frame = -1.0f; }, keep},
        {"track count past the chunk", none,
         [](auto& bytes, std::size_t at) { PutWord(bytes, at + 44, 1000); }},
        {"channel past 255", [](Anim::AnimationDesc& a) { a.Tracks[0].Channel = 256; }, keep},
        {"unknown track kind",
         [](Anim::AnimationDesc& a) { a.Tracks[1].Kind = Anim::FileFormat::TrackKindCount; }, keep},
        {"track without keys",
         [](Anim::AnimationDesc& a)
         {
             // Frames and rotations go together, so that the track has no keys at all rather than
             // two lists of different length.
             a.Tracks[0].Frames.clear();
             a.Tracks[0].Rotations.clear();
         },
         keep},
        {"key count past the chunk", none, [](auto& bytes, std::size_t at) { PutWord(bytes, at + 56, 9); }},
        {"key frames not ascending",
         [](Anim::AnimationDesc& a) {
             // Equal neighbours, not falling ones: the frames must rise strictly, so a repeated
             // frame is refused too.
             a.Tracks[0].Frames = {10, 10};
         },
         keep},
        {"key frame not finite", [](Anim::AnimationDesc& a) { a.Tracks[0].Frames[1] = INFINITY; }, keep},
        {"key value not finite", [](Anim::AnimationDesc& a) { a.Tracks[1].Values[0].y = NAN; }, keep},
        {"truncated", none, [](auto& bytes, std::size_t at) { PutWord(bytes, at + 36, 0x7FFF); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Reason);
        Anim::AnimationDesc broken = Small("broken");
        c.Damage(broken);
        System::TVector<std::uint8_t> bytes =
            Anim::WriteAnimationFile({{"G", {Small("before"), broken, Small("after")}}});
        // Chunk 1 is "broken", between its two sound neighbours. A patch may also reach back into
        // the header: payload - 8 is the version word.
        c.Patch(bytes, AnimPayload(bytes, 1));
        m_Rig.WriteFile("damaged.all", bytes);
        TestSupport::LogCapture log;
        // True although one animation is refused, because its neighbours load.
        EXPECT_TRUE(
            m_Rig.Manager().LoadBinaryFile("damaged.all", "damaged.all", false, nullptr, false, false));
        EXPECT_TRUE(log.Contains(std::string("ERROR> Animation 1 of group 'G' in 'damaged.all' skipped: ") +
                                 c.Reason))
            << log.Text();
        const Anim::AnimGroup* group = m_Rig.Manager().QueryGroup("G", false);
        // Stays at 2 through all the cases without an unload between them, as loading under the
        // same name replaces what the last round put there.
        EXPECT_EQ(group->GetNumAnimations(), 2u);
        EXPECT_NE(group->Find("before"), nullptr);
        EXPECT_NE(group->Find("after"), nullptr);
    }
}

TEST_F(AnimationFileTest, ADamagedChunkEndsTheReadingButKeepsWhatCameBefore)
{
    System::TVector<std::uint8_t> bytes = Anim::WriteAnimationFile(TwoGroups());
    // The second group's header claims more than the file holds.
    const std::size_t second = AnimPayload(bytes, 3) - 16;
    std::size_t group = 0;
    // Each match overwrites the last, so this ends on the group header nearest before "open",
    // which is Door's.
    for (std::size_t at = 0; at < second; at += 4)
        if (std::memcmp(&bytes[at], "AGRP", 4) == 0)
            group = at;
    // The word after the tag is the chunk's size; 1 << 30 is far beyond the end of this file.
    PutWord(bytes, group + 4, 1u << 30);
    m_Rig.WriteFile("long.all", bytes);
    TestSupport::LogCapture log;
    EXPECT_TRUE(m_Rig.Manager().LoadBinaryFile("long.all", "long.all", false, nullptr, false, false));
    EXPECT_TRUE(log.Contains("ERROR> Damaged chunk at offset"));
    EXPECT_EQ(Loaded("Walker"), 3u);
    EXPECT_EQ(Loaded("Door"), 0u);
}

TEST_F(AnimationFileTest, ChunksOfOtherTagsAreSkipped)
{
    // An unknown top-level chunk before the groups, an unknown one inside a group.
    System::TVector<std::uint8_t> bytes = {'X', 'T', 'R', 'A', 20, 0, 0, 0, 1, 0,
                                           0,   0,   0,   0,   0,  0, 9, 9, 9, 9};
    // The 20 bytes above are a whole chunk: a 16-byte header whose size field, 20, counts the
    // header as well, and 4 bytes of payload. Being a multiple of 4, they keep the tags behind
    // them where AnimPayload looks.
    const System::TVector<std::uint8_t> pack = Anim::WriteAnimationFile(TwoGroups());
    bytes.insert(bytes.end(), pack.begin(), pack.end());
    // Only the tag of "idle" changes. Its size still holds, so the reader can step over it to
    // "run", and Walker ends up with 2 animations instead of 3.
    std::memcpy(&bytes[AnimPayload(bytes, 1) - 16], "NOTE", 4);
    m_Rig.WriteFile("mixed.all", bytes);
    TestSupport::LogCapture log;
    EXPECT_TRUE(m_Rig.Manager().LoadBinaryFile("mixed.all", "mixed.all", false, nullptr, false, false));
    EXPECT_FALSE(log.Contains("ERROR> "));
    EXPECT_EQ(Loaded("Walker"), 2u);
    EXPECT_EQ(Loaded("Door"), 2u);
}

TEST_F(AnimationFileTest, NothingToLoadIsAFailure)
{
    struct Case
    {
        const char* Path;
        System::TVector<std::uint8_t> Bytes;
        const char* Log;
    };
    const Case cases[] = {
        {"missing.all", {}, "ERROR> Couldn't open animation file 'missing.all'"},
        {"text.all",
         {'h', 'e', 'l', 'l', 'o', '\n'},
         "ERROR> Animation file 'text.all' ends without its end marker"},
        {"empty.all", Anim::WriteAnimationFile({{"None", {}}}),
         "ERROR> No animation loaded from 'empty.all'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Path);
        // No bytes means that no file is written, which is how "missing.all" stays missing.
        if (!c.Bytes.empty())
            m_Rig.WriteFile(c.Path, c.Bytes);
        TestSupport::LogCapture log;
        // Any address but null will do, as it is only compared and never followed. It shows that a
        // failed load sets the caller's pointer to null instead of leaving it alone.
        Anim::AnimGroup* out = reinterpret_cast<Anim::AnimGroup*>(&log);
        EXPECT_FALSE(m_Rig.Manager().LoadBinaryFile(c.Path, "block", true, &out, false, false));
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.Contains(c.Log)) << log.Text();
    }
}
