// A whole sound decoded from a ".wav" file into a mixer chunk, played on channels 0 to 7.
// A pitched play resamples a copy into the pitch pool and plays that copy as a chunk of its own;
// the pitched-playback table maps each channel to its copy until the channel is reused, finishes
// or the pool is cleaned up.
#pragma once

#include "Sound/ISound.h"

#include <SDL_mixer.h>

namespace Sound
{

class SDLPitch;

class SDLSample : public ISound
{
public:
    ~SDLSample() override;

    void* GetSound() const override { return m_Chunk; }
    void SetSound(void*) override {}
    bool Load(const System::TString& fileName) override;
    float GetLength() override;
    int Play(float volume, float pan, float pitch, bool loop, int channel) override;
    void Clear() override;

    // The pitch pool, set by the manager when the audio opens; null while it is closed.
    static SDLPitch* GetPitcher();
    static void SetPitcher(SDLPitch* pitcher);
    // Releases every pitched playback (buffer and chunk) and empties the table.
    static void CleanUp();
    // The mixer's channel-finished callback. It runs in the audio thread with the audio lock
    // held (or inside Mix_HaltChannel), so it only records the channel for ReleaseFinished.
    static void OnChannelFinished(int channel);
    // Main thread, each update: releases the pitched playbacks of the channels that finished.
    static void ReleaseFinished();

private:
    // Plays chunk on channel; a pitched playback that held the resulting channel is released.
    static int PlayChunk(Mix_Chunk* chunk, int channel, int loops);
    int PlayPitched(float pitch, int channel, int loops);

    Mix_Chunk* m_Chunk = nullptr;
};

} // namespace Sound
