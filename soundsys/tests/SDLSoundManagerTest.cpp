/*
 * Runs the sound manager against a real SDL_mixer and checks loading, reference counts, playing,
 * channels, music and shutdown. The fixture writes small sound files to a data folder and opens a
 * manager; later tests build their own to look at the singleton, the subsystems and a failed open.
 * Results are read through the manager's own getters, the captured log, SDL's state and the pool
 * of pitched copies. Sounds are mostly played looping, so that they cannot end before a check
 * reads their channel.
 */
#include "Sound/SDLSoundManager.h"
#include "System/FileAccessor.h"
#include "System/LoadersRepository.h"
#include "System/ManagersManager.h"
#include "sdl/SDLPitch.h"
#include "sdl/SDLSample.h"
#include "support/SoundTestSupport.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 2205 frames last 100 ms at the mixer's 22050 Hz.
        data.WriteFile("sounds/tone.wav", MakeToneWav(2205));
        data.WriteFile("sounds/other.wav", MakeToneWav(4410));
        data.WriteFile("sounds/junk.wav", std::string("RIFF but not a wave at all"));
        data.WriteFile("musics/junk.ogg", std::string("not music either"));
        // The mixer tells music formats by their content: a WAV file serves as a stream here.
        data.WriteFile("musics/theme.ogg", MakeToneWav(22050));
        sounds = std::make_unique<Sound::SDLSoundManager>();
        // The constructor cannot report a failed open, so the fixture asks here, before a test
        // runs into a closed mixer.
        ASSERT_TRUE(sounds->IsOpened());
    }

    // Gives 0 both for an unknown sound and for one without references; tests that need the
    // difference use Exists.
    unsigned RefCount(System::EntityId id) const
    {
        System::ResourceInfos infos;
        return sounds->GetResourceInfos(id, &infos) ? infos.RefCount : 0;
    }

    size_t SoundCount() const
    {
        System::TVector<System::EntityId> ids;
        sounds->GetResources(&ids);
        return ids.size();
    }

    // In these tests flag 1 asks for a 3D sound and flag 2 for a stream. Each call adds a
    // reference, unlike Load.
    System::EntityId LoadInstance(const char* name, unsigned flags = 0)
    {
        return sounds->LoadAndInstanciateBlocking(name, flags, 0);
    }

    // Valid only while a manager is open: Clear sets the pointer to null.
    static const Sound::SDLPitch& Pool() { return *Sound::SDLSample::GetPitcher(); }

    // A buffer counts as taken while it has users, including one whose channel has stopped but
    // which Update has not yet released.
    static int TakenBuffers()
    {
        int taken = 0;
        for (int i = 0; i < Pool().GetBufferCount(); ++i)
            taken += Pool().GetBuffer(i).users > 0 ? 1 : 0;
        return taken;
    }

    // Declared before the manager and therefore destroyed after it, so the sounds go while the
    // folder still exists.
    TestDataFolder data;
    std::unique_ptr<Sound::SDLSoundManager> sounds;
};

TEST_F(SoundManagerTest, LoadingAKnownNameGivesItsIdWithoutAReference)
{
    LoadReport first;
    // The mixed case is on purpose: the lower-case lookup below must find the same sound.
    EXPECT_TRUE(sounds->Load("SOUNDS/Tone", RecordLoad, 0, &first, 0));
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.success);
    ASSERT_NE(first.id, 0u);
    EXPECT_EQ(RefCount(first.id), 0u);
    EXPECT_EQ(sounds->GetResourceIdFromName("sounds/tone"), first.id) << "names are filed lower-cased";

    LoadReport second;
    // The callback still reports success for a name already loaded, but nothing new is filed.
    EXPECT_TRUE(sounds->Load("sounds/tone", RecordLoad, 0, &second, 0));
    EXPECT_EQ(second.id, first.id);
    EXPECT_TRUE(second.success);
    EXPECT_EQ(RefCount(first.id), 0u);
    EXPECT_EQ(SoundCount(), 1u);

    EXPECT_EQ(LoadInstance("sounds/tone"), first.id);
    // Load left the count at 0; this instance is the first to raise it.
    EXPECT_EQ(RefCount(first.id), 1u);
    EXPECT_TRUE(sounds->IsLoaded(first.id));
    EXPECT_FALSE(sounds->IsStreamingSound(first.id));
}

