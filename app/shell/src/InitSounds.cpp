// The application's sound player: the music of each world and of the menus, the sound groups' pacing and
// channels, and the interface widgets' sounds.
#include "UI/WidgetManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"

namespace
{

constexpr std::uint32_t MusicEnumId = 0x0D516165;
constexpr const char* ClickSound = "SOUNDS/UI/click";

struct MusicRow
{
    const char* Name;
    const char* File;
};

// The first is the default music, played for an empty name.
constexpr MusicRow Musics[] = {
    {"mountains", "MUSICS/forest"}, {"space", "MUSICS/space"},       {"ice", "MUSICS/ice"},
    {"Menu", "MUSICS/mainTheme"},   {"cutscene", "MUSICS/cutscene"},
};

// Milliseconds between two sounds of a group at pitch 1.
constexpr float GameInterval = 200.0f;
constexpr float QuickInterval = 100.0f;
// The channels the continuous sounds and the event music keep for themselves.
constexpr int ContinuousChannel = 3;
constexpr int EventMusicChannel = 2;

} // namespace

void MyApp::InitSounds()
{
    MyApp* app = Inst();
    if (!app)
        return;
    auto* player = new Vorn::SoundPlayer;
    app->m_Globals.SoundPlayer = player;
    for (const MusicRow& music : Musics)
        player->AddMapping(music.Name, music.File, -1);
    player->SetName("Music");
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
    {
        widgets->SetClickDefaultSound(ClickSound);
        widgets->SetSoundCallback(&MyApp::PlayUISound);
    }
    player->RegisterAsEnum(MusicEnumId);

    using Settings = Vorn::SoundPlayer::SoundSettings;
    for (int group = Vorn::SG_Game; group <= Vorn::SG_Continous; ++group)
        player->SetSound(group, Settings{GameInterval, -1, 0.0f});
    player->SetSound(Vorn::SG_UI, Settings{QuickInterval, -1, 0.0f});
    player->SetSound(Vorn::SG_Contact, Settings{QuickInterval, -1, 0.0f});
    player->SetSound(Vorn::SG_Continous, Settings{0.0f, ContinuousChannel, 0.0f});
    player->SetSound(Vorn::SG_EventMusic, Settings{0.0f, EventMusicChannel, 0.0f});
}
