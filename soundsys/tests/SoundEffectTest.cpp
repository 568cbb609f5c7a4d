/*
 * Drives the sound effects end to end: tone and INI files are written to a data folder, an effect
 * is loaded from one of them, and it is then played, updated and stopped. The checks read the
 * effect's sound ids and channels, the sound manager's volumes, reference counts and streaming
 * flags, the captured log, and the values that the effect writes back into the caller's
 * EffectParams. A fixture creates both managers before each test and has the registry finalize
 * them afterwards, so no loaded sound or effect carries over into the next test.
 */
#include "Sound/BlendPitchEffect.h"
#include "Sound/CarEngineEffect.h"
#include "Sound/SDLSoundManager.h"
#include "Sound/SoundEffectManager.h"
#include "System/LoadersRepository.h"
#include "System/ManagersManager.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The sections stand in the order 1000, 3000, 2000, so the sorting test would fail if samples kept
// their file order. The paths carry no extension, and the loaded sounds are looked up by that same
// short name.
const char* const kEngine = "[effect]\ntype=carengine\n"
                            "[low]\nrpm=1000\npath=sounds/e1000\n"
                            "[high]\nrpm=3000\npath=sounds/e3000\n"
                            "[middle]\nrpm=2000\npath=sounds/e2000\n";

// The manager pointers are borrowed: the fixture never deletes them, and they must not be used
// once the registry has been finalized.
class SoundEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file an effect names must exist before that effect is loaded, because the blocking
        // load brings in its sounds straight away.
        for (const char* name :
             {"sounds/a.wav", "sounds/b.wav", "sounds/e1000.wav", "sounds/e2000.wav", "sounds/e3000.wav"})
            data.WriteFile(name, MakeToneWav(2205));
        data.WriteFile("musics/drive.ogg", MakeToneWav(2205));
        data.WriteFile("effects/engine.ini", kEngine);
        sounds = Sound::SDLSoundManager::CreateInst();
        effects = Sound::SoundEffectManager::CreateInst();
    }

    // Runs after each test, including the one that has already finalized the registry itself, so a
    // second Finalize has to be harmless. The data folder is a member and outlives this call, so
    // its files are still there while the managers go down.
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }

    // Loads an effect from the INI text; null when it makes none.
    template <typename Effect> Effect* LoadEffect(const std::string& text)
    {
        // Each call needs a name of its own, because loading a known name returns the existing
        // effect's id and the new text would be ignored. The first call in a test writes
        // effects/test1.ini.
        std::string name = "effects/test" + std::to_string(++m_Files) + ".ini";
        data.WriteFile(name, text);
        System::EntityId id = effects->LoadAndInstanciateBlocking(name, 0, 0);
        // The cast also gives null when the effect is of another class, so the callers' null
        // checks verify the type chosen from the INI text as well. The effect manager keeps
        // ownership of the result.
        return dynamic_cast<Effect*>(effects->QueryEffect(id));
    }

    unsigned RefCount(System::EntityId id) const
    {
        System::ResourceInfos infos;
        // A result of 0 covers both a sound the manager has no information on and one with no
        // references left.
        return sounds->GetResourceInfos(id, &infos) ? infos.RefCount : 0;
    }

    System::EntityId SoundNamed(const char* name) const { return sounds->GetResourceIdFromName(name); }

    // Blend runs from 0, all sound 1, to 100, all sound 2. With both volumes at 255, a channel's
    // volume is directly its share of the blend. Pitch keeps the default of its struct.
    static Sound::EffectParams Params(float blend, float rpm = 0.0f)
    {
        Sound::EffectParams params;
        params.blend = blend;
        params.rpm = rpm;
        for (Sound::EffectSoundParams& sound : params.sounds)
        {
            sound.volume = 255.0f;
            sound.loop = 1.0f;
        }
        return params;
    }

    TestDataFolder data;
    Sound::ISoundManager* sounds = nullptr;
    Sound::SoundEffectManager* effects = nullptr;

private:
    int m_Files = 0;
};

TEST_F(SoundEffectTest, TheManagerIsOneLoaderUntilTheRegistryDestroysIt)
{
    const System::ClassId kind = Sound::SoundEffectManager::kSoundEffectClassId;
    // A second CreateInst must return the existing manager, not build another one.
    EXPECT_EQ(Sound::SoundEffectManager::CreateInst(), effects);
    EXPECT_EQ(Sound::SoundEffectManager::Inst(), effects);
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(kind), effects);
    // From here on the effects pointer is stale, so only the static and registry lookups are
    // checked.
    System::ManagersManager::Inst().Finalize();
    EXPECT_EQ(Sound::SoundEffectManager::Inst(), nullptr);
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(kind), nullptr);
}

