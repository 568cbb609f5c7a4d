// The application's one front end for music and short sounds: a file mapping named "Music" from music
// names (world names, "Menu") to music files, at most one music at a time, looped, and short sounds in
// fifteen sound groups, each with an optional channel of its own and a minimum interval between two of its
// sounds, so that a burst of identical events does not stack up.
//
// The player keeps one sound instance per sound name, made on the first play and given back by Release;
// the sound manager is fetched before every call (Sound::ISoundManager::Inst), and without one nothing
// plays. Main thread only.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "Vorn/FileMapping.h"

namespace Vorn
{

enum SoundGroup
{
    SG_Game = 0,
    SG_Shouts = 1,
    SG_Bounces = 2,
    SG_Explosions = 3,
    SG_Deaths = 4,
    SG_Scores = 5,
    SG_Bumps = 6,
    SG_ObjectBreaks = 7,
    SG_Triggers = 8,
    SG_Triggerables = 9,
    SG_Decoration = 10,
    SG_Contact = 11,
    SG_UI = 12,
    SG_Continous = 13,
    SG_EventMusic = 14,
    SG_Last = 15, // the number of groups
};

class SoundPlayer : public FileMapping
{
public:
    // One group's settings.
    struct SoundSettings
    {
        float Interval = 0.0f; // milliseconds between two sounds at pitch 1
        int Channel = -1;      // the group's own channel, reserved in the sound manager; -1: any
        float Timer = 0.0f;    // milliseconds before the group may sound again (0 or less: it may)
    };

    // Named "Music".
    SoundPlayer();
    // Release, then the mapping.
    ~SoundPlayer() override;

    // Replaces the group's settings, reserving its channel when it has one. A group outside 0 to 14
    // changes nothing (a WARNING).
    void SetSound(int group, const SoundSettings& settings);
    const SoundSettings* GetSound(int group) const;
    // Stops the group's own channel; false when it has none.
    bool StopChannel(int group);

    // Plays the named sound (its instance loaded on the first play) in the group; volume and pan 0 to 255
    // (pan 128 the centre), pitch a ratio. False for an empty name, a sound that cannot be had or a group
    // outside 0 to 14; a sound dropped because the group's timer runs is true.
    bool Play(const System::TString& name, int group, float volume, float pan, float pitch, bool loop);
    // Plays an instance the caller holds in the group; true unless the group is outside 0 to 14.
    bool PlayEntry(System::EntityId instance, int group, float volume, float pan, float pitch, bool loop);
    // The instance the player keeps for the sound of that name, loading it on first use; 0 when it cannot
    // be had. It stays the player's until Release.
    System::EntityId GetSoundInstance(const System::TString& name);

    // Advances every group's timer by `dt` milliseconds (timers go below 0).
    void Update(float dt);

    // Plays the music of that mapped name (empty: the default music), looped at full volume; the music
    // already playing goes on. False when the name is unknown or its file cannot be had (no music then).
    bool PlayMusic(const System::TString& name);
    void StopMusic();
    // The name of the music playing, empty when none.
    const System::TString& GetCurrentMusic() const { return m_CurrentMusic; }
    int GetMusicChannel() const { return m_MusicChannel; }

    // Stops the music, gives the groups' channels up and gives back every kept sound instance.
    void Release();

private:
    bool IsGroup(int group, const char* operation) const;

    System::TString m_CurrentMusic;
    System::EntityId m_MusicInstance = 0;
    int m_MusicChannel = -1;
    SoundSettings m_Groups[SG_Last];
    System::TMap<System::TString, System::EntityId> m_Sounds;
};

} // namespace Vorn