TEST_F(SoundManagerTest, MissingAndUndecodableFilesAreLoggedOnce)
{
    struct Case
    {
        const char* name;
        unsigned flags;
        const char* logged;
    };
    // The first and third files do not exist, the other two exist but hold no audio, so both the
    // open and the decode step fail once for each kind of sound.
    const Case cases[] = {
        {"sounds/missing", 0, "ERROR> Couldn't load sound sample 'sounds/missing.wav : "},
        {"sounds/junk", 0, "ERROR> Couldn't decode sound sample 'sounds/junk.wav' : "},
        {"musics/missing", 2, "ERROR> Couldn't load stream sample 'musics/missing.ogg' : "},
        {"musics/junk", 2, "ERROR> Couldn't decode stream sample 'musics/junk.ogg' : "},
    };
    for (const Case& c : cases)
    {
        TestSupport::LogCapture log;
        LoadReport report;
        EXPECT_FALSE(sounds->Load(c.name, RecordLoad, 0, &report, c.flags)) << c.name;
        EXPECT_FALSE(report.success) << c.name;
        EXPECT_EQ(report.id, 0u) << c.name;
        // Exactly one error line in total: the layers above the loader must not log the same
        // failure again.
        EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
    EXPECT_EQ(SoundCount(), 0u);
    // A failed instance gives id 0, which PlaySound refuses.
    EXPECT_EQ(LoadInstance("sounds/missing"), 0u);
}

TEST_F(SoundManagerTest, WithoutAFileAccessorSoundFilesFailToOpenWithOneLine)
{
    // Sound files are opened through this accessor, so both loaders must fail cleanly without it.
    System::FileAccessor::DestroyInst();
    struct Case
    {
        const char* name;
        unsigned flags;
        const char* logged;
    };
    // The files exist on disk: only the missing accessor keeps them from opening.
    const Case cases[] = {
        {"sounds/tone", 0, "ERROR> Couldn't load sound sample 'sounds/tone.wav : No file accessor\n"},
        {"musics/theme", 2, "ERROR> Couldn't load stream sample 'musics/theme.ogg' : No file accessor\n"},
    };
    for (const Case& c : cases)
    {
        TestSupport::LogCapture log;
        LoadReport report;
        EXPECT_FALSE(sounds->Load(c.name, RecordLoad, 0, &report, c.flags)) << c.name;
        EXPECT_FALSE(report.success) << c.name;
        // The whole log is compared, so one extra line would fail the test.
        EXPECT_EQ(log.Text(), c.logged);
    }
    EXPECT_EQ(SoundCount(), 0u);
}

TEST_F(SoundManagerTest, TheDefaultSoundStandsInForMissingFiles)
{
    sounds->LoadDefaultSound("SOUNDS/tone");
    System::EntityId fallback = sounds->GetDefaultSound();
    ASSERT_NE(fallback, 0u);
    // The manager itself holds one reference to its default.
    EXPECT_EQ(RefCount(fallback), 1u);
    // Id 0 stands for the default here, which is why PlaySound and its neighbours check for 0
    // before they query.
    EXPECT_EQ(sounds->QuerySound(0), sounds->QuerySound(fallback));

    LoadReport report;
    EXPECT_TRUE(sounds->Load("sounds/missing", RecordLoad, 0, &report, 0));
    EXPECT_TRUE(report.success);
    // CreateSound hands back the default with its own id, and that id is what the callback gets.
    EXPECT_EQ(report.id, fallback);
    EXPECT_EQ(SoundCount(), 1u) << "nothing new is filed";
    EXPECT_EQ(LoadInstance("sounds/junk"), fallback);
    // One reference for being the default and one for the instance just made under the junk name.
    EXPECT_EQ(RefCount(fallback), 2u);

    // A default that cannot be loaded leaves the one there is.
    sounds->LoadDefaultSound("sounds/missing");
    EXPECT_EQ(sounds->GetDefaultSound(), fallback);
}

TEST_F(SoundManagerTest, ReferencesDecideWhenASoundGoes)
{
    System::EntityId once = LoadInstance("sounds/tone");
    System::EntityId twice = LoadInstance("sounds/other");
    EXPECT_EQ(LoadInstance("sounds/other"), twice);
    // A clone is the same sound with one more reference, not a second object.
    EXPECT_EQ(sounds->CloneInstance(once), once);
    EXPECT_EQ(RefCount(once), 2u);

    sounds->RemoveInstance(once);
    EXPECT_TRUE(sounds->Exists(once));
    sounds->RemoveInstance(once);
    // The second removal took the count from 1 to 0, which destroys the sound.
    EXPECT_FALSE(sounds->Exists(once));
    EXPECT_EQ(sounds->QuerySound(once), nullptr);
    sounds->RemoveInstance(once); // unknown ids change nothing
    // An id that is gone cannot be revived; the file would have to be loaded again.
    EXPECT_EQ(sounds->Instanciate(once), 0u);
    EXPECT_EQ(RefCount(twice), 2u);
}

TEST_F(SoundManagerTest, ClearReleasesEachSoundOnceAndForgetsADestroyedDefault)
{
    sounds->LoadDefaultSound("sounds/tone");
    System::EntityId kept = LoadInstance("sounds/other");
    EXPECT_EQ(LoadInstance("sounds/other"), kept);
    EXPECT_EQ(RefCount(kept), 2u);
    sounds->Clear();
    EXPECT_FALSE(sounds->IsOpened());
    // The default held a single reference, so the one Clear takes destroys it, and its id must not
    // linger.
    EXPECT_EQ(sounds->GetDefaultSound(), 0u);
    EXPECT_EQ(sounds->QuerySound(0), nullptr);
    // Two references minus the one Clear takes. The sound stays filed although the mixer is
    // closed.
    EXPECT_EQ(RefCount(kept), 1u);
    EXPECT_EQ(SoundCount(), 1u);
    sounds->Clear(); // closed already: nothing
    EXPECT_EQ(RefCount(kept), 1u);
}

TEST_F(SoundManagerTest, PlayVolumeFollowsTheEffectsFactorAndClamps)
{
    System::EntityId tone = LoadInstance("sounds/tone");
    struct Case
    {
        float volume;
        float sfx;
        bool force;
        float heard; // GetVolume of the channel: the mixer's step, back on 0..255
    };
    // Second case: 200 * 0.5 = 100, times 128/255 is 50.2, so mixer step 50, which reads back as
    // 50 * 255/128 = 99.609375. In the third, forcing plays at full volume although the factor is
    // 0.
    const Case cases[] = {
        {255.0f, 1.0f, false, 255.0f}, {200.0f, 0.5f, false, 99.609375f}, {10.0f, 0.0f, true, 255.0f},
        {400.0f, 1.0f, false, 255.0f}, {-30.0f, 1.0f, false, 0.0f},       {100.0f, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        sounds->SetSFXVolume(c.sfx);
        int channel = sounds->PlaySound(tone, c.volume, 128.0f, 1.0f, true, -1, c.force);
        ASSERT_GE(channel, 0);
        EXPECT_EQ(sounds->GetVolume(channel), c.heard) << c.volume << " x " << c.sfx;
        // The plays loop, so without this the cases would pile up on the channels.
        sounds->StopChannel(channel);
    }

    int channel = sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, 4, false);
    EXPECT_EQ(channel, 4);
    sounds->SetVolume(4, 300.0f);
    EXPECT_EQ(sounds->GetVolume(4), 255.0f);
    sounds->SetVolume(4, -1.0f);
    EXPECT_EQ(sounds->GetVolume(4), 0.0f);

    // Channels run from 0 to 7, so 8 is the first number refused.
    EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, false, 8, false), -1) << "no such channel";
    // -2 is valid for a stream alone; a sample must not be sent to the music slot.
    EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, false, -2, false), -1) << "a sample is no music";
    EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, false, -3, false), -1);
    EXPECT_EQ(sounds->PlaySound(0, 255.0f, 128.0f, 1.0f, false, -1, false), -1)
        << "0 is not the default here";
    EXPECT_EQ(sounds->PlaySound3D(tone, 255.0f, Math::Vec3(), 1.0f, false, -1), -1);
}

