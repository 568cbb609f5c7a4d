/*
 * Drives the sound player against a sound manager that notes each call it receives as a line of
 * text, so the tests check what was asked of the mixer and not what is heard. The fixture writes
 * one short tone under several file names, installs the recording manager and then creates the
 * player with two music names. A test acts on the player and reads the noted calls, and reading
 * them also clears them, so each look covers only what happened since the last. Time moves only
 * when a test calls Update, which makes the intervals exact.
 */
#include "TestSupport/LogCapture.h"
#include "Vorn/SoundPlayer.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorn::SoundPlayer;

class SoundPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<std::uint8_t> tone = MakeToneWav(2205);
        const std::string wav(tone.begin(), tone.end());
        m_Rig.Data().Write("SOUNDS/click.wav", wav);
        m_Rig.Data().Write("SOUNDS/bounce.wav", wav);
        // Streams are ".ogg" files; the mixer knows a wave by its content.
        m_Rig.Data().Write("MUSIC/space.ogg", wav);
        m_Rig.Data().Write("MUSIC/menu.ogg", wav);
        // Installed before the player is made, so no call of the player can miss the recording.
        m_Sounds = &SoundTest::RecordingSoundManager::Install();
        m_Player = std::make_unique<SoundPlayer>();
        // A music name stands for a file name without its ".ogg" ending. "Menu" is also what an
        // empty name falls back to.
        m_Player->AddMapping("Menu", "MUSIC/menu", -1);
        m_Player->AddMapping("space", "MUSIC/space", -1);
    }
    // The player goes while the rig and the manager are still there. After a test that has
    // released the pointer this does nothing.
    void TearDown() override { m_Player.reset(); }

    // The calls since the last look, then forgotten; without the music volume that the manager sets
    // itself when it starts a music.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_Sounds->Calls)
            if (call.rfind("music(", 0) != 0)
                calls.push_back(call);
        // Also drops the music volume lines that were filtered out, so they do not pile up.
        m_Sounds->Calls.clear();
        return calls;
    }
    // Counts through Calls, so it uses up all the other noted calls too. A test that needs both
    // must take Calls once and look at the list.
    int Plays()
    {
        int plays = 0;
        for (const std::string& call : Calls())
            plays += call.rfind("play(", 0) == 0;
        return plays;
    }

    // Declared first and so destroyed last, after the player that works with its data.
    ShellTest::ShellRig m_Rig;
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
    std::unique_ptr<SoundPlayer> m_Player;
};

struct IntervalCase
{
    float interval;
    float pitch;
    int stepsUntilItSoundsAgain; // of 20 ms
};

TEST_F(SoundPlayerTest, AGroupSoundsAgainOnlyAfterItsInterval)
{
    // The pitch shortens the wait: 200 / 1 is 200 ms or 10 steps of 20, 200 / 2 is 100 ms or 5
    // steps, and an interval of 0 lets the next sound through at once.
    const IntervalCase cases[] = {{200.0f, 1.0f, 10}, {200.0f, 2.0f, 5}, {0.0f, 1.0f, 0}};
    for (const IntervalCase& entry : cases)
    {
        SCOPED_TRACE(entry.pitch);
        m_Player->SetSound(Vorn::SG_Bounces, SoundPlayer::SoundSettings{entry.interval, -1, 0.0f});
        // Throws away what SetSound may have caused, so the count below starts from nothing.
        Calls();
        EXPECT_TRUE(m_Player->Play("SOUNDS/bounce", Vorn::SG_Bounces, 200.0f, 128.0f, entry.pitch, false));
        EXPECT_EQ(Plays(), 1);
        int steps = 0;
        // The bound ends the loop if the group never sounds again, and `steps` is then 50, which
        // matches no case.
        while (steps < 50)
        {
            EXPECT_TRUE(m_Player->Play("SOUNDS/bounce", Vorn::SG_Bounces, 200.0f, 128.0f, entry.pitch, false))
                << "a dropped sound is no failure";
            if (Plays() == 1)
                break;
            m_Player->Update(20.0f);
            ++steps;
        }
        EXPECT_EQ(steps, entry.stepsUntilItSoundsAgain);
        // Longer than any interval in the table, so the next case starts with a group that is
        // free.
        m_Player->Update(1000.0f);
    }
}

TEST_F(SoundPlayerTest, OneInstanceASoundNameReusedAndGivenBackByRelease)
{
    // Channel 3 makes the group reserve a channel of its own. The -1 in the other tests means it
    // has none.
    m_Player->SetSound(Vorn::SG_UI, SoundPlayer::SoundSettings{0.0f, 3, 0.0f});
    EXPECT_EQ(Calls(), std::vector<std::string>{"reserve(3,1)"});
    const System::EntityId click = m_Player->GetSoundInstance("SOUNDS/click");
    ASSERT_NE(click, 0u);
    for (int play = 0; play < 3; ++play)
        EXPECT_TRUE(m_Player->Play("SOUNDS/click", Vorn::SG_UI, 255.0f, 128.0f, 1.0f, false));
    // The id, the three numbers given to Play, then no loop, channel 3 and not forced.
    const std::string play = "play(" + std::to_string(click) + ",255,128,1,0,3,0)";
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"load(SOUNDS/click)=" + std::to_string(click), play, play, play}))
        << "loaded once, played on the group's own channel, unforced";
    EXPECT_EQ(m_Player->GetSoundInstance("SOUNDS/click"), click);
    EXPECT_TRUE(m_Player->StopChannel(Vorn::SG_UI));
    EXPECT_FALSE(m_Player->StopChannel(Vorn::SG_Game)) << "no channel of its own";
    EXPECT_EQ(Calls(), std::vector<std::string>{"stopchannel(3)"});
    m_Player->Release();
    // Release must undo both things the player holds, the reserved channel and the loaded
    // instance.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reserve(3,0)", "remove(" + std::to_string(click) + ")"}));
    EXPECT_EQ(m_Player->GetSound(Vorn::SG_UI)->Channel, -1);
    EXPECT_FALSE(m_Sounds->Exists(click)) << "the sound went with its last instance";
}

