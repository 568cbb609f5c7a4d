/*
 * Checks the sound player that MyApp::InitSounds sets up: its sound groups, its music names and
 * the click of a button. A recording sound manager takes the place of a real one, so nothing has
 * to be heard. The tests drive the player with Play, PlayMusic and Update, or through a widget,
 * and where calls matter they read them back as text from the recorder's list. That list keeps
 * growing, so it has to be cleared before the step whose calls are counted.
 */
#include "Input/InputEvent.h"
#include "System/EnumsManager.h"
#include "UI/LoadStatics.h"
#include "UI/WidgetManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Vorn::SoundPlayer;

class InitSoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<std::uint8_t> tone = MakeToneWav(2205);
        // The tone is copied by range, so its zero bytes survive in the string that the data
        // folder is given.
        m_Tone.assign(tone.begin(), tone.end());
        // The recorder must be installed before InitSounds, or the channel reservations made there
        // would not reach it.
        m_Sounds = &SoundTest::RecordingSoundManager::Install();
        MyApp::InitSounds();
        m_Player = MyApp::GetSoundPlayer();
        ASSERT_NE(m_Player, nullptr);
    }

    // Counts the plays since the list was last cleared and then clears it, so a second call in a
    // row gives 0. Only entries that begin with "play(" count; loads are passed over.
    int Plays()
    {
        int plays = 0;
        for (const std::string& call : m_Sounds->Calls)
            plays += call.rfind("play(", 0) == 0;
        m_Sounds->Calls.clear();
        return plays;
    }

    ShellTest::ShellRig m_Rig;
    std::string m_Tone;
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
    SoundPlayer* m_Player = nullptr;
};

TEST_F(InitSoundsTest, GroupsArePacedAndTheTwoMusicGroupsKeepTheirChannels)
{
    // A channel of -1 means that the group has none of its own. The two groups with a channel have
    // an interval of 0, so they are not paced.
    const struct
    {
        int group;
        float interval;
        int channel;
    } expected[] = {
        {Vorn::SG_Game, 200.0f, -1},    {Vorn::SG_Bounces, 200.0f, -1}, {Vorn::SG_Decoration, 200.0f, -1},
        {Vorn::SG_Contact, 100.0f, -1}, {Vorn::SG_UI, 100.0f, -1},      {Vorn::SG_Continous, 0.0f, 3},
        {Vorn::SG_EventMusic, 0.0f, 2},
    };
    for (const auto& entry : expected)
    {
        SCOPED_TRACE(entry.group);
        const SoundPlayer::SoundSettings* settings = m_Player->GetSound(entry.group);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->Interval, entry.interval);
        EXPECT_EQ(settings->Channel, entry.channel);
        EXPECT_EQ(settings->Timer, 0.0f);
    }
    EXPECT_TRUE(m_Sounds->IsReserved(2));
    EXPECT_TRUE(m_Sounds->IsReserved(3));
}

TEST_F(InitSoundsTest, AGameSoundWithinItsIntervalIsDroppedAndInterfaceSoundsPassSooner)
{
    m_Rig.Data().Write("SOUNDS/bounce.wav", m_Tone);
    // The second sound plays only when the steps add up to more than the group's interval. For the
    // game group's 200 ms, 5 steps make 100 and it is dropped, while 11 make 220 and it plays. For
    // the interface group's 100 ms, 8 steps make 160 and it plays, while 4 make 80 and it is
    // dropped.
    const struct
    {
        int group;
        int stepsBetween; // of 20 ms
        int plays;
    } cases[] = {{Vorn::SG_Game, 5, 1}, {Vorn::SG_Game, 11, 2}, {Vorn::SG_UI, 8, 2}, {Vorn::SG_UI, 4, 1}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.group << " after " << entry.stepsBetween << " steps");
        // 1000 ms is longer than any group's interval, so the case before cannot hold back this
        // one's first sound. The call after it is made only to empty the list.
        m_Player->Update(1000.0f);
        Plays();
        m_Player->Play("SOUNDS/bounce", entry.group, 200.0f, 128.0f, 1.0f, false);
        for (int step = 0; step < entry.stepsBetween; ++step)
            m_Player->Update(20.0f);
        m_Player->Play("SOUNDS/bounce", entry.group, 200.0f, 128.0f, 1.0f, false);
        EXPECT_EQ(Plays(), entry.plays);
    }
}

TEST_F(InitSoundsTest, MusicNamesAreAnEnumerationAndTheFirstIsTheDefault)
{
    const System::EnumDesc* music = System::EnumsManager::Inst().GetEnum(0x0D516165);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetName(), "Music");
    std::vector<std::pair<int, std::string>> entries(music->GetEntries().begin(), music->GetEntries().end());
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "mountains"}, {1, "space"}, {2, "ice"}, {3, "Menu"}, {4, "cutscene"}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(m_Player->GetName(), "Music");

    m_Rig.Data().Write("MUSICS/space.ogg", m_Tone);
    // The default music's file is not named after it: mountains plays forest.ogg.
    m_Rig.Data().Write("MUSICS/forest.ogg", m_Tone);
    const struct
    {
        const char* name;
        const char* playing;
    } plays[] = {{"space", "space"}, {"", "mountains"}};
    for (const auto& play : plays)
    {
        SCOPED_TRACE(play.name);
        // Music is stopped first, so the name found afterwards comes from this PlayMusic and not
        // from the pass before.
        m_Player->StopMusic();
        EXPECT_TRUE(m_Player->PlayMusic(play.name));
        EXPECT_EQ(m_Player->GetCurrentMusic(), play.playing);
    }
    // The ids are those of the enumeration, and the paths are kept without their extension.
    EXPECT_EQ(*m_Player->GetFileById(0), "MUSICS/forest");
    EXPECT_EQ(*m_Player->GetFileById(1), "MUSICS/space");
}

TEST_F(InitSoundsTest, AButtonWithoutItsOwnSoundClicksWithTheDefaultThroughThePlayer)
{
    m_Rig.Data().Write("SOUNDS/UI/click.wav", m_Tone);
    m_Rig.Data().Write("ui/button.layout",
                       "<Layout><Class classname=\"Button\"><Name> B </Name>"
                       "<Position> (0,0) </Position><Size> (1,1) </Size></Class></Layout>");
    UI::LoadStatics();
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    UI::Widget* root = nullptr;
    ASSERT_TRUE(widgets.LoadXml("ui/button.layout", &root));
    // Loading the layout may have made calls of its own; only those caused by the press may
    // remain.
    m_Sounds->Calls.clear();

    // The move comes first so that the press finds the pointer over the button.
    m_Rig.Input({Input::InputEvent::Move(320, 240), Input::InputEvent::Button(0, true)});
    widgets.Update(20.0f);

    const System::EntityId click = m_Player->GetSoundInstance("SOUNDS/UI/click");
    ASSERT_NE(click, 0u);
    // The first click loads the sound, then plays it.
    ASSERT_EQ(m_Sounds->Calls.size(), 2u);
    EXPECT_EQ(m_Sounds->Calls[0].rfind("load(", 0), 0u) << m_Sounds->Calls[0];
    // The comma closes the id, so that an expected 7 does not match a play of 71.
    EXPECT_EQ(m_Sounds->Calls[1].rfind("play(" + std::to_string(click) + ",", 0), 0u) << m_Sounds->Calls[1];
}

} // namespace