TEST_F(SoundManagerTest, PansAreStoredPerChannel)
{
    struct Case
    {
        float pan;
        float stored; // as given, within 0..255
    };
    const Case cases[] = {{0.0f, 0.0f}, {100.7f, 100.7f}, {255.0f, 255.0f}, {300.0f, 255.0f}, {-20.0f, 0.0f}};
    for (const Case& c : cases)
    {
        sounds->SetPan(3, c.pan);
        EXPECT_EQ(sounds->GetPan(3), c.stored) << c.pan;
        sounds->SetMasterPan(c.pan);
        EXPECT_EQ(sounds->GetMasterPan(), c.stored) << c.pan;
    }
    // Channel 2 was not touched and must still have the middle pan set by Open.
    EXPECT_EQ(sounds->GetPan(2), 128.0f);
    // The music slot has no entry among the stored pans, so the call must leave no trace.
    sounds->SetPan(-2, 10.0f);
    EXPECT_EQ(sounds->GetPan(-2), 128.0f);
    sounds->SetPan(12, 10.0f);
    EXPECT_EQ(sounds->GetPan(12), 128.0f) << "no such channel: ignored";
    // The last case was -20, which is clamped to 0.
    EXPECT_EQ(sounds->GetPan(3), 0.0f) << "the last pan given to channel 3 stays";
}

