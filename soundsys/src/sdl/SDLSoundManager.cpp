/*
 * Plays sounds through SDL_mixer: samples on numbered mixer channels, streams on the mixer's
 * single music slot, which callers address as channel -2. Open starts the audio subsystem, the
 * mixer and the pool of pitched copies, and Clear takes them down again. PlaySound looks a sound
 * up by id and lets it play itself; the channel number it returns is then the handle for volume,
 * pan, pause and stop. Volumes and pans use a 0..255 scale and are converted just before they
 * reach the mixer. Update has to run regularly, since finished pitched copies are released and
 * ended music is noticed there.
 */
#include "Sound/SDLSoundManager.h"

#include "MixerLevels.h"

#include "System/Log.h"
#include "sdl/SDLPitch.h"
#include "sdl/SDLSample.h"
#include "sdl/SDLStream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace Sound
{

namespace
{

// Must equal what SDLStream::Play returns. It is no mixer channel: IsMixerChannel refuses it, so
// methods that serve the music test for it first.
constexpr int kMusicChannel = -2;
constexpr int kPitchBufferCount = 8;
constexpr std::uint32_t kPitchBufferSize = 0x80000;

// For a play request the mixer reads -1 as "the first free unreserved channel" instead.
constexpr int kEveryChannel = -1;

// The strict test, for code that indexes m_ChannelPans: -1 must not pass here.
bool IsMixingChannel(int channel)
{
    return channel >= 0 && channel < SDLSoundManager::kMixingChannels;
}

// A channel the mixer's per-channel calls take: one of ours, or -1 for every channel. Other numbers stay
// refused, as the mixer indexes its channel array with them unchecked.
bool IsMixerChannel(int channel)
{
    return channel == kEveryChannel || IsMixingChannel(channel);
}

int OutputFrequency()
{
    // Starts at 0 because Mix_QuerySpec leaves its outputs untouched when no audio is open.
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    return frequency;
}

} // namespace

SDLSoundManager::SDLSoundManager()
{
    Open(kPitchBufferCount, kPitchBufferSize);
}

SDLSoundManager::~SDLSoundManager()
{
    Clear();
}

// Each failing step undoes the ones before it, so a failed Open can be tried again. On an open
// manager the arguments are ignored: another pool size needs Clear first.
bool SDLSoundManager::Open(int pitchBufferCount, std::uint32_t pitchBufferSize)
{
    if (m_Opened)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
    {
        Tprintf("ERROR> Could not initialize SDL. Aborting...\n");
        return false;
    }
    // At 22050 Hz a buffer of 4096 frames holds about 186 ms of sound.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) < 0)
    {
        Tprintf("ERROR> Couldn't open audio: %s\n", SDL_GetError());
        // SDL counts subsystem starts, so this balances the one above and leaves other users of
        // SDL alone.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const char* layout = channels == 1 ? "mono" : channels == 2 ? "stereo" : "surround";
    // The low byte of an SDL audio format is its sample size in bits: 0x8010 (AUDIO_S16LSB) & 0xFF
    // = 16.
    Tprintf("DEBUG> Opened SDL audio at %d Hz %d bit %s\n", frequency, format & 0xFF, layout);

    std::fill(std::begin(m_Reserved), std::end(m_Reserved), false);
    Mix_ReserveChannels(0); // the mixer keeps its count across a close
    m_MasterPan = 128.0f;
    std::fill(std::begin(m_ChannelPans), std::end(m_ChannelPans), 128.0f);

    m_Pitch = new SDLPitch();
    m_Pitch->Open(pitchBufferCount, pitchBufferSize);
    // The samples find the pool through this static pointer, so it is set before the finish
    // callback is installed.
    SDLSample::SetPitcher(m_Pitch);
    Mix_ChannelFinished(SDLSample::OnChannelFinished);
    m_Opened = true;
    return true;
}

void SDLSoundManager::Update(float)
{
    if (!m_Opened)
        return;
    // The finish callback may run in the audio thread and does not release the pitched copy
    // itself. Without this call the pool's buffers would stay taken after their channels end.
    SDLSample::ReleaseFinished();
    // Paused music still counts as playing for the mixer, so a pause does not lose the id.
    if (m_MusicId != 0 && !Mix_PlayingMusic())
        m_MusicId = 0;
}

void SDLSoundManager::Clear()
{
    if (!m_Opened)
        return;
    m_Opened = false;
    // Unhooked first, so the audio thread no longer calls into SDLSample while its state is taken
    // apart.
    Mix_ChannelFinished(nullptr);
    SDLSample::CleanUp();
    // Detached before the delete, so SDLSample is not left with a dangling pool pointer.
    SDLSample::SetPitcher(nullptr);
    delete m_Pitch;
    m_Pitch = nullptr;
    // Takes one reference off each sound: one held twice stays filed with a count of 1. It runs
    // before Mix_CloseAudio so that sounds destroyed here still find the mixer open.
    ReleaseEverySound();
    m_MusicId = 0;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SDLSoundManager::GetName() const
{
    return "SDLSoundManager";
}

// The managers manager looks this manager up by this number.
System::EntityId SDLSoundManager::GetId() const
{
    return 0x83C97252;
}

// Has to agree with the endings CreateSound appends: ".wav" for samples, ".ogg" for streams.
void SDLSoundManager::GetFileExts(System::TVector<System::TString>* extensions) const
{
    extensions->push_back(".wav");
    extensions->push_back(".ogg");
}

float SDLSoundManager::GetMinVolume() const
{
    return 0.0f;
}

float SDLSoundManager::GetMaxVolume() const
{
    return 255.0f;
}

float SDLSoundManager::GetLeftPan() const
{
    return 0.0f;
}

float SDLSoundManager::GetMiddlePan() const
{
    return 128.0f;
}

float SDLSoundManager::GetRightPan() const
{
    return 255.0f;
}

// Counts channels by comparing chunk pointers. A pitched play uses a chunk of its own and is
// therefore not counted. Id 0 is turned away first, because QuerySound(0) would answer with the
// default sound.
int SDLSoundManager::NumPlaying(System::EntityId id)
{
    ISound* sound = id != 0 ? QuerySound(id) : nullptr;
    if (!m_Opened || !sound || !sound->GetSound())
        return 0;
    int count = 0;
    for (int channel = 0; channel < kMixingChannels; ++channel)
    {
        // The mixer keeps a finished channel's last chunk, so only playing channels count.
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == sound->GetSound())
            ++count;
    }
    return count;
}

float SDLSoundManager::GetLength(System::EntityId id)
{
    ISound* sound = id != 0 ? QuerySound(id) : nullptr;
    return sound ? sound->GetLength() : 0.0f;
}

// The id is not looked at: the answer is the mixer's output rate, even for an unknown sound.
int SDLSoundManager::GetSoundPitch(System::EntityId)
{
    return m_Opened ? OutputFrequency() : 0;
}

// Returns the mixer channel for a sample, -2 for a stream, or -1 when nothing plays.
int SDLSoundManager::PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop,
                               int channel, bool force)
{
    ISound* sound = id != 0 ? QuerySound(id) : nullptr;
    if (!m_Opened || !sound)
        return -1;
    // The mixer answers a channel it does not have with that number, without playing; a stream ignores
    // the channel and plays as the music.
    if (!sound->IsStreaming() && !IsMixerChannel(channel))
        return -1;
    // Forcing skips both the caller's volume and the effects factor. Otherwise 200 at a factor of
    // 0.5 is played at 100.
    int result = sound->Play(force ? 255.0f : m_SFXVolume * volume, pan, pitch, loop, channel);
    if (sound->IsStreaming() && result == kMusicChannel)
    {
        m_MusicId = id;
        // SDLStream::Play has just set the music volume from the effects-scaled value; this
        // replaces it with the music factor.
        SetMusicVolume(m_MusicVolume);
    }
    return result;
}

int SDLSoundManager::PlaySound3D(System::EntityId, float, const Math::Vec3&, float, bool, int)
{
    return -1;
}

void SDLSoundManager::StopSound(System::EntityId id)
{
    ISound* sound = id != 0 ? QuerySound(id) : nullptr;
    if (!m_Opened || !sound)
        return;
    // A stream that is not the current music falls through, but its pointer is no channel's chunk,
    // so the loop below halts nothing.
    if (sound->IsStreaming() && id == m_MusicId)
    {
        Mix_HaltMusic();
        m_MusicId = 0;
        return;
    }
    if (!sound->GetSound())
        return;
    for (int channel = 0; channel < kMixingChannels; ++channel)
    {
        // Pitched copies of the sound have other chunks and keep playing.
        if (Mix_GetChunk(channel) == sound->GetSound())
            Mix_HaltChannel(channel);
    }
}

bool SDLSoundManager::IsPlaying(int channel)
{
    if (!m_Opened)
        return false;
    if (channel == kMusicChannel)
        return Mix_PlayingMusic() != 0;
    // For -1 the mixer returns the number of playing channels, so the answer is true if at least
    // one plays.
    return IsMixerChannel(channel) && Mix_Playing(channel) != 0;
}

float SDLSoundManager::GetPlayingPos(int)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::GetPlayingPos\n");
    return 0.0f;
}

