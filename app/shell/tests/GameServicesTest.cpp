// The game services as the scripts reach them: every operation of the profiles, the progress and the
// media through Vorn::GameManager::Inst, the sounds through the sound player's instances, and the
// clean-up the state machine runs between two states.
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "Input/InputEvent.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "OSWin/SystemOpen.h"
#include "Save/PlayerManager.h"
#include "System/Memory.h"
#include "System/MemoryManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"
#include "support/ProfileRig.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Vorn::GameManager;
using Vorn::ProfileSaveData;

// Gives the raw image of a record, so that two records can be compared in full, including fields
// that have no getter.
std::string BytesOf(const ProfileSaveData& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// The profiles over the save library in a scratch folder; the game manager is the process's.
class GameServicesProfileTest : public testing::Test
{
protected:
    // An ASSERT in a helper returns from the helper only; the calling test goes on after a failure
    // here.
    void Load() { ASSERT_EQ(m_Game.InitProfileManager(), Save::EC_OK); }
    // The scripts number profiles from 1 to 4, the rig from 0 to 3.
    ProfileSaveData& Record(int profile) const { return m_Rig.Record(profile - 1); }
    std::vector<std::string> AllBytes() const
    {
        std::vector<std::string> bytes;
        for (int profile = 1; profile <= 4; ++profile)
            bytes.push_back(BytesOf(Record(profile)));
        return bytes;
    }

    TestSupport::LogCapture m_Log;
    ShellTest::ProfileRig m_Rig;
    // The manager outlives each test. Values it keeps outside the profiles, such as the switch
    // count and the cheat, carry over, so tests that change them put them back or work from the
    // value they find.
    GameManager& m_Game = GameManager::Inst();
};

TEST_F(GameServicesProfileTest, ProfilesMadeThroughTheManagerSurviveARestartByteForByte)
{
    // Nothing is loaded yet, so a reload is due. A successful load clears this, and the restart
    // further down brings it back.
    EXPECT_TRUE(m_Game.MustReloadProfiles());
    Load();
    EXPECT_TRUE(m_Game.IsProfileManagerInitialized());
    EXPECT_FALSE(m_Game.MustReloadProfiles());
    EXPECT_EQ(m_Game.GetNumProfiles(), 4);
    EXPECT_EQ(m_Game.GetProfileNameMaxLength(), 11);
    EXPECT_EQ(m_Game.GetCurrentProfileIdx(), -1) << "a fresh slot has no name";
    EXPECT_FALSE(m_Game.IsAuthenticatingFirstLocalPlayer());

    m_Game.CreateEmptyProfile(1, "Alice");
    // Profile 3 is made and erased again, so the saved data also covers a slot that was used and
    // then emptied.
    m_Game.CreateEmptyProfile(3, "Passing");
    m_Game.EraseProfile(3);
    EXPECT_EQ(m_Game.GetProfileName(3), "");
    m_Game.RenameProfile(1, "Cleopatra the Greats");
    EXPECT_EQ(m_Game.GetProfileName(1), "Cleopatra t") << "20 characters keep 11";
    m_Game.SetCurrentProfile(1);
    EXPECT_EQ(m_Game.GetCurrentProfileIdx(), 1);
    EXPECT_EQ(&GameManager::GetProfileSaveData(), &Record(1));

    // The new profile's volumes, then the scripts' numbers stored as rounded percents.
    EXPECT_FLOAT_EQ(m_Game.GetMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(m_Game.GetSoundVolume(), 1.0f);
    // Creating and renaming touched the record, so the mark is cleared to tie the next one to the
    // volume calls.
    Record(1).SetModified(false);
    // 0.494 is 49.4 percent, stored as 49.
    m_Game.SetMusicVolume(0.494f);
    m_Game.SetSoundVolume(0.5f);
    EXPECT_EQ(Record(1).m_MusicVolume, 49);
    EXPECT_EQ(Record(1).m_SoundVolume, 50);
    EXPECT_TRUE(Record(1).IsModified());
    Record(1).SetModified(false);
    m_Game.SetSoundVolume(0.5f);
    EXPECT_FALSE(Record(1).IsModified()) << "an unchanged volume leaves the record as it was";

    m_Game.UnlockLevel("ice", 7);
    m_Game.SetLevelScore("ice", 7, 4321);
    m_Game.CoinPickedUp(GameManager::GetCoinId("Ice_7", 3), 1, 0, true);
    m_Game.SetBooleanSetting("app_rated", true);
    // The switch count is not part of the profile, so the old value is put back once 51 has
    // completed the achievement. The lower count does not take the achievement away.
    const int toggles = m_Game.GetToggleSwitchCount();
    m_Game.SetToggleSwitchCount(51);
    m_Game.SetToggleSwitchCount(toggles);
    // Copied after the progress was written, so profile 2 carries the level, coin, setting and
    // volume that are checked after the restart. Only the name differs from the source by request.
    m_Game.CopyProfile(1, 2, "Twin");
    EXPECT_EQ(m_Game.GetProfileName(2), "Twin");
    EXPECT_TRUE(m_Game.ProfilesModified());
    ASSERT_EQ(m_Game.SaveAll(), Save::EC_OK);
    EXPECT_FALSE(m_Game.ProfilesModified());
    // The achievement lives in the player manager until a save; SaveAll is what brings its
    // percentage into the record.
    EXPECT_EQ(Record(1).GetAchievementPercent(6), 100) << "the toggle-switch achievement was stored";
    EXPECT_EQ(m_Game.GetSaveMissingSpace(), 0u);
    // Taken after SaveAll, because saving itself changes the records: it clears the modified marks
    // and stores the achievement.
    const std::vector<std::string> before = AllBytes();

    m_Rig.Restart();
    EXPECT_TRUE(m_Game.MustReloadProfiles());
    Load();
    // Compared inside EXPECT_TRUE so that a failure does not print four binary records.
    EXPECT_TRUE(AllBytes() == before);
    // Reads the copy rather than the original, which checks both the copying and the reload.
    m_Game.SetCurrentProfile(2);
    EXPECT_EQ(m_Game.GetLevelScore("ice", 7), 4321);
    EXPECT_TRUE(m_Game.IsLevelUnlocked("ice", 7));
    // The coin was recorded under "Ice_7"; ids ignore letter case, so this spelling finds it.
    EXPECT_TRUE(m_Game.IsCoinPickedUp(GameManager::GetCoinId("ICE_7", 3)));
    EXPECT_TRUE(m_Game.GetBooleanSetting("app_rated"));
    EXPECT_FLOAT_EQ(m_Game.GetSoundVolume(), 0.5f);
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

TEST_F(GameServicesProfileTest, ProfileNumbersOutsideOneToFourAndThePlayerCallsAreHarmless)
{
    Load();
    m_Game.CreateEmptyProfile(2, "Bo");
    m_Game.SetCurrentProfile(2);
    // Profile 2 has a name and is selected, so a bad number that erased, renamed or reselected
    // something would be visible.
    const std::vector<std::string> before = AllBytes();
    // 0 and 5 lie just outside the range on either side. 0 matters most, since it becomes index -1
    // once 1 is taken off.
    for (const int number : {0, 5, -1})
    {
        SCOPED_TRACE(number);
        m_Game.EraseProfile(number);
        m_Game.CreateEmptyProfile(number, "X");
        m_Game.RenameProfile(number, "X");
        // Tried as source and as target, because either number can be the bad one.
        m_Game.CopyProfile(number, 1, "X");
        m_Game.CopyProfile(1, number, "X");
        m_Game.SetCurrentProfile(number);
        EXPECT_EQ(m_Game.GetProfileName(number), "");
        EXPECT_TRUE(AllBytes() == before);
        EXPECT_EQ(m_Game.GetCurrentProfileIdx(), 2);
    }

    // Locking needs no player set up beforehand: the locked player counts as valid at once.
    m_Game.LockLocalPlayer();
    EXPECT_TRUE(m_Game.IsLocalPlayerLocked());
    EXPECT_TRUE(m_Game.IsLockedLocalPlayerValid());
    m_Game.UnlockLocalPlayer();
    EXPECT_FALSE(m_Game.IsLocalPlayerLocked());
    m_Game.GoToDataManagementScreen();
    m_Game.EraseCorruptedData();
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

TEST_F(GameServicesProfileTest, ProgressIsReadAndWrittenInTheCurrentProfile)
{
    Load();
    m_Game.CreateEmptyProfile(1, "Alice");
    m_Game.SetCurrentProfile(1);
    ProfileSaveData& record = Record(1);
    EXPECT_EQ(m_Game.GetTotalNumLevelsUnlocked(), 2) << "level 0 of planets 0 and 3";
    // Adds to the two levels a new profile starts with, giving 3.
    m_Game.UnlockLevel("space", 4);
    EXPECT_TRUE(record.IsLevelUnlocked(2, 4));
    EXPECT_EQ(m_Game.GetTotalNumLevelsUnlocked(), 3);
    m_Game.SetLevelScore("mountains", 0, 9000);
    // 9000 + 6000 = 15000, exactly the bonus score of "mountains", so the planet joins the
    // finished ones.
    m_Game.SetLevelScore("mountains", 1, 6000);
    m_Game.SetLevelCollectibles("mountains", 1, 5);
    EXPECT_EQ(m_Game.GetLevelCollectibles("mountains", 1), 5);
    EXPECT_EQ(m_Game.GetPlanetTotalScore("mountains"), 15000);
    EXPECT_EQ(m_Game.GetPlanetUnlockBonusScore("ice"), 20000);
    EXPECT_EQ(m_Game.GetNumPlanetsFinished(), 23) << "mountains and the 22 unnamed rows";

    m_Game.CoinPickedUp(GameManager::GetCoinId("level", 1), 4, 0, false);
    // Same level name but another index, so this is a second coin and not an update of the first:
    // one is missed and one is picked.
    m_Game.CoinPickedUp(GameManager::GetCoinId("level", 2), 4, 0, true);
    EXPECT_EQ(m_Game.GetCoinCount(4, true), 1);
    EXPECT_EQ(m_Game.GetCoinCount(4, false), 1);

    // Written straight into the record after the profile was selected. The snapshot was taken at
    // selection, so the tutorial is new until the next snapshot.
    record.SetTutorialUnlocked(5, true);
    EXPECT_TRUE(m_Game.IsTutorialUnlocked(5));
    EXPECT_TRUE(m_Game.IsNewTutorial(5)) << "unlocked since the selection's snapshot";
    m_Game.SnapshotUnlockedTutorials();
    EXPECT_FALSE(m_Game.IsNewTutorial(5));
    m_Game.UnlockCutScene(3);
    EXPECT_TRUE(m_Game.IsCutSceneUnlocked(3));
    EXPECT_FALSE(m_Game.GetFirstTutorialPlayed());
    m_Game.SetFirstTutorialPlayed();
    EXPECT_TRUE(m_Game.GetFirstTutorialPlayed());
    EXPECT_FALSE(m_Game.GetBooleanSetting("end_tuto_displayed"));
    m_Game.SetBooleanSetting("end_tuto_displayed", true);
    // "end_tuto_displayed" is setting 2 of the record.
    EXPECT_TRUE(record.GetBooleanSetting(2));

    m_Game.SetPickableValue(40);
    EXPECT_EQ(m_Game.GetPickableValue(), 40);
    m_Game.SetToggleSwitchCount(3);
    EXPECT_EQ(m_Game.GetToggleSwitchCount(), 3);
    m_Game.AddLevelTrap(Vorn::CI_Bird);
    m_Game.AddDeathReason(Vorn::CI_BadGuy);
    EXPECT_TRUE(m_Game.HasLevelTrap(Vorn::CI_Bird));
    EXPECT_FALSE(m_Game.HasLevelTrap(Vorn::CI_BadGuy));
    EXPECT_TRUE(m_Game.HasDeathReason(Vorn::CI_BadGuy));
    m_Game.ClearDeathReasonsAndLevelTraps();
    EXPECT_FALSE(m_Game.HasLevelTrap(Vorn::CI_Bird));
    EXPECT_FALSE(m_Game.HasDeathReason(Vorn::CI_BadGuy));
    // The manager is shared by the whole process, so the test compares with the value it finds
    // instead of expecting false, and flips twice to leave it unchanged.
    const bool cheat = m_Game.IsCheat_UnlockAllBonus();
    m_Game.Cheat_UnlockAllBonus();
    EXPECT_NE(m_Game.IsCheat_UnlockAllBonus(), cheat);
    m_Game.Cheat_UnlockAllBonus();
    EXPECT_EQ(m_Game.IsCheat_UnlockAllBonus(), cheat);

    EXPECT_EQ(m_Game.GetNumReplays(), 3);
    EXPECT_EQ(m_Game.GetReplayNameMaxLength(), 12);
    // Four bytes include the terminator; index 1 is replay 2 for the scripts.
    std::memcpy(record.m_Replays[1].m_Name, "Run", 4);
    EXPECT_EQ(m_Game.GetReplayName(2), "Run");
    EXPECT_EQ(m_Game.GetReplayName(4), "");
    // Taken after the name was written, so any difference comes from the three replay calls.
    const std::string bytes = BytesOf(record);
    m_Game.SaveReplay(1, "Other");
    m_Game.LoadReplay(0);
    m_Game.DropReplay();
    EXPECT_TRUE(BytesOf(record) == bytes) << "replays are not recorded here";
}

// The application with a sound player over the recording sound manager; no profiles are loaded, so
// the volumes live in the fallback record.
class GameServicesSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The same short tone serves for all three files, the music included; the tests look at
        // the calls made, not at what is heard.
        const std::vector<std::uint8_t> tone = MakeToneWav(2205);
        const std::string wav(tone.begin(), tone.end());
        m_Rig.Data().Write("SOUNDS/click.wav", wav);
        m_Rig.Data().Write("SOUNDS/bounce.wav", wav);
        m_Rig.Data().Write("MUSIC/space.ogg", wav);
        // Installed before the player is made, so that every sound call of the test ends up in its
        // list.
        m_Sounds = &SoundTest::RecordingSoundManager::Install();
        m_Player = new Vorn::SoundPlayer;
        m_Player->AddMapping("space", "MUSIC/space", -1);
        // The game manager finds the player through these globals; the failure test clears the
        // pointer to take the player away.
        m_Rig.App().GetGlobals().SoundPlayer = m_Player;
    }

    // The calls since the last look, then forgotten.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        calls.swap(m_Sounds->Calls);
        return calls;
    }
    // Builds the line the recording manager writes for one play. The volume comes as text so that
    // it matches the printed number, such as "127.5"; the remaining values are the same for every
    // play the scripts ask for.
    static std::string Play(System::EntityId instance, const char* volume, bool loop)
    {
        return "play(" + std::to_string(instance) + "," + volume + ",128,1," + (loop ? "1" : "0") + ",-1,0)";
    }

    ShellTest::ShellRig m_Rig;
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
    Vorn::SoundPlayer* m_Player = nullptr;
    GameManager& m_Game = GameManager::Inst();
};

TEST_F(GameServicesSoundTest, SoundsPlayThroughTheSoundPlayersOneInstanceAtTheEffectsVolume)
{
    m_Game.SetSoundVolume(0.5f);
    // The new volume goes to the sound manager at once, before any sound exists.
    EXPECT_EQ(Calls(), std::vector<std::string>{"sfx(0.5)"});
    // The result is 0 or more when the sound plays and -1 when it does not.
    EXPECT_GE(m_Game.PlaySound("SOUNDS/click", false), 0);
    const System::EntityId click = m_Player->GetSoundInstance("SOUNDS/click");
    ASSERT_NE(click, 0u);
    // Loading ahead creates the instance without playing it, so the later play of this name adds
    // no second load to the list.
    m_Game.LoadSound("SOUNDS/bounce");
    const System::EntityId bounce = m_Player->GetSoundInstance("SOUNDS/bounce");
    ASSERT_NE(bounce, 0u);
    EXPECT_GE(m_Game.PlaySound("SOUNDS/click", true), 0);
    EXPECT_GE(m_Game.PlaySound("SOUNDS/bounce", false), 0);
    // Five calls in order: two loads and three plays. The stored volume is 50 percent, and 50 x
    // 2.55 = 127.5. The second play of "click" uses the id of the first, with looping as the only
    // difference.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load(SOUNDS/click)=" + std::to_string(click),
                                                 Play(click, "127.5", false),
                                                 "load(SOUNDS/bounce)=" + std::to_string(bounce),
                                                 Play(click, "127.5", true), Play(bounce, "127.5", false)}))
        << "one instance a name; percent x 2.55, centred, pitch 1, any channel, unforced";
    m_Game.SetSoundVolume(1.0f);
    // Drops the line written by the volume change, so the next look sees the play alone. 100 x
    // 2.55 = 255.
    Calls();
    m_Game.PlaySound("SOUNDS/click", false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Play(click, "255", false)}));

    // The channel number is handed on as it is, negative or not.
    m_Game.StopChannel(-2);
    m_Game.StopAllSounds();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stopchannel(-2)", "stopall"}));

    // However many plays, the player gives back one instance per name, and the sounds go with them.
    m_Player->Release();
    std::vector<std::string> removed = Calls();
    // Both lists are sorted because the order in which the player removes its instances is not
    // part of the check.
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = {"remove(" + std::to_string(click) + ")",
                                         "remove(" + std::to_string(bounce) + ")"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_FALSE(m_Sounds->Exists(click));
    EXPECT_FALSE(m_Sounds->Exists(bounce));
}