TEST_F(SoundManagerTest, MusicPlaysAtTheMusicFactorUntilStopped)
{
    System::EntityId music = LoadInstance("musics/theme", 2);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(sounds->IsStreamingSound(music));
    // Set before the play on purpose: the factor has to be remembered and applied when the stream
    // starts.
    sounds->SetMusicVolume(0.5f);

    // The volume of 10 has no effect either, because the music factor replaces it.
    EXPECT_EQ(sounds->PlaySound(music, 10.0f, 0.0f, 2.0f, true, 5, false), -2)
        << "pan, pitch, channel unused";
    EXPECT_EQ(sounds->GetMusicId(), music);
    EXPECT_TRUE(sounds->IsPlaying(-2));
    // 0.5 * 255 = 127.5, times 128/255 is exactly 64, so it reads back without loss.
    EXPECT_EQ(sounds->GetVolume(-2), 127.5f) << "mixer volume 64";
    EXPECT_EQ(sounds->GetPan(-2), 128.0f);
    EXPECT_EQ(sounds->GetNumSoundsPlaying(), 1);

    sounds->StopSound(music);
    EXPECT_FALSE(sounds->IsPlaying(-2));
    // StopSound clears the id at once, unlike StopChannel further down.
    EXPECT_EQ(sounds->GetMusicId(), 0u);

    EXPECT_EQ(sounds->PlaySound(music, 255.0f, 128.0f, 1.0f, true, -1, true), -2);
    sounds->StopChannel(-2);
    // Stopping by channel number does not touch the id; the next Update does.
    EXPECT_EQ(sounds->GetMusicId(), music);
    sounds->Update(16.0f);
    EXPECT_EQ(sounds->GetMusicId(), 0u) << "forgotten once the mixer plays no music";

    EXPECT_EQ(sounds->PlaySound(music, 255.0f, 128.0f, 1.0f, true, -1, true), -2);
    EXPECT_TRUE(sounds->IsPlaying(-2));
    // This was the only reference, so the stream is destroyed, and freeing its music stops it.
    sounds->RemoveInstance(music);
    EXPECT_EQ(sounds->GetMusicId(), 0u) << "a destroyed stream is no longer the music";
    EXPECT_FALSE(sounds->IsPlaying(-2));
}

