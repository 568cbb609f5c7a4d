#pragma once

#include "Sound/BlendPitchEffect.h"

#include <vector>

namespace Sound
{

// An engine sound from samples recorded at several engine speeds: the two samples that
// bracket the current rpm are cross-faded and pitched towards it.
class CarEngineEffect : public BlendPitchEffect
{
public:
    struct EngineSample
    {
        System::EntityId sound = 0;
        int rpm = 0;
    };

    ~CarEngineEffect() override;

    // Every section but "effect", in file order, is one sample: "rpm", "path", "usage3d",
    // "usagestreaming"; the two flags carry over from the previous sample when absent.
    void LoadEffectFromConfigFile(INI::ConfigFile& file, const std::string& section) override;
    void PlayEffect(EffectParams& params) override;
    void UpdateEffect(EffectParams& params) override;

    // The samples around rpm. A sample at exactly rpm is one end, placed so that it plays alone
    // at pitch 1.0. Outside the samples' range the nearest sample is both ends. False when
    // there are no samples.
    virtual bool FindBracket(int rpm, EngineSample& low, EngineSample& high) const;

    // Sorted by rpm.
    const std::vector<EngineSample>& GetSamples() const { return m_Samples; }

private:
    // Writes blend and pitches for the sounds now in the two slots into the parameters.
    void WriteBlend(EffectParams& params) const;

    std::vector<EngineSample> m_Samples;
    int m_SlotRpm[2] = {0, 0}; // the rpm of the sample in each slot
};

} // namespace Sound
