/*
 * Fills the two slots of a blend from an INI section and keeps one sound reference per filled
 * slot, through loading, replacing and forgetting.
 */
#include "Sound/BlendEffect.h"

#include "INI/ConfigFile.h"
#include "Sound/ISoundManager.h"

namespace Sound
{

namespace
{

System::EntityId LoadBlendSound(INI::ConfigFile& file, const std::string& prefix)
{
    std::string path = file.ReadString(prefix + "_path", "");
    bool is3D = file.ReadBool(prefix + "_usage3d", false);
    bool streaming = file.ReadBool(prefix + "_usagestreaming", false);
    ISoundManager* sounds = ISoundManager::Inst();
    // A streamed 3D sound passes flags 2 + 1 = 3. Without a sound manager the id is 0, which the
    // slots treat as empty.
    return sounds
               ? sounds->LoadAndInstanciateBlocking(path.c_str(), (streaming ? 2u : 0u) + (is3D ? 1u : 0u), 0)
               : 0;
}

} // namespace

BlendEffect::~BlendEffect()
{
    ForgetSounds();
}

void BlendEffect::LoadEffectFromConfigFile(INI::ConfigFile& file, const std::string& section)
{
    // Releases what an earlier load left in the slots, since the ids are overwritten below.
    ForgetSounds();
    file.SetCurrentSection(section);
    // The loads take the references the slots hold.
    m_Sounds[0].id = LoadBlendSound(file, "sound1");
    m_Sounds[1].id = LoadBlendSound(file, "sound2");
}

void BlendEffect::HoldSound(int slot, System::EntityId id)
{
    ISoundManager* sounds = ISoundManager::Inst();
    // Taken before the old reference goes, so putting the same id in again cannot destroy the
    // sound in between.
    if (sounds && id != 0)
        sounds->Instanciate(id);
    if (sounds && m_Sounds[slot].id != 0)
        sounds->RemoveInstance(m_Sounds[slot].id);
    m_Sounds[slot].id = id;
}

void BlendEffect::ForgetSounds()
{
    ISoundManager* sounds = ISoundManager::Inst();
    for (BlendSound& sound : m_Sounds)
    {
        if (sounds && sound.id != 0)
            sounds->RemoveInstance(sound.id);
        // Also resets the channel to kNoChannel; no channel is stopped here.
        sound = BlendSound();
    }
}

} // namespace Sound