TEST_F(SoundManagerTest, AStreamPlaysAsTheMusicWhateverChannelItIsAskedFor)
{
    System::EntityId music = LoadInstance("musics/theme", 2);
    // 9 is outside the mixer's channels and would be refused for a sample. A stream skips that
    // check.
    for (int channel : {-2, 9, -1, 3})
    {
        EXPECT_EQ(sounds->PlaySound(music, 255.0f, 128.0f, 1.0f, true, channel, false), -2) << channel;
        EXPECT_TRUE(sounds->IsPlaying(-2)) << channel;
        EXPECT_EQ(sounds->GetMusicId(), music);
        // Stops the music, so each round has to start it anew.
        sounds->StopChannel(-2);
    }
}

TEST_F(SoundManagerTest, ChannelMinusOneActsOnEveryChannel)
{
    System::EntityId tone = LoadInstance("sounds/tone");
    // Two channels that are not neighbours, so that acting on one or on the first few would not
    // pass.
    const int first = sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, 1, false);
    const int second = sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, 6, false);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 6);
    EXPECT_TRUE(sounds->IsPlaying(-1));

    sounds->SetVolume(-1, 64.0f);
    // 64 * 128/255 = 32.1, so step 32, which reads back as 32 * 255/128 = 63.75.
    for (int channel : {first, second})
        EXPECT_EQ(sounds->GetVolume(channel), 63.75f) << channel; // mixer volume 32
    // The average equals the single values because the call set all channels to the same step.
    EXPECT_EQ(sounds->GetVolume(-1), 63.75f) << "the mixer's average";

    sounds->SetPan(-1, 40.0f);
    EXPECT_EQ(sounds->GetMasterPan(), 40.0f) << "panning -1 pans the whole mix";
    EXPECT_EQ(sounds->GetPan(-1), 40.0f);

    // The mixer itself is asked below, since IsPlaying stays true for a paused channel.
    sounds->PauseChannel(-1);
    for (int channel : {first, second})
        EXPECT_EQ(Mix_Paused(channel), 1) << channel;
    sounds->ResumeChannel(-1);
    for (int channel : {first, second})
        EXPECT_EQ(Mix_Paused(channel), 0) << channel;

    sounds->StopChannel(-1);
    EXPECT_FALSE(sounds->IsPlaying(first));
    EXPECT_FALSE(sounds->IsPlaying(second));
    EXPECT_FALSE(sounds->IsPlaying(-1));

    // Other negative numbers and channels the mixer lacks stay refused.
    for (int channel : {-3, 8, 40})
    {
        EXPECT_FALSE(sounds->IsPlaying(channel));
        EXPECT_EQ(sounds->GetVolume(channel), 0.0f);
        // No result to check for these calls: they must return without passing the number on to
        // the mixer.
        sounds->SetVolume(channel, 10.0f);
        sounds->StopChannel(channel);
        sounds->PauseChannel(channel);
        sounds->ResumeChannel(channel);
    }
}