TEST_F(GameServicesSoundTest, SoundsThatCannotBeHadAndAMissingPlayerGiveTheSoundManagersFailure)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(m_Game.PlaySound("SOUNDS/none", false), -1);
    m_Game.LoadSound("SOUNDS/none");
    // A failed load leaves no instance behind, and 0 is the answer for a name without one.
    EXPECT_EQ(m_Player->GetSoundInstance("SOUNDS/none"), 0u);

    // Without a player each call has to give its failure value or do nothing instead of following
    // the null pointer.
    m_Rig.App().GetGlobals().SoundPlayer = nullptr;
    EXPECT_EQ(m_Game.PlaySound("SOUNDS/click", false), -1);
    m_Game.LoadSound("SOUNDS/click");
    EXPECT_FALSE(m_Game.PlayMusic("space"));
    // Puts the player back so that the rig ends with the globals it was given in SetUp.
    m_Rig.App().GetGlobals().SoundPlayer = m_Player;
}

TEST_F(GameServicesSoundTest, MusicIsTheSoundPlayersAndVolumesReachTheSoundManager)
{
    EXPECT_TRUE(m_Game.PlayMusic("space"));
    EXPECT_EQ(m_Player->GetCurrentMusic(), "space");
    EXPECT_FALSE(m_Game.PlayMusic("unknown"));
    // A name without a mapping does not leave the old music in place: the current name becomes
    // empty.
    EXPECT_EQ(m_Player->GetCurrentMusic(), "");

    Calls();
    m_Game.SetMusicVolume(0.25f);
    // Volumes are limited to 1, so 7 reaches the sound manager as 1 and is stored as 100 percent.
    m_Game.SetMusicVolume(7.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"music(0.25)", "music(1)"}));
    EXPECT_FLOAT_EQ(m_Game.GetMusicVolume(), 1.0f);
    EXPECT_EQ(GameManager::GetProfileSaveData().m_MusicVolume, 100) << "the fallback record";
}

