#include "sdl/SDLSample.h"

#include "MixerLevels.h"

#include "System/Log.h"
#include "sdl/FileRWops.h"
#include "sdl/SDLPitch.h"

#include <SDL_audio.h>
#include <SDL_error.h>

#include <cmath>
#include <map>

namespace Sound
{

namespace
{

struct PitchedPlayback
{
    int bufferIndex;
    Mix_Chunk* chunk; // a header over the pool buffer
};

SDLPitch* g_Pitcher = nullptr;
// Channel -> its pitched playback. Main thread only.
std::map<int, PitchedPlayback> g_PitchedPlaybacks;

// Channels that finished since the last ReleaseFinished, set by the mixer's callback.
// Guarded by the audio lock, which the mixer holds while it calls back.
constexpr int kTrackedChannels = 32;
bool g_Finished[kTrackedChannels] = {};

void ReleasePitchedPlayback(int channel)
{
    auto found = g_PitchedPlaybacks.find(channel);
    if (found == g_PitchedPlaybacks.end())
        return;
    if (g_Pitcher)
        g_Pitcher->Release(found->second.bufferIndex);
    Mix_FreeChunk(found->second.chunk);
    g_PitchedPlaybacks.erase(found);
}

} // namespace

SDLSample::~SDLSample()
{
    Clear();
}

bool SDLSample::Load(const System::TString& fileName)
{
    Clear();
    SDL_RWops* reader = OpenFileRWops(fileName.c_str());
    if (!reader)
    {
        Tprintf("ERROR> Couldn't load sound sample '%s : %s\n", fileName.c_str(), SDL_GetError());
        return false;
    }
    // The whole sound is decoded here, so the file need not stay open.
    m_Chunk = Mix_LoadWAV_RW(reader, 0);
    if (!m_Chunk)
        Tprintf("ERROR> Couldn't decode sound sample '%s' : %s\n", fileName.c_str(), SDL_GetError());
    SDL_RWclose(reader);
    return m_Chunk != nullptr;
}

float SDLSample::GetLength()
{
    Tprintf("WARNING> Untested method: SDLSample::GetLength.\n");
    if (!m_Chunk)
        return 0.0f;
    // 88200 bytes per second: 22050 Hz, 16 bit, stereo.
    return static_cast<float>(static_cast<unsigned long long>(m_Chunk->alen) * 1000 / 88200);
}

int SDLSample::Play(float volume, float pan, float pitch, bool loop, int channel)
{
    if (!m_Chunk)
        return -1;
    int loops = loop ? 0x7FFFFFFF : 0;
    bool pitched = std::fabs(pitch - 1.0f) > 0.0001f && g_Pitcher;
    int result = pitched ? PlayPitched(pitch, channel, loops) : PlayChunk(m_Chunk, channel, loops);
    if (result != -1)
    {
        Mix_Volume(result, ToMixerVolume(volume));
        PanLevels levels = ToPanLevels(pan);
        Mix_SetPanning(result, levels.left, levels.right);
    }
    return result;
}

void SDLSample::Clear()
{
    // Pitched copies of this sample live in pool buffers of their own and play on to their end.
    if (m_Chunk)
    {
        Mix_FreeChunk(m_Chunk);
        m_Chunk = nullptr;
    }
}

int SDLSample::PlayChunk(Mix_Chunk* chunk, int channel, int loops)
{
    // Under the audio lock nothing can finish between the start and the clearing of the mark,
    // so a mark set before belongs to the channel's earlier playback, released below.
    SDL_LockAudio();
    int result = Mix_PlayChannelTimed(channel, chunk, loops, -1);
    if (result >= 0 && result < kTrackedChannels)
        g_Finished[result] = false;
    SDL_UnlockAudio();
    if (result >= 0)
        ReleasePitchedPlayback(result);
    return result;
}

int SDLSample::PlayPitched(float pitch, int channel, int loops)
{
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    Mix_QuerySpec(&frequency, &format, &outputChannels);
    int bytesPerSample = (format == AUDIO_U8 || format == AUDIO_S8) ? 1 : 2;

    SDLPitch::PitchedCopy copy =
        g_Pitcher->MakePitchedCopy(GetId(), m_Chunk->abuf, m_Chunk->alen, bytesPerSample,
                                   outputChannels > 0 ? outputChannels : 1, pitch);
    if (copy.bufferIndex < 0)
        return PlayChunk(m_Chunk, channel, loops); // every buffer is in use: play unshifted

    Mix_Chunk* chunk = Mix_QuickLoad_RAW(copy.data, copy.length);
    int result = chunk ? PlayChunk(chunk, channel, loops) : -1;
    if (result == -1)
    {
        g_Pitcher->Release(copy.bufferIndex);
        if (chunk)
            Mix_FreeChunk(chunk);
        return -1;
    }
    g_PitchedPlaybacks[result] = {copy.bufferIndex, chunk};
    return result;
}

SDLPitch* SDLSample::GetPitcher()
{
    return g_Pitcher;
}

void SDLSample::SetPitcher(SDLPitch* pitcher)
{
    g_Pitcher = pitcher;
}

void SDLSample::CleanUp()
{
    while (!g_PitchedPlaybacks.empty())
        ReleasePitchedPlayback(g_PitchedPlaybacks.begin()->first);
    SDL_LockAudio();
    for (bool& finished : g_Finished)
        finished = false;
    SDL_UnlockAudio();
}

void SDLSample::OnChannelFinished(int channel)
{
    if (channel >= 0 && channel < kTrackedChannels)
        g_Finished[channel] = true;
}

void SDLSample::ReleaseFinished()
{
    bool finished[kTrackedChannels];
    SDL_LockAudio();
    for (int channel = 0; channel < kTrackedChannels; ++channel)
    {
        finished[channel] = g_Finished[channel];
        g_Finished[channel] = false;
    }
    SDL_UnlockAudio();
    for (int channel = 0; channel < kTrackedChannels; ++channel)
    {
        if (finished[channel])
            ReleasePitchedPlayback(channel);
    }
}

} // namespace Sound