TEST_F(SoundManagerTest, StopSoundHaltsOnlyTheSoundsOwnChannels)
{
    System::EntityId tone = LoadInstance("sounds/tone");
    System::EntityId other = LoadInstance("sounds/other");
    // With -1 each looping play takes another free channel, so the four plays run side by side.
    int first = sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, -1, false);
    int second = sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, -1, false);
    int pitched = sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, -1, false);
    int foreign = sounds->PlaySound(other, 255.0f, 128.0f, 1.0f, true, -1, false);
    ASSERT_TRUE(first >= 0 && second >= 0 && pitched >= 0 && foreign >= 0);
    // Channels are matched by chunk, so the play at pitch 1.5 is left out.
    EXPECT_EQ(sounds->NumPlaying(tone), 2) << "the pitched copy is a chunk of its own";
    EXPECT_EQ(sounds->GetNumSoundsPlaying(), 4);

    sounds->StopSound(tone);
    EXPECT_FALSE(sounds->IsPlaying(first));
    EXPECT_FALSE(sounds->IsPlaying(second));
    // For the same reason StopSound does not reach the pitched play; StopChannel or StopAll does.
    EXPECT_TRUE(sounds->IsPlaying(pitched));
    EXPECT_TRUE(sounds->IsPlaying(foreign));
    EXPECT_EQ(sounds->NumPlaying(tone), 0) << "halted channels keep their chunk but do not count";

    sounds->StopAll();
    EXPECT_EQ(sounds->GetNumSoundsPlaying(), 0);
}

TEST_F(SoundManagerTest, ReservedChannelsAreLeftToTheirOwners)
{
    sounds->Reserve(3, true);
    sounds->Reserve(2, true); // must not give channel 3 back
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE(sounds->IsReserved(channel)) << channel;
    EXPECT_FALSE(sounds->IsReserved(4));
    EXPECT_FALSE(sounds->IsReserved(-1));
    // Numbers past the reservable range must be answered without reading the array.
    EXPECT_FALSE(sounds->IsReserved(40));

    System::EntityId tone = LoadInstance("sounds/tone");
    // 0 to 3 are reserved, so automatic picks get 4, 5, 6 and 7 in turn.
    for (int expected = 4; expected < 8; ++expected)
        EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, -1, false), expected);
    EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, -1, false), -1)
        << "only reserved ones left";
    // A reservation does not block a play that names its channel.
    EXPECT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, 3, false), 3) << "asked for by number";

    TestSupport::LogCapture log;
    sounds->Reserve(2, false);
    EXPECT_EQ(log.Count("WARNING> SDLSoundManager::Reserve: unreserving channels under SDL driver is not "
                        "implemented, call ignored...\n"),
              1);
    // The refused call must leave the earlier reservation as it was.
    EXPECT_TRUE(sounds->IsReserved(2));
}

TEST_F(SoundManagerTest, PitchedPlaysUseACopyFromThePool)
{
    System::EntityId tone = LoadInstance("sounds/tone");
    // The difference of 0.00005 is too small to be worth a copy, so no buffer is taken.
    int own = sounds->PlaySound(tone, 255.0f, 128.0f, 1.00005f, true, -1, false);
    EXPECT_EQ(sounds->NumPlaying(tone), 1) << "within 0.0001 of 1.0 plays the sample itself";
    EXPECT_EQ(TakenBuffers(), 0);

    int pitched = sounds->PlaySound(tone, 255.0f, 128.0f, 2.0f, true, -1, false);
    ASSERT_GE(pitched, 0);
    EXPECT_NE(pitched, own);
    // Still 1: the second play runs on a copy and adds nothing to the count.
    EXPECT_EQ(sounds->NumPlaying(tone), 1);
    EXPECT_EQ(TakenBuffers(), 1);
    // Buffers are handed out from the highest index down, so the first copy is in the last one.
    const Sound::SDLPitch::Buffer& buffer = Pool().GetBuffer(Pool().GetBufferCount() - 1);
    EXPECT_EQ(buffer.owner, tone);
    // 2205 stereo frames of 4 bytes are 8820 bytes.
    EXPECT_EQ(buffer.sourceLength, 2205u * 4);

    TestSupport::LogCapture log;
    sounds->PlaySound(tone, 255.0f, 128.0f, 0.2f, true, -1, false);
    EXPECT_EQ(log.Count("WARNING> pitch above 0.3\n"), 1);
    // The second copy sits one below the first. Its pitch of 0.2 was replaced by 0.5.
    EXPECT_FLOAT_EQ(Pool().GetBuffer(Pool().GetBufferCount() - 2).pitch, 0.5f);
}

