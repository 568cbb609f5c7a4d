#include "Sound/CarEngineEffect.h"

#include "INI/ConfigFile.h"
#include "Sound/ISoundManager.h"

#include <algorithm>
#include <cstdlib>

namespace Sound
{

namespace
{

// The exact text "true" sets a flag; an absent key keeps the previous sample's value.
bool ReadInheritedFlag(const INI::ConfigFile& file, const char* key, bool previous)
{
    for (const INI::Variable& variable : file.GetVariables())
    {
        if (variable.name == key)
            return variable.value == "true";
    }
    return previous;
}

} // namespace

CarEngineEffect::~CarEngineEffect()
{
    ISoundManager* sounds = ISoundManager::Inst();
    for (const EngineSample& sample : m_Samples)
    {
        if (sounds)
            sounds->RemoveInstance(sample.sound);
    }
}

void CarEngineEffect::LoadEffectFromConfigFile(INI::ConfigFile& file, const std::string&)
{
    ISoundManager* sounds = ISoundManager::Inst();
    bool is3D = false;
    bool streaming = false;
    for (const std::string& name : file.GetSectionNames())
    {
        if (name == "effect")
            continue;
        file.SetCurrentSection(name);
        EngineSample sample;
        sample.rpm = static_cast<int>(std::atol(file.ReadString("rpm", "0").c_str()));
        std::string path = file.ReadString("path", "");
        is3D = ReadInheritedFlag(file, "usage3d", is3D);
        streaming = ReadInheritedFlag(file, "usagestreaming", streaming);
        if (sounds)
            sample.sound =
                sounds->LoadAndInstanciateBlocking(path.c_str(), (streaming ? 2u : 0u) + (is3D ? 1u : 0u), 0);
        if (sample.sound != 0)
            m_Samples.push_back(sample);
    }
    std::stable_sort(m_Samples.begin(), m_Samples.end(),
                     [](const EngineSample& a, const EngineSample& b) { return a.rpm < b.rpm; });
}

bool CarEngineEffect::FindBracket(int rpm, EngineSample& low, EngineSample& high) const
{
    if (m_Samples.empty())
        return false;
    // The first sample at rpm or above, and the first one above rpm.
    auto atOrAbove =
        std::lower_bound(m_Samples.begin(), m_Samples.end(), rpm,
                         [](const EngineSample& sample, int value) { return sample.rpm < value; });
    auto above = std::upper_bound(m_Samples.begin(), m_Samples.end(), rpm,
                                  [](int value, const EngineSample& sample) { return value < sample.rpm; });
    bool exact = atOrAbove != above;
    if (exact && above != m_Samples.end())
    {
        low = *atOrAbove; // blend 0: the exact sample alone
        high = *above;
    }
    else if (exact && atOrAbove != m_Samples.begin())
    {
        low = *(atOrAbove - 1);
        high = *atOrAbove; // blend 100: the exact sample alone
    }
    else if (exact)
    {
        low = high = *atOrAbove;
    }
    else if (atOrAbove == m_Samples.begin())
    {
        low = high = m_Samples.front(); // below every sample
    }
    else if (atOrAbove == m_Samples.end())
    {
        low = high = m_Samples.back(); // above every sample
    }
    else
    {
        low = *(atOrAbove - 1);
        high = *atOrAbove;
    }
    return true;
}

void CarEngineEffect::PlayEffect(EffectParams& params)
{
    EngineSample low;
    EngineSample high;
    if (!FindBracket(static_cast<int>(params.rpm), low, high))
        return;
    HoldSound(0, low.sound);
    HoldSound(1, high.sound);
    m_SlotRpm[0] = low.rpm;
    m_SlotRpm[1] = high.rpm;
    WriteBlend(params);
    BlendPitchEffect::PlayEffect(params);
}

void CarEngineEffect::UpdateEffect(EffectParams& params)
{
    EngineSample low;
    EngineSample high;
    ISoundManager* sounds = ISoundManager::Inst();
    if (FindBracket(static_cast<int>(params.rpm), low, high) &&
        (low.sound != m_Sounds[0].id || high.sound != m_Sounds[1].id))
    {
        if (m_Sounds[1].id == low.sound)
        {
            // The speed rose past sound 2: it carries on as sound 1 and the next sample comes in.
            if (sounds && IsPlayingChannel(m_Sounds[0].channel))
                sounds->StopChannel(m_Sounds[0].channel);
            HoldSound(0, m_Sounds[1].id);
            m_Sounds[0].channel = m_Sounds[1].channel;
            m_SlotRpm[0] = m_SlotRpm[1];
            HoldSound(1, high.sound);
            m_SlotRpm[1] = high.rpm;
            PlayBlendSound(1, params);
        }
        else if (m_Sounds[0].id == high.sound)
        {
            // The speed fell below sound 1: it carries on as sound 2 and the sample below comes in.
            if (sounds && IsPlayingChannel(m_Sounds[1].channel))
                sounds->StopChannel(m_Sounds[1].channel);
            HoldSound(1, m_Sounds[0].id);
            m_Sounds[1].channel = m_Sounds[0].channel;
            m_SlotRpm[1] = m_SlotRpm[0];
            HoldSound(0, low.sound);
            m_SlotRpm[0] = low.rpm;
            PlayBlendSound(0, params);
        }
    }
    WriteBlend(params);
    BlendPitchEffect::UpdateEffect(params);
}

void CarEngineEffect::WriteBlend(EffectParams& params) const
{
    float rpm = params.rpm;
    float low = static_cast<float>(m_SlotRpm[0]);
    float high = static_cast<float>(m_SlotRpm[1]);
    // One sample at both ends (or two at the same rpm) has no range to blend over.
    params.blend = high != low ? (rpm - low) / (high - low) * 100.0f : 0.0f;
    params.sounds[0].pitch = low > 0.0f ? rpm / low : 1.0f;
    params.sounds[1].pitch = high > 0.0f ? rpm / high : 1.0f;
}

} // namespace Sound