float SDLSoundManager::GetPitch(int)
{
    return m_Opened ? static_cast<float>(OutputFrequency()) : 0.0f;
}

float SDLSoundManager::GetVolume(int channel)
{
    if (!m_Opened)
        return 0.0f;
    if (channel == kMusicChannel)
        return FromMixerVolume(Mix_VolumeMusic(-1));
    // A volume of -1 asks without changing. The result is the mixer's coarser step: 100 is stored
    // as 50 and comes back as 99.609375.
    return IsMixerChannel(channel) ? FromMixerVolume(Mix_Volume(channel, -1)) : 0.0f;
}

// Answers from the stored values, so it also works while closed. The music has no pan of its own
// and gives the middle.
float SDLSoundManager::GetPan(int channel)
{
    if (channel == kEveryChannel)
        return m_MasterPan;
    return IsMixingChannel(channel) ? m_ChannelPans[channel] : 128.0f;
}

Math::Vec3 SDLSoundManager::GetPos(int)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::GetPos\n");
    return Math::Vec3();
}

Math::Vec3 SDLSoundManager::GetVel(int)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::GetVel\n");
    return Math::Vec3();
}

// lastChannel is included: Reserve(3, true) reserves channels 0 to 3. A negative number reserves
// nothing new.
void SDLSoundManager::Reserve(int lastChannel, bool reserve)
{
    if (!reserve)
    {
        Tprintf(
            "WARNING> SDLSoundManager::Reserve: unreserving channels under SDL driver is not implemented, "
            "call ignored...\n");
        return;
    }
    int last = std::min(lastChannel, kReservableChannels - 1);
    for (int channel = 0; channel <= last; ++channel)
        m_Reserved[channel] = true;
    if (!m_Opened)
        return;
    // The mixer reserves the first n channels: a smaller second call must not free the first call's.
    int count = 0;
    // Counts the unbroken run from channel 0: after Reserve(3) and then Reserve(2) it is still 4.
    while (count < kReservableChannels && m_Reserved[count])
        ++count;
    // This only keeps automatic picks away; a reserved channel asked for by number still plays.
    Mix_ReserveChannels(count);
}