TEST_F(SoundManagerTest, AFullPoolPlaysUnshiftedAndTakesNoBusyBuffer)
{
    // Open returns at once on an open manager, so it must be closed before the pool can be made
    // smaller.
    sounds->Clear();
    ASSERT_TRUE(sounds->Open(2, 0x80000));
    System::EntityId tone = LoadInstance("sounds/tone");
    int first = sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, -1, false);
    int second = sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, -1, false);
    EXPECT_EQ(TakenBuffers(), 2);
    // Both plays run on copies, so the sample's own chunk is on no channel yet.
    EXPECT_EQ(sounds->NumPlaying(tone), 0);

    int third = sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, -1, false);
    // A full pool must not make the play fail; only the pitch is lost.
    ASSERT_GE(third, 0);
    EXPECT_EQ(sounds->NumPlaying(tone), 1) << "the third plays the sample unshifted";
    EXPECT_TRUE(sounds->IsPlaying(first));
    EXPECT_TRUE(sounds->IsPlaying(second));
}

TEST_F(SoundManagerTest, PitchBuffersComeBackWhenTheirChannelIsDone)
{
    System::EntityId tone = LoadInstance("sounds/tone");

    // Halted: the buffer is released by the next update, not inside the mixer's callback.
    int channel = sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, -1, false);
    sounds->StopChannel(channel);
    // The channel is silent, yet the buffer stays taken until Update runs.
    EXPECT_EQ(TakenBuffers(), 1);
    sounds->Update(16.0f);
    EXPECT_EQ(TakenBuffers(), 0);

    // Reused: a new play on the channel releases the older copy at once.
    ASSERT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.5f, true, 2, false), 2);
    ASSERT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 0.75f, true, 2, false), 2);
    // The copy at 1.5 was given back when the one at 0.75 took over channel 2.
    EXPECT_EQ(TakenBuffers(), 1);
    ASSERT_EQ(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, true, 2, false), 2);
    // The unshifted play needs no buffer and still has to release the copy it replaces.
    EXPECT_EQ(TakenBuffers(), 0);

    // Finished on its own in the audio thread.
    ASSERT_GE(sounds->PlaySound(tone, 255.0f, 128.0f, 2.0f, false, -1, false), 0);
    EXPECT_EQ(TakenBuffers(), 1);
    // Limits the wait, so a buffer that is not returned fails the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TakenBuffers() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Must be inside the loop: waiting alone would not free the buffer, since the release
        // happens in Update.
        sounds->Update(20.0f);
    }
    EXPECT_EQ(TakenBuffers(), 0);
}

TEST_F(SoundManagerTest, ThreeDimensionalSoundsPlayAsStereo)
{
    // Starts before the load, because the warning comes from creating the sound, not from playing
    // it.
    TestSupport::LogCapture log;
    System::EntityId tone = LoadInstance("sounds/tone", 1);
    EXPECT_EQ(log.Count("WARNING> 3D sound not supported under SDL driver, using regular stereo for sound "
                        "'sounds/tone'...\n"),
              1);
    // The sound is filed as not 3D although it was asked for as such.
    EXPECT_FALSE(sounds->Is3D(tone));
    EXPECT_GE(sounds->PlaySound(tone, 255.0f, 128.0f, 1.0f, false, -1, false), 0);
}

TEST_F(SoundManagerTest, LengthAndOutputFrequency)
{
    System::EntityId tone = LoadInstance("sounds/tone");
    TestSupport::LogCapture log;
    // 2205 / 22050 s = 100 ms.
    EXPECT_EQ(sounds->GetLength(tone), 100.0f) << "2205 stereo frames of 16 bits";
    EXPECT_EQ(log.Count("WARNING> Untested method: SDLSample::GetLength.\n"), 1);
    EXPECT_EQ(sounds->GetSoundPitch(tone), 22050);
    EXPECT_EQ(sounds->GetPitch(0), 22050.0f);
    // An unknown id gives 0 instead of failing.
    EXPECT_EQ(sounds->GetLength(12345), 0.0f);
}