TEST_F(SoundEffectTest, BlendSectionKeysAreOptional)
{
    // The section key names the INI section that holds the sound keys. Keys starting with sound1_
    // fill slot 0 and those with sound2_ fill slot 1; a slot without a path keeps id 0.
    auto* effect = LoadEffect<Sound::BlendVolumeEffect>("[effect]\ntype=blendvolume\nsection=pair\n"
                                                        "[pair]\nsound1_path=sounds/a\n");
    ASSERT_NE(effect, nullptr);
    System::EntityId a = SoundNamed("sounds/a");
    EXPECT_EQ(effect->GetSoundId(0), a);
    EXPECT_EQ(effect->GetSoundId(1), 0u) << "no sound 2 path";
    EXPECT_EQ(RefCount(a), 1u);
    EXPECT_FALSE(sounds->IsStreamingSound(a));

    // The mirrored case: only the second sound is given, so an empty first slot must not prevent
    // the second from loading, and the streaming key applies to its own sound.
    auto* streamed = LoadEffect<Sound::BlendPitchEffect>("[effect]\ntype=blendpitch\nsection=pair\n"
                                                         "[pair]\nsound2_path=musics/drive\n"
                                                         "sound2_usagestreaming=true\n");
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->GetSoundId(0), 0u);
    EXPECT_TRUE(sounds->IsStreamingSound(streamed->GetSoundId(1)));
}

