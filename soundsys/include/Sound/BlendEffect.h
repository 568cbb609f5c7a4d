#pragma once

#include "Sound/ISoundEffect.h"

namespace Sound
{

// The two sounds of a blend and the channels they play on. Every sound id it holds (not 0)
// carries one reference of its own, released when the sound is forgotten or at destruction.
class BlendEffect : public ISoundEffect
{
public:
    // A channel number meaning "not playing" (the mixer's own channels are 0 and up, -2 music).
    static constexpr int kNoChannel = -1;

    ~BlendEffect() override;

    // Section keys "sound1_path", "sound1_usage3d", "sound1_usagestreaming" and the same for
    // sound 2, all optional.
    void LoadEffectFromConfigFile(INI::ConfigFile& file, const std::string& section) override;

    System::EntityId GetSoundId(int slot) const { return m_Sounds[slot].id; }
    int GetChannel(int slot) const { return m_Sounds[slot].channel; }

protected:
    struct BlendSound
    {
        System::EntityId id = 0;
        int channel = kNoChannel;
    };

    static bool IsPlayingChannel(int channel) { return channel >= 0 || channel == -2; }

    // Puts a sound into the slot with a new reference of its own, releasing the slot's old one.
    void HoldSound(int slot, System::EntityId id);
    // Releases both sounds and forgets them and their channels.
    void ForgetSounds();

    BlendSound m_Sounds[2];
};

} // namespace Sound