bool SDLSoundManager::IsReserved(int channel)
{
    return channel >= 0 && channel < kReservableChannels && m_Reserved[channel];
}

void SDLSoundManager::SetPlayingPos(int channel, float ms)
{
    if (channel != kMusicChannel)
    {
        Tprintf("WARNING> Unimplemented: SDLSoundManager::SetPlayingPos\n");
        return;
    }
    // The mixer wants seconds: 1500 ms becomes 1.5.
    if (m_Opened)
        Mix_SetMusicPosition(ms / 1000.0);
}

void SDLSoundManager::SetPitch(int, float)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::SetPitch\n");
}

void SDLSoundManager::SetVolume(int channel, float volume)
{
    if (!m_Opened)
        return;
    if (channel == kMusicChannel)
        Mix_VolumeMusic(ToMixerVolume(volume));
    else if (IsMixerChannel(channel))
        Mix_Volume(channel, ToMixerVolume(volume));
}

void SDLSoundManager::SetPan(int channel, float pan)
{
    // The mixer's panning of -1 pans the whole mix, as the master pan does.
    if (channel == kEveryChannel)
    {
        SetMasterPan(pan);
        return;
    }
    if (!IsMixingChannel(channel))
        return;
    PanLevels levels = ToPanLevels(pan);
    if (m_Opened)
        Mix_SetPanning(channel, levels.left, levels.right);
    // Stored clamped but not rounded: 100.7 is kept although the mixer gets 100 and 155.
    m_ChannelPans[channel] = ClampPan(pan);
}

void SDLSoundManager::SetPos(int, const Math::Vec3&)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::SetPos\n");
}

void SDLSoundManager::SetVel(int, const Math::Vec3&)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::SetVel\n");
}

void SDLSoundManager::StopChannel(int channel)
{
    if (!m_Opened)
        return;
    if (channel == kMusicChannel)
        Mix_HaltMusic();
    else if (IsMixerChannel(channel))
        Mix_HaltChannel(channel);
}