TEST_F(SoundEffectTest, UnknownTypesAndMissingFilesMakeNoEffect)
{
    // Three ways to have no usable type: an unknown one, an effect section without the key, and no
    // effect section at all.
    for (const char* text :
         {"[effect]\ntype=reverb\n", "[effect]\nsection=x\n", "[other]\ntype=blendvolume\n"})
    {
        data.WriteFile("effects/odd.ini", text);
        TestSupport::LogCapture log;
        LoadReport report;
        EXPECT_FALSE(effects->Load("effects/odd.ini", RecordLoad, 0, &report, 0)) << text;
        // The callback must fire exactly once even on failure, with id 0, so that a caller waiting
        // for it is always answered. A new report in each pass keeps the count at one.
        EXPECT_EQ(report.calls, 1);
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.id, 0u);
        EXPECT_EQ(log.Text(), "") << "no message for an unknown type";
    }

    // Unlike an unknown type, a file that doesn't exist is reported in the log.
    TestSupport::LogCapture log;
    LoadReport report;
    EXPECT_FALSE(effects->Load("effects/none.ini", RecordLoad, 0, &report, 0));
    EXPECT_FALSE(report.success);
    EXPECT_EQ(log.Count("ERROR> Sound effect config File not found : effects/none.ini\n"), 1);

    // None of the four failed loads may leave an entry behind.
    System::TVector<System::EntityId> ids;
    effects->GetResources(&ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(SoundEffectTest, LoadingTheSameEffectTwiceGivesItsId)
{
    System::EntityId first = effects->LoadAndInstanciateBlocking("effects/engine.ini", 0, 0);
    System::EntityId second = effects->LoadAndInstanciateBlocking("effects/engine.ini", 0, 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    // The one reference is that of the engine's sample, as nothing is playing. A second effect
    // built from the same file would have raised it to 2.
    EXPECT_EQ(RefCount(SoundNamed("sounds/e2000")), 1u) << "the sounds are loaded once";
}

TEST_F(SoundEffectTest, BlendIsClampedWhenPlayedAndUpdated)
{
    auto* effect =
        LoadEffect<Sound::BlendVolumeEffect>("[effect]\ntype=blendvolume\nsection=pair\n"
                                             "[pair]\nsound1_path=sounds/a\nsound2_path=sounds/b\n");
    ASSERT_NE(effect, nullptr);
    struct Case
    {
        float blend;
        float volume1;
        float volume2;
    };
    // A blend of 150 is clamped to 100, which gives 255 * 0 = 0 and 255 * 1 = 255. A blend of -20
    // is clamped to 0 and gives the opposite, while 50 gives each sound 127.5.
    const Case cases[] = {{150.0f, 0.0f, 255.0f}, {-20.0f, 255.0f, 0.0f}, {50.0f, 127.5f, 127.5f}};
    for (const Case& c : cases)
    {
        Sound::EffectParams params = Params(c.blend);
        effect->PlayEffect(params);
        ASSERT_GE(effect->GetChannel(0), 0);
        ASSERT_GE(effect->GetChannel(1), 0);
        EXPECT_EQ(sounds->GetVolume(effect->GetChannel(0)), c.volume1) << c.blend;
        EXPECT_EQ(sounds->GetVolume(effect->GetChannel(1)), c.volume2) << c.blend;

        // Mirroring the blend must swap the two volumes, and it takes the update through the other
        // limit: 150 becomes -50, which is clamped to 0.
        Sound::EffectParams reversed = Params(100.0f - c.blend);
        effect->UpdateEffect(reversed);
        EXPECT_EQ(sounds->GetVolume(effect->GetChannel(0)), c.volume2) << c.blend;
        EXPECT_EQ(sounds->GetVolume(effect->GetChannel(1)), c.volume1) << c.blend;
        // The channels are halted through the sound manager because StopEffect would make the
        // effect forget its sounds, and the next case would then play nothing.
        sounds->StopAll();
    }
}

TEST_F(SoundEffectTest, BlendPitchSetsEachPitchRightAfterItsSoundStarts)
{
    auto* effect =
        LoadEffect<Sound::BlendPitchEffect>("[effect]\ntype=blendpitch\nsection=pair\n"
                                            "[pair]\nsound1_path=sounds/a\nsound2_path=sounds/b\n");
    ASSERT_NE(effect, nullptr);
    Sound::EffectParams params = Params(50.0f);
    params.sounds[1].pitch = 0.2f; // starting sound 2 logs the low pitch
    TestSupport::LogCapture log;
    effect->PlayEffect(params);
    // The order of the lines is the point: sound 1's pitch is set before sound 2 starts. If both
    // sounds were started first, the pitch warning would be the first line.
    EXPECT_EQ(log.Text(), "WARNING> Unimplemented: SDLSoundManager::SetPitch\n"
                          "WARNING> pitch above 0.3\n"
                          "WARNING> Unimplemented: SDLSoundManager::SetPitch\n");
}

TEST_F(SoundEffectTest, StopHaltsBothChannelsAndForgetsTheSounds)
{
    auto* effect =
        LoadEffect<Sound::BlendVolumeEffect>("[effect]\ntype=blendvolume\nsection=pair\n"
                                             "[pair]\nsound1_path=sounds/a\nsound2_path=sounds/b\n");
    ASSERT_NE(effect, nullptr);
    // With this extra reference the sound stays loaded after the effect lets go of it, so the
    // count can be seen to fall to exactly 1.
    System::EntityId a = sounds->LoadAndInstanciateBlocking("sounds/a", 0, 0); // a reference of our own
    int unrelated = sounds->PlaySound(a, 255.0f, 128.0f, 1.0f, true, -1, false);
    EXPECT_EQ(unrelated, 0);

    Sound::EffectParams params = Params(50.0f);
    effect->PlayEffect(params);
    // The channel numbers are saved now because StopEffect resets them to kNoChannel.
    int channel1 = effect->GetChannel(0);
    int channel2 = effect->GetChannel(1);
    effect->StopEffect();
    EXPECT_FALSE(sounds->IsPlaying(channel1));
    EXPECT_FALSE(sounds->IsPlaying(channel2));
    EXPECT_TRUE(sounds->IsPlaying(unrelated)) << "only the effect's channels stop";
    EXPECT_EQ(effect->GetSoundId(0), 0u);
    EXPECT_EQ(effect->GetChannel(0), Sound::BlendEffect::kNoChannel);
    EXPECT_EQ(RefCount(a), 1u) << "a forgotten sound loses the effect's reference";

    // A stopped effect plays nothing and stops nothing of others.
    effect->PlayEffect(params);
    effect->StopEffect();
    EXPECT_TRUE(sounds->IsPlaying(unrelated));

    // The effect's first channel can be channel 0.
    sounds->StopAll();
    // All channels are free again, so this effect starts on channel 0. Code that took 0 for "no
    // channel" would leave it playing. A newly loaded effect is needed because the earlier one has
    // forgotten its sounds.
    auto* again = LoadEffect<Sound::BlendVolumeEffect>("[effect]\ntype=blendvolume\nsection=pair\n"
                                                       "[pair]\nsound1_path=sounds/a\n");
    again->PlayEffect(params);
    ASSERT_EQ(again->GetChannel(0), 0);
    again->StopEffect();
    EXPECT_FALSE(sounds->IsPlaying(0));
}

TEST_F(SoundEffectTest, DestroyingAnEffectReleasesItsSounds)
{
    System::EntityId id = effects->LoadAndInstanciateBlocking("effects/engine.ini", 0, 0);
    auto* engine = dynamic_cast<Sound::CarEngineEffect*>(effects->QueryEffect(id));
    ASSERT_NE(engine, nullptr);
    // At 1500 rpm the engine plays the 1000 and 2000 samples, so e3000 is held by its sample
    // alone.
    Sound::EffectParams params = Params(0.0f, 1500.0f);
    engine->PlayEffect(params);
    System::EntityId e1000 = SoundNamed("sounds/e1000");
    EXPECT_EQ(RefCount(e1000), 2u) << "its sample and the slot playing it";

    // The effect is removed while it plays, without StopEffect, so its destruction must give up
    // both the sample and the slot references. The engine pointer is dead afterwards; only the id
    // is used.
    effects->RemoveInstance(id);
    EXPECT_EQ(effects->QueryEffect(id), nullptr);
    EXPECT_EQ(RefCount(e1000), 0u);
    EXPECT_EQ(RefCount(SoundNamed("sounds/e3000")), 0u);
}

TEST_F(SoundEffectTest, CarEngineSamplesAreSortedByRpm)
{
    auto* engine = LoadEffect<Sound::CarEngineEffect>(kEngine);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetSamples().size(), 3u);
    EXPECT_EQ(engine->GetSamples()[0].rpm, 1000);
    EXPECT_EQ(engine->GetSamples()[1].rpm, 2000);
    EXPECT_EQ(engine->GetSamples()[2].rpm, 3000);
    EXPECT_EQ(engine->GetSamples()[1].sound, SoundNamed("sounds/e2000"));
}

TEST_F(SoundEffectTest, CarEngineBlendsTheBracketingSamples)
{
    auto* engine = LoadEffect<Sound::CarEngineEffect>(kEngine);
    ASSERT_NE(engine, nullptr);
    struct Case
    {
        float rpm;
        const char* sound1;
        const char* sound2;
        float blend;
        float pitch1;
        float pitch2;
    };
    // Blend is the position between the two samples and pitch is rpm divided by the sample's own
    // rpm. For 2750: (2750 - 2000) / 1000 gives 75, and the pitches are 2750 / 2000 = 1.375 and
    // 2750 / 3000. A middle sample's exact rpm counts as the bottom of the upper pair, while the
    // highest sample's stays the top of the last pair.
    const Case cases[] = {
        {1500.0f, "sounds/e1000", "sounds/e2000", 50.0f, 1.5f, 0.75f},
        {2000.0f, "sounds/e2000", "sounds/e3000", 0.0f, 1.0f, 2.0f / 3.0f},
        {3000.0f, "sounds/e2000", "sounds/e3000", 100.0f, 1.5f, 1.0f},
        {1000.0f, "sounds/e1000", "sounds/e2000", 0.0f, 1.0f, 0.5f},
        {2750.0f, "sounds/e2000", "sounds/e3000", 75.0f, 1.375f, 2750.0f / 3000.0f},
        // Outside the samples the nearest one plays alone.
        {500.0f, "sounds/e1000", "sounds/e1000", 0.0f, 0.5f, 0.5f},
        {4500.0f, "sounds/e3000", "sounds/e3000", 0.0f, 1.5f, 1.5f},
    };
    for (const Case& c : cases)
    {
        // The blend of 0 passed in is only a placeholder: the engine overwrites blend and both
        // pitches in this struct, and the checks below read them back.
        Sound::EffectParams params = Params(0.0f, c.rpm);
        engine->PlayEffect(params);
        EXPECT_EQ(engine->GetSoundId(0), SoundNamed(c.sound1)) << c.rpm;
        EXPECT_EQ(engine->GetSoundId(1), SoundNamed(c.sound2)) << c.rpm;
        EXPECT_FLOAT_EQ(params.blend, c.blend) << c.rpm;
        EXPECT_FLOAT_EQ(params.sounds[0].pitch, c.pitch1) << c.rpm;
        EXPECT_FLOAT_EQ(params.sounds[1].pitch, c.pitch2) << c.rpm;
        // Stopping between cases is fine here, since the engine picks its sounds from its samples
        // again on each play.
        engine->StopEffect();
    }
}

TEST_F(SoundEffectTest, RisingRpmKeepsTheMiddleSamplePlaying)
{
    auto* engine = LoadEffect<Sound::CarEngineEffect>(kEngine);
    ASSERT_NE(engine, nullptr);
    Sound::EffectParams params = Params(0.0f, 1500.0f);
    engine->PlayEffect(params);
    int lowChannel = engine->GetChannel(0);
    int middleChannel = engine->GetChannel(1);
    ASSERT_GE(lowChannel, 0);
    ASSERT_GE(middleChannel, 0);

    // The pair moves from 1000/2000 to 2000/3000. The shared sample must change slots along with
    // its channel, as restarting it would be heard as a break.
    params.rpm = 2500.0f;
    engine->UpdateEffect(params);
    EXPECT_EQ(engine->GetSoundId(0), SoundNamed("sounds/e2000"));
    EXPECT_EQ(engine->GetChannel(0), middleChannel) << "the 2000 sample goes on where it played";
    EXPECT_EQ(engine->GetSoundId(1), SoundNamed("sounds/e3000"));
    EXPECT_TRUE(sounds->IsPlaying(engine->GetChannel(1)));
    // The freed channel may be taken at once by the 3000 sample, so it is allowed to be playing if
    // slot 2 now owns it.
    EXPECT_FALSE(sounds->IsPlaying(lowChannel) && lowChannel != engine->GetChannel(1))
        << "the 1000 sample stops";
    EXPECT_FLOAT_EQ(params.blend, 50.0f);
    EXPECT_FLOAT_EQ(params.sounds[0].pitch, 1.25f);

    params.rpm = 1200.0f;
    engine->UpdateEffect(params);
    EXPECT_EQ(engine->GetSoundId(1), SoundNamed("sounds/e2000"));
    EXPECT_EQ(engine->GetChannel(1), middleChannel) << "falling hands the 2000 sample back to slot 2";
    EXPECT_EQ(engine->GetSoundId(0), SoundNamed("sounds/e1000"));
    EXPECT_FLOAT_EQ(params.blend, 20.0f);

    // Exactly 2000 selects the upper pair, so e1000 is left with its sample's reference and e2000
    // has its sample's plus one slot's. A handover that leaked or lost a reference would show up
    // here as a wrong count.
    params.rpm = 2000.0f;
    engine->UpdateEffect(params);
    EXPECT_EQ(RefCount(SoundNamed("sounds/e1000")), 1u) << "slot references follow the samples";
    EXPECT_EQ(RefCount(SoundNamed("sounds/e2000")), 2u);
}

TEST_F(SoundEffectTest, DegenerateEnginesNeverDivideByZero)
{
    struct Case
    {
        const char* text;
        float rpm;
        float blend;
        float pitch1;
    };
    // A single sample is both ends of the pair and two samples of equal rpm span nothing, so rpm -
    // low would be divided by 0; blend must be 0 instead. Pitch still follows the rpm, as in 1400
    // / 1000 = 1.4, except for a sample of rpm 0, where it stays at 1.
    const Case cases[] = {
        {"[effect]\ntype=carengine\n[only]\nrpm=1000\npath=sounds/a\n", 1500.0f, 0.0f, 1.5f},
        {"[effect]\ntype=carengine\n[only]\npath=sounds/a\n", 800.0f, 0.0f, 1.0f}, // rpm 0
        {"[effect]\ntype=carengine\n[x]\nrpm=1000\npath=sounds/a\n[y]\nrpm=1000\npath=sounds/b\n", 1000.0f,
         0.0f, 1.0f},
        {"[effect]\ntype=carengine\n[x]\nrpm=1000\npath=sounds/a\n[y]\nrpm=1000\npath=sounds/b\n", 1400.0f,
         0.0f, 1.4f},
        {"[effect]\ntype=carengine\n[x]\nrpm=1000\npath=sounds/missing\n", 1000.0f, 0.0f, 0.0f}, // no samples
    };
    for (const Case& c : cases)
    {
        auto* engine = LoadEffect<Sound::CarEngineEffect>(c.text);
        ASSERT_NE(engine, nullptr);
        Sound::EffectParams params = Params(0.0f, c.rpm);
        engine->PlayEffect(params);
        EXPECT_TRUE(std::isfinite(params.blend)) << c.text;
        EXPECT_FLOAT_EQ(params.blend, c.blend) << c.text;
        // An engine whose only sound is missing still loads, but with no samples, so its pitch1
        // column has no meaning.
        if (!engine->GetSamples().empty())
        {
            EXPECT_FLOAT_EQ(params.sounds[0].pitch, c.pitch1) << c.text;
        }
        // The sweep covers standstill, both sides of the 1000 mark and far above it, reusing one
        // struct so that each update starts from the values the last one wrote.
        for (float rpm : {0.0f, 999.0f, 1000.0f, 1001.0f, 5000.0f})
        {
            params.rpm = rpm;
            engine->UpdateEffect(params);
            EXPECT_TRUE(std::isfinite(params.blend) && std::isfinite(params.sounds[0].pitch) &&
                        std::isfinite(params.sounds[1].pitch))
                << c.text << " at " << rpm;
        }
        engine->StopEffect();
    }
}

TEST_F(SoundEffectTest, EngineFlagsCarryOverFromThePreviousSample)
{
    data.WriteFile("sounds/s3.ogg", MakeToneWav(2205));
    data.WriteFile("sounds/s4.ogg", MakeToneWav(2205));
    // Capturing starts before the load because the stereo messages are logged while the samples
    // are being loaded.
    TestSupport::LogCapture log;
    auto* engine =
        LoadEffect<Sound::CarEngineEffect>("[effect]\ntype=carengine\n"
                                           "[s1]\nrpm=1000\npath=sounds/a\n"
                                           "[s2]\nrpm=2000\npath=sounds/b\nusage3d=true\n"
                                           "[s3]\nrpm=3000\npath=sounds/s3\nusagestreaming=true\n"
                                           "[s4]\nrpm=4000\npath=sounds/s4\nusage3d=yes\n"
                                           "[s5]\nrpm=5000\npath=sounds/e1000\nusagestreaming=false\n");
    ASSERT_NE(engine, nullptr);
    // The first sample starts with both flags off; s2 turns 3D on, s3 keeps it and adds
    // streaming, s4's "yes" is not "true" (3D off) and keeps streaming; s5 turns streaming off.
    EXPECT_FALSE(sounds->IsStreamingSound(SoundNamed("sounds/a")));
    EXPECT_FALSE(sounds->IsStreamingSound(SoundNamed("sounds/b")));
    EXPECT_TRUE(sounds->IsStreamingSound(SoundNamed("sounds/s3")));
    EXPECT_TRUE(sounds->IsStreamingSound(SoundNamed("sounds/s4")));
    EXPECT_FALSE(sounds->IsStreamingSound(SoundNamed("sounds/e1000")));
    EXPECT_EQ(log.Count("using regular stereo for sound 'sounds/b'"), 1);
    EXPECT_EQ(log.Count("using regular stereo for sound 'sounds/s3'"), 1);
    // The total of two shows that s4 and s5 asked for no 3D: s4 switched it off, and s5, which has
    // no such key, inherited that.
    EXPECT_EQ(log.Count("using regular stereo for sound"), 2);
    EXPECT_EQ(engine->GetSamples().size(), 5u);
}

TEST_F(SoundEffectTest, TheEffectManagerPassesCallsOnByIdOnly)
{
    System::EntityId id = effects->LoadAndInstanciateBlocking("effects/engine.ini", 0, 0);
    Sound::EffectParams params = Params(0.0f, 1500.0f);
    effects->PlayEffect(id, params);
    EXPECT_FLOAT_EQ(params.blend, 50.0f);
    params.rpm = 1750.0f;
    effects->UpdateEffect(id, params);
    // (1750 - 1000) / 1000 gives 75, which shows that the manager hands on the caller's own struct
    // and not a copy.
    EXPECT_FLOAT_EQ(params.blend, 75.0f);
    effects->StopEffect(id);
    EXPECT_EQ(sounds->GetNumSoundsPlaying(), 0);

    Sound::EffectParams untouched = Params(0.0f, 1500.0f);
    // Calls with an unknown id or with 0 must be ignored. Had one reached the engine, 1500 rpm
    // would have turned the blend into 50.
    effects->PlayEffect(id + 1000, untouched);
    effects->UpdateEffect(0, untouched);
    effects->StopEffect(0);
    EXPECT_EQ(untouched.blend, 0.0f);
    EXPECT_EQ(effects->GetName(), std::string("ISoundEffectManager"));
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0xA12354BD), effects);
}

} // namespace