TEST(SoundManagerSingleton, CreateInstMakesOneManagerAndOpensOnce)
{
    TestDataFolder data;
    TestSupport::LogCapture log;
    Sound::ISoundManager* first = Sound::SDLSoundManager::CreateInst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Sound::SDLSoundManager::CreateInst(), first);
    EXPECT_EQ(Sound::ISoundManager::Inst(), first);
    EXPECT_TRUE(Sound::ISoundManager::IsInit());
    // One line for two CreateInst calls shows that the second did not open the audio again.
    EXPECT_EQ(log.Count("DEBUG> Opened SDL audio at 22050 Hz 16 bit stereo\n"), 1);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0x83C97252), first);
    // The manager is also registered as a loader, under a second number.
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(0x760BFC1C), first);

    // Destroys the manager and ends both registrations. The instance is global, so it would
    // otherwise reach into the next test.
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(Sound::ISoundManager::IsInit());
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(0x760BFC1C), nullptr);
}

TEST(SoundManagerSingleton, RegisterInstanceHandsTheOldManagerBack)
{
    TestDataFolder data;
    TestSupport::LogCapture log;
    Sound::ISoundManager* first = Sound::SDLSoundManager::CreateInst();
    // Built directly, so it is not yet the instance; the first manager still is.
    auto* second = new Sound::SDLSoundManager();

    Sound::ISoundManager::RegisterInstance(second);
    EXPECT_EQ(Sound::ISoundManager::Inst(), second);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0x83C97252), second);

    // Replacing the instance passed ownership of the first manager back to the test. Finalize
    // below destroys the second one.
    delete first; // no longer the managers manager's
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(Sound::ISoundManager::IsInit());
}

TEST(SoundManagerLifetime, OnlyTheAudioSubsystemIsStartedAndStopped)
{
    TestDataFolder data;
    // Stands for another user of SDL, whose subsystem the manager must leave running.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        Sound::SDLSoundManager sounds;
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        sounds.Clear();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the window's subsystem stays up";
        // Left open on purpose: the end of the block checks that the destructor closes it as well.
        EXPECT_TRUE(sounds.Open(8, 0x80000)) << "and opens again";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SoundManagerWithoutAudio, NothingPlaysAndNothingBreaks)
{
    TestDataFolder data;
    data.WriteFile("sounds/tone.wav", MakeToneWav(100));
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::string previous = driver ? driver : "";
    // Names a driver SDL does not have, so that opening the audio fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestSupport::LogCapture log;
    Sound::SDLSoundManager sounds;
    // Put back right after the constructor, which is where the driver is chosen, so later tests
    // are not affected.
    setenv("SDL_AUDIODRIVER", previous.c_str(), 1);

    EXPECT_FALSE(sounds.IsOpened());
    EXPECT_EQ(log.Count("ERROR> Couldn't open audio: "), 1) << log.Text();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem is stopped again";
    // The failed open returned before it made a pool, so SDLSample has none to use.
    EXPECT_EQ(Sound::SDLSample::GetPitcher(), nullptr);
    System::EntityId tone = sounds.LoadAndInstanciateBlocking("sounds/tone", 0, 0);
    // The closed manager refuses before the sound is reached, so the pitch of 2 needs no pool.
    EXPECT_EQ(sounds.PlaySound(tone, 255.0f, 128.0f, 2.0f, false, -1, false), -1);
    EXPECT_FALSE(sounds.IsPlaying(0));
    EXPECT_EQ(sounds.GetVolume(0), 0.0f);
    EXPECT_EQ(sounds.GetNumSoundsPlaying(), 0);
    // Taken after the calls above, so the comparison covers StopAll and Update alone.
    const std::string logged = log.Text();
    sounds.StopAll();
    sounds.Update(16.0f);
    EXPECT_EQ(log.Text(), logged) << "stopping and updating a closed mixer say nothing";
    EXPECT_FALSE(sounds.IsOpened());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
