// Music decoded while it plays from an ".ogg" file, on the music channel (-2).
#pragma once

#include "Sound/ISound.h"

#include <SDL_mixer.h>

namespace Sound
{

class SDLStream : public ISound
{
public:
    ~SDLStream() override;

    void* GetSound() const override { return m_Music; }
    void SetSound(void*) override {}
    bool Load(const System::TString& fileName) override;
    // Pan, pitch and channel have no effect; always -2.
    int Play(float volume, float pan, float pitch, bool loop, int channel) override;
    void Clear() override;

private:
    Mix_Music* m_Music = nullptr;
    // The mixer reads the music from it while playing and does not close it.
    SDL_RWops* m_Reader = nullptr;
};

} // namespace Sound