TEST_F(GameServicesSoundTest, TheMediaAndPlatformServicesAnswerThroughTheManager)
{
    TestSupport::LogCapture log;
    m_Rig.Data().Write("wood.tga", RenderTest::Tga(2, 2, 0xFF804020, false));
    const System::EntityId wood = m_Game.LoadMaterial("wood");
    ASSERT_NE(wood, 0u);
    System::ResourceInfos infos;
    ASSERT_TRUE(New3D::MaterialManager::Inst()->GetResourceInfos(wood, &infos));
    // The count is compared with its own earlier value, since what matters is that one unload
    // gives back one reference. The material must still be registered afterwards for the second
    // query to succeed.
    const unsigned loaded = infos.RefCount;
    m_Game.UnloadMaterial(wood);
    ASSERT_TRUE(New3D::MaterialManager::Inst()->GetResourceInfos(wood, &infos));
    EXPECT_EQ(infos.RefCount, loaded - 1);
    // There is no such file; loading and unloading it only have to return normally.
    m_Game.LoadAnimations("animations/none.all", false);
    m_Game.UnloadAnimations("animations/none.all");

    // A text with no translation loaded gives this fixed string, not the key.
    EXPECT_STREQ(m_Game.Translate("Play"), "UNK STR");
    EXPECT_STREQ(m_Game.GetPlatform(), "Steam");
    EXPECT_EQ(m_Game.GetDeviceRotation(), 0.0f);
    EXPECT_FALSE(m_Game.IsSmallScreen()) << "640 x 480";
    // 640 / 480 = 4/3, the aspect at which the angle needs no change.
    EXPECT_FLOAT_EQ(m_Game.adaptCameraFovAspect(0.9f), 0.9f) << "4/3 keeps the angle";
    EXPECT_TRUE(m_Game.IsLevelEditorEnabled());
    EXPECT_TRUE(m_Game.checkMultiPlayerAllowed());

    OSWin::RecordingLauncher launcher;
    // The launcher is a local object, so the previous one is put back before it goes out of scope.
    // While it is installed, launches are recorded and no browser opens.
    OSWin::IProcessLauncher* previous = OSWin::SetProcessLauncher(&launcher);
    m_Game.RunURL("https://example.org", "");
    // Refused because of its scheme: of the two addresses only the web one leads to a launch,
    // hence the count of 1.
    m_Game.RunURL("file:///etc/passwd", "");
    OSWin::SetProcessLauncher(previous);
    EXPECT_EQ(launcher.Launches.size(), 1u);

    // Starts an empty log, so the five calls that follow can be shown to write nothing at all.
    log.Clear();
    m_Game.SetDynamicShadowsEnabled(false);
    m_Game.ShowLoading(1);
    m_Game.LoadingScreenUpdate();
    m_Game.HideLoading();
    m_Game.EndProfiling();
    EXPECT_EQ(log.Text(), "");
    m_Game.BeginProfiling();
    m_Game.BreakPoint();
    EXPECT_EQ(log.Text(), "Can't start profiler : feature not compiled\n"
                          "WARNING> Break point reached without a debugger attached\n");
    GameManager::SetShowPerfIssues(true);
    EXPECT_TRUE(GameManager::GetShowPerfIssues());
    // The switch is static and would stay on for later tests.
    GameManager::SetShowPerfIssues(false);

    log.Clear();
    System::MemoryManager::CreateInst();
    // Tagging marks the blocks that exist now, so the dump reports what was allocated afterwards:
    // the 16 bytes below.
    m_Game.TagAllocations();
    void* block = Thenew(16, "Script", 9, 0, 0);
    m_Game.DumpAllocations();
    // Tracking ends before the block is freed, so the report has to be complete by then; the log
    // still holds it for the check.
    System::MemoryManager::DestroyInst();
    Thedelete(block, 16);
    EXPECT_TRUE(log.Contains("MEMORY> Script line 9: 16 bytes\n")) << log.Text();
}