void SDLSoundManager::PauseChannel(int channel)
{
    if (!m_Opened)
        return;
    if (channel == kMusicChannel)
        Mix_PauseMusic();
    else if (IsMixerChannel(channel))
        Mix_Pause(channel);
}

void SDLSoundManager::ResumeChannel(int channel)
{
    if (!m_Opened)
        return;
    if (channel == kMusicChannel)
        Mix_ResumeMusic();
    else if (IsMixerChannel(channel))
        Mix_Resume(channel);
}

void SDLSoundManager::RestartChannel(int channel)
{
    if (channel != kMusicChannel)
    {
        Tprintf("WARNING> Unimplemented: SDLSoundManager::RestartChannel\n");
        return;
    }
    if (m_Opened)
        Mix_RewindMusic();
}

int SDLSoundManager::GetNumSoundsPlaying()
{
    if (!m_Opened)
        return 0;
    int count = Mix_PlayingMusic() ? 1 : 0;
    for (int channel = 0; channel < kMixingChannels; ++channel)
    {
        if (Mix_Playing(channel))
            ++count;
    }
    return count;
}

// The mixer has no separate master level: this is the average over its channels, without the
// music.
float SDLSoundManager::GetMasterVolume()
{
    return m_Opened ? FromMixerVolume(Mix_Volume(-1, -1)) : 0.0f;
}

float SDLSoundManager::GetMasterPan()
{
    return m_MasterPan;
}

float SDLSoundManager::GetMasterPitch()
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::GetMasterPitch\n");
    return -1.0f;
}

void SDLSoundManager::SetMasterVolume(float volume)
{
    // Overwrites the channels' own volumes, so earlier differences between them are lost.
    if (m_Opened)
        Mix_Volume(-1, ToMixerVolume(volume));
}

void SDLSoundManager::SetMasterPan(float pan)
{
    PanLevels levels = ToPanLevels(pan);
    if (m_Opened)
        Mix_SetPanning(-1, levels.left, levels.right);
    m_MasterPan = ClampPan(pan);
}

void SDLSoundManager::SetMasterPitch(float)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::SetMasterPitch\n");
}

void SDLSoundManager::SetListeningAttributes(const Math::Vec3&, const Math::Vec3&)
{
    Tprintf("WARNING> Unimplemented: SDLSoundManager::SetListeningAttributes\n");
}

// A factor of 0.5 becomes 127.5 and then mixer volume 64. It is kept even while closed, and
// PlaySound applies it to the next stream.
void SDLSoundManager::SetMusicVolume(float factor)
{
    SetVolume(kMusicChannel, factor * 255.0f);
    m_MusicVolume = factor;
}

// Takes effect with the next PlaySound; channels already playing keep their volume.
void SDLSoundManager::SetSFXVolume(float factor)
{
    m_SFXVolume = factor;
}

void SDLSoundManager::StopAll()
{
    if (!m_Opened)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

void SDLSoundManager::PauseAll()
{
    if (!m_Opened)
        return;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SDLSoundManager::ResumeAll()
{
    if (!m_Opened)
        return;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

// Returns a new sound filed under the given id, the default sound if loading fails, or null if
// there is no default or the name is empty.
ISound* SDLSoundManager::CreateSound(System::EntityId id, const System::TString& name, bool is3D,
                                     bool streaming)
{
    if (is3D)
        Tprintf("WARNING> 3D sound not supported under SDL driver, using regular stereo for sound '%s'...\n",
                name.c_str());
    if (name.empty())
        return nullptr;
    ISound* sound = nullptr;
    if (streaming)
        sound = new SDLStream();
    else
        sound = new SDLSample();
    if (!sound->Load(name + (streaming ? ".ogg" : ".wav")))
    {
        delete sound;
        // The default keeps its own id, so the caller must read the id from the returned sound
        // rather than assume the one it passed.
        return GetDefaultSound() != 0 ? QuerySound(GetDefaultSound()) : nullptr;
    }
    sound->SetId(id);
    sound->SetLoaded(true);
    sound->SetStreaming(streaming);
    sound->Set3D(false);
    return sound;
}

void SDLSoundManager::OnResourceDestroyed(System::EntityId id)
{
    // Otherwise m_MusicId would go on naming a stream that no longer exists.
    if (id == m_MusicId)
        m_MusicId = 0;
    ISoundManager::OnResourceDestroyed(id);
}

} // namespace Sound
