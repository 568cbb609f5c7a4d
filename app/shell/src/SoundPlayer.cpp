/*
 * Plays short sounds in numbered groups and one looping piece of music, both through the global
 * sound manager, which may be absent and is tested before each use. Play turns a name into a kept
 * instance and passes it to PlayEntry, where the group's timer decides whether it is heard. Update
 * has to run regularly, since nothing else counts those timers down. Music bypasses the groups and
 * has its own instance and channel.
 */
#include "Vorn/SoundPlayer.h"

#include "Sound/ISoundManager.h"
#include "System/Log.h"

namespace Vorn
{

namespace
{

constexpr unsigned SoundFlags = 0;
constexpr unsigned MusicFlags = 2; // streamed

} // namespace

SoundPlayer::SoundPlayer()
{
    SetName("Music");
}

SoundPlayer::~SoundPlayer()
{
    Release();
}

// The operation is the caller's name, used only in the warning. GetSound makes the same range test
// itself and stays silent.
bool SoundPlayer::IsGroup(int group, const char* operation) const
{
    if (group >= 0 && group < SG_Last)
        return true;
    Tprintf("WARNING> SoundPlayer::%s: no sound group %d\n", operation, group);
    return false;
}

void SoundPlayer::SetSound(int group, const SoundSettings& settings)
{
    if (!IsGroup(group, "SetSound"))
        return;
    // The whole record is replaced, a running timer included.
    m_Groups[group] = settings;
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (settings.Channel != -1 && sounds)
        sounds->Reserve(settings.Channel, true);
}

const SoundPlayer::SoundSettings* SoundPlayer::GetSound(int group) const
{
    return group >= 0 && group < SG_Last ? &m_Groups[group] : nullptr;
}

// True means that the group has a channel of its own, even when no manager is there to stop it.
bool SoundPlayer::StopChannel(int group)
{
    if (!IsGroup(group, "StopChannel") || m_Groups[group].Channel == -1)
        return false;
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
        sounds->StopChannel(m_Groups[group].Channel);
    return true;
}

System::EntityId SoundPlayer::GetSoundInstance(const System::TString& name)
{
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (name.empty() || !sounds)
        return 0;
    auto kept = m_Sounds.find(name);
    // A sound manager made anew since knows none of the kept instances.
    if (kept != m_Sounds.end() && sounds->Exists(kept->second))
        return kept->second;
    const System::EntityId instance = sounds->LoadAndInstanciateBlocking(name, SoundFlags, 0);
    // A failed load is not remembered, so the next request for the name tries again.
    if (instance == 0)
        return 0;
    m_Sounds[name] = instance;
    return instance;
}

bool SoundPlayer::Play(const System::TString& name, int group, float volume, float pan, float pitch,
                       bool loop)
{
    if (!IsGroup(group, "Play"))
        return false;
    const System::EntityId instance = GetSoundInstance(name);
    return instance != 0 && PlayEntry(instance, group, volume, pan, pitch, loop);
}

bool SoundPlayer::PlayEntry(System::EntityId instance, int group, float volume, float pan, float pitch,
                            bool loop)
{
    if (!IsGroup(group, "PlayEntry"))
        return false;
    SoundSettings& settings = m_Groups[group];
    // A sound held back by the timer still counts as success; false is left for a bad group or a
    // sound that cannot be loaded.
    if (settings.Timer > 0.0f)
        return true;
    // A higher pitch shortens the wait: an interval of 100 at pitch 2 blocks the group for 50, in
    // the units of Update's dt.
    settings.Timer = settings.Interval / pitch;
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
        sounds->PlaySound(instance, volume, pan, pitch, loop, settings.Channel, false);
    return true;
}

void SoundPlayer::Update(float dt)
{
    // Timers run on below zero, which does no harm because PlayEntry only asks whether they are
    // positive.
    for (SoundSettings& settings : m_Groups)
        settings.Timer -= dt;
}

bool SoundPlayer::PlayMusic(const System::TString& name)
{
    const System::TString wanted = name.empty() ? GetDefaultName() : name;
    // Music that is already playing goes on without a restart.
    if (!m_CurrentMusic.empty() && wanted == m_CurrentMusic)
        return true;
    // The old music stops before the new name is looked up, so an unknown name ends in silence.
    StopMusic();
    const Entry* entry = FindEntry(wanted);
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (!entry || !sounds)
        return false;
    m_MusicInstance = sounds->LoadAndInstanciateBlocking(entry->File, MusicFlags, 0);
    if (m_MusicInstance == 0)
    {
        Tprintf("DEBUG> Could not start music '%s' filename '%s'...\n", wanted.c_str(), entry->File.c_str());
        return false;
    }
    m_MusicChannel = sounds->PlaySound(m_MusicInstance, 255.0f, 128.0f, 1.0f, true, -1, true);
    // Set only after a successful load, so that a failed name is tried afresh next time.
    m_CurrentMusic = wanted;
    return true;
}

void SoundPlayer::StopMusic()
{
    if (m_MusicInstance == 0)
        return;
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
    {
        sounds->StopSound(m_MusicInstance);
        sounds->RemoveInstance(m_MusicInstance);
    }
    m_CurrentMusic.clear();
    m_MusicChannel = -1;
    m_MusicInstance = 0;
}

// Instances and channels are reset as they are given back, so the destructor finds none of them
// left after an earlier call.
void SoundPlayer::Release()
{
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (m_MusicInstance != 0)
    {
        if (sounds)
        {
            sounds->StopChannel(m_MusicChannel);
            sounds->RemoveInstance(m_MusicInstance);
        }
        m_MusicInstance = 0;
        m_MusicChannel = -1;
    }
    for (SoundSettings& settings : m_Groups)
    {
        if (settings.Channel == -1)
            continue;
        if (sounds)
            sounds->Reserve(settings.Channel, false);
        settings.Channel = -1;
    }
    if (sounds)
    {
        for (const auto& kept : m_Sounds)
            sounds->RemoveInstance(kept.second);
    }
    m_Sounds.clear();
}

} // namespace Vorn