// The state machine's clean-up between two states, registered with the profiles manager's creation.
class GameServicesBetweenStatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The class is registered first because the template written below names it as its parent.
        Vorn::GlobalInfo::RegClass();
        m_Rig.Data().Write("templates/Settings.tpl",
                           "<Template parent=\"GlobalInfo\"><ScreenWidth> 800 </ScreenWidth></Template>");
        CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
    }
    // Runs while the rig still exists. It also removes the memory and profiles managers, which are
    // process-wide and would otherwise reach the next test, even when a test stopped early at an
    // ASSERT.
    void TearDown() override
    {
        CF::TemplateFactory::Inst().ClearTemplates();
        System::MemoryManager::DestroyInst();
        Save::ProfilesManager::DestroyInst();
    }

    // Asking for a state only records the wish; the update carries out the change, and the
    // clean-up with it. The name check makes sure that the switch really happened before a test
    // looks at its effects.
    void ChangeState(const char* name)
    {
        GameManager::Inst().ChangeState(name);
        GameManager::Inst().Update(20.0f);
        ASSERT_EQ(m_Rig.Machine().GetCurrentStateName(), name);
    }
    // Takes the first entry, which is enough because SetUp loads a single template; the map must
    // not be empty here.
    CF::TemplateInfo* Template() const { return CF::TemplateFactory::Inst().GetTemplates().begin()->second; }

    ShellTest::ShellRig m_Rig;
};

