// The sound manager over SDL_mixer (on SDL's dummy audio in tests), recording the calls the shell and the
// game services make to it, as text, before it carries them out. The one recording sound manager of the
// shell's tests and benchmarks.
#pragma once

#include "Sound/SDLSoundManager.h"

#include <string>
#include <vector>

namespace ShellTest
{

class RecordingSoundManager : public Sound::SDLSoundManager
{
public:
    // Makes one and installs it as the sound manager; the managers registry owns it from then on. A
    // manager installed before is unregistered and destroyed.
    static RecordingSoundManager& Install();

    int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                  bool force) override;
    void StopSound(System::EntityId id) override;
    void StopChannel(int channel) override;
    void Reserve(int lastChannel, bool reserve) override;
    void RemoveInstance(System::EntityId id) override;
    void SetMusicVolume(float factor) override;
    void SetSFXVolume(float factor) override;
    void StopAll() override;
    void PauseAll() override;
    void ResumeAll() override;

    // "play(id,volume,pan,pitch,loop,channel,force)", "stop(id)", "stopchannel(c)", "reserve(c,on)",
    // "remove(id)", "music(f)", "sfx(f)", "stopall", "pause", "resume".
    std::vector<std::string> Calls;
};

} // namespace ShellTest