TEST_F(SoundPlayerTest, BadNamesAndGroupsPlayNothing)
{
    TestSupport::LogCapture log;
    EXPECT_FALSE(m_Player->Play("", Vorn::SG_UI, 255.0f, 128.0f, 1.0f, false));
    EXPECT_FALSE(m_Player->Play("SOUNDS/click", Vorn::SG_Last, 255.0f, 128.0f, 1.0f, false));
    EXPECT_FALSE(m_Player->Play("SOUNDS/click", -1, 255.0f, 128.0f, 1.0f, false));
    // The group is valid here, and it is the entry number that does not exist.
    EXPECT_FALSE(m_Player->PlayEntry(1, 99, 255.0f, 128.0f, 1.0f, false));
    m_Player->SetSound(40, SoundPlayer::SoundSettings{0.0f, 5, 0.0f});
    EXPECT_FALSE(m_Player->StopChannel(-3));
    EXPECT_EQ(m_Player->GetSound(15), nullptr);
    // Seven refused calls but five warnings, so some are turned down without one.
    EXPECT_EQ(log.Count("WARNING> SoundPlayer::"), 5) << log.Text();
    EXPECT_EQ(Plays(), 0);
}

TEST_F(SoundPlayerTest, MusicPlaysByNameLoopedAndGoesOnWhenAskedAgain)
{
    EXPECT_TRUE(m_Player->PlayMusic(""));
    EXPECT_EQ(m_Player->GetCurrentMusic(), "Menu") << "an empty name is the default music";
    std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 5), "load(");
    // Looped, on no fixed channel and forced, unlike the interface sound above.
    EXPECT_NE(calls[1].find(",255,128,1,1,-1,1)"), std::string::npos) << calls[1];
    EXPECT_TRUE(m_Player->PlayMusic("Menu"));
    EXPECT_TRUE(m_Player->PlayMusic(""));
    EXPECT_TRUE(Calls().empty()) << "the same music goes on";

    EXPECT_TRUE(m_Player->PlayMusic("space"));
    calls = Calls();
    // Stop and remove for the old music, then load and play for the new one.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].substr(0, 5), "stop(");
    EXPECT_EQ(calls[1].substr(0, 7), "remove(");
    EXPECT_EQ(calls[2].substr(0, 5), "load(");
    EXPECT_EQ(m_Player->GetCurrentMusic(), "space");

    EXPECT_FALSE(m_Player->PlayMusic("unknown"));
    EXPECT_EQ(m_Player->GetCurrentMusic(), "") << "an unknown name stops the music";
    m_Player->StopMusic();
    m_Player->StopMusic();
    // Both calls come from the unknown name. The two StopMusic calls find nothing playing and add
    // none.
    EXPECT_EQ(Calls().size(), 2u) << "stop and remove once";
    EXPECT_TRUE(m_Player->PlayMusic("space")) << "after a stop the same name starts again";
    EXPECT_EQ(Plays(), 1);
}

TEST_F(SoundPlayerTest, AMusicThatCannotBeHadIsLogged)
{
    TestSupport::LogCapture log;
    // The mapping exists but the fixture wrote no such file, so the failure comes from loading and
    // not from the name.
    m_Player->AddMapping("ice", "MUSIC/none", -1);
    EXPECT_FALSE(m_Player->PlayMusic("ice"));
    EXPECT_TRUE(log.Contains("DEBUG> Could not start music 'ice' filename 'MUSIC/none'...\n")) << log.Text();
    EXPECT_EQ(m_Player->GetCurrentMusic(), "");
}

TEST_F(SoundPlayerTest, TheApplicationsInterfaceSoundsGoThroughGroupUI)
{
    // Release hands the player over to the application's globals, and m_Player is null from here
    // on.
    m_Rig.App().GetGlobals().SoundPlayer = m_Player.release();
    m_Rig.App().GetSoundPlayer()->SetSound(Vorn::SG_UI, SoundPlayer::SoundSettings{100.0f, -1, 0.0f});
    EXPECT_TRUE(MyApp::PlayUISound("SOUNDS/click"));
    EXPECT_TRUE(MyApp::PlayUISound("SOUNDS/click"));
    // No Update runs between the two calls, so the second falls within the 100 ms and is dropped,
    // yet still returns true.
    EXPECT_EQ(Plays(), 1) << "the group's interval holds";
    EXPECT_FALSE(MyApp::PlayUISound(""));
}

} // namespace