TEST_F(GameServicesBetweenStatesTest, EachChangeDeletesTheMeshesNoInstanceUses)
{
    New3D::MeshManager& meshes = *New3D::MeshManager::Inst();
    // Two meshes differing only in use: "rock" has no instance, "tree" gets one.
    const System::EntityId rock = meshes.RegisterResource(new New3D::LodContainer, "rock", 0, 0);
    const System::EntityId tree = meshes.RegisterResource(new New3D::LodContainer, "tree", 0, 0);
    const System::EntityId treeInstance = meshes.Instanciate(tree);
    ASSERT_NE(treeInstance, 0u);
    // This call registers the clean-up, so it has to come before the change of state.
    GameManager::Inst().CreateProfilesManager();
    ChangeState("Editor");
    EXPECT_EQ(meshes.QueryResource(rock), nullptr);
    // The name is gone as well as the resource, so a later lookup cannot return a stale id.
    EXPECT_EQ(meshes.GetResourceIdFromName("rock"), 0u);
    EXPECT_NE(meshes.QueryResource(tree), nullptr) << "an instance still uses it";
    // Gives back the instance the test made, which was all that kept "tree" through the change.
    meshes.RemoveInstance(treeInstance);
}

TEST_F(GameServicesBetweenStatesTest, EachChangeClearsTemplateInstancesAndTheClickAndReportsAllocations)
{
    TestSupport::LogCapture log;
    GameManager::Inst().CreateProfilesManager();
    ASSERT_NE(Save::ProfilesManager::Inst(), nullptr);
    EXPECT_EQ(Save::ProfilesManager::Inst()->GetNumProfiles(), 4);
    // The first change draws the line, whether or not a manager tracks the allocations.
    ChangeState("Editor");
    System::MemoryManager::CreateInst();
    // Marks everything allocated up to here, leaving the 24-byte block further down as a new one
    // for the next report.
    System::MemoryManager::Inst()->TagAll(true);

    // Asking for the data builds the template's instance, which gives the clean-up something to
    // delete.
    ASSERT_NE(CF::TemplateFactory::Inst().GetTemplateData("Settings"), nullptr);
    ASSERT_NE(Template()->GetInst(), nullptr);
    // A press in progress on a widget covering the screen.
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    auto* panel = static_cast<UI::Widget*>(UI::Widget::Inst());
    panel->SetName("Panel");
    panel->SetSize(Math::Vec2(1.0f, 1.0f));
    ASSERT_TRUE(widgets.AddWidget(panel));
    // The pointer goes to the middle of the 640 x 480 screen and then presses. The panel spans the
    // full width and height, so it takes the click once the widgets are updated.
    m_Rig.Input({Input::InputEvent::Move(320, 240), Input::InputEvent::Button(0, true)});
    widgets.Update(20.0f);
    ASSERT_TRUE(widgets.IsPressed(panel));
    // Hides the second pointer so that its return after the change can be seen.
    widgets.ShowPointer(1, false);
    // Allocated after the tagging, so the next change reports it. That report tags it in turn,
    // which is why the change after it must not list it again.
    void* block = Thenew(24, "Level", 7, 0, 0);

    log.Clear();
    ChangeState("Game");
    EXPECT_EQ(Template()->GetInst(), nullptr) << "built again when next used";
    EXPECT_FALSE(widgets.IsPressed(panel));
    EXPECT_TRUE(widgets.GetPointer(1)->GetVisible()) << "the change shows both pointers again";
    EXPECT_TRUE(log.Contains("MEMORY> Level line 7: 24 bytes\n")) << log.Text();

    log.Clear();
    ChangeState("Editor");
    EXPECT_FALSE(log.Contains("MEMORY> Level line 7")) << "tagged after the last report: " << log.Text();
    // The summary line shows that a report was made this time too; without it, the missing block
    // could simply mean that nothing was reported.
    EXPECT_TRUE(log.Contains(" untagged blocks, ")) << log.Text();
    Thedelete(block, 24);
    // The widget manager is shared, so the panel is taken out before the test ends.
    widgets.RemoveWidget(panel, true);
}

} // namespace
