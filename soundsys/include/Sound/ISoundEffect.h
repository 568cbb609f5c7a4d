// Sound effects drive two sounds of the sound manager together from parameters the caller
// updates while the effect plays. Effects are made from INI files and owned by the
// SoundEffectManager; callers hold effect ids.
#pragma once

#include "Sound/EffectParams.h"
#include "System/EntityId.h"

#include <string>

namespace INI
{
class ConfigFile;
}

namespace Sound
{

class ISoundEffect
{
public:
    virtual ~ISoundEffect();

    // Reads the effect's sounds from the file's section and takes a reference on each.
    virtual void LoadEffectFromConfigFile(INI::ConfigFile& file, const std::string& section) = 0;
    virtual void PlayEffect(EffectParams& params) = 0;
    virtual void StopEffect() = 0;
    virtual void UpdateEffect(EffectParams& params) = 0;

    System::EntityId GetId() const { return m_Id; }
    void SetId(System::EntityId id) { m_Id = id; }

private:
    System::EntityId m_Id = 0;
};

} // namespace Sound
