// The "alphablend" map effect: blends a colour into one shading word of its pass by a factor that
// is a literal or a render input parameter, read at each recording of the pass.
#pragma once

#include "Math/Vec4.h"
#include "New3D/IMapEffect.h"
#include "New3D/InputParam.h"

#include <cstdint>

namespace New3D
{

class AlphaBlend : public IMapEffect
{
public:
    enum Channel : std::uint32_t
    {
        Result = 0, // changes no word
        DiffuseColor = 1,
        EmissionColor = 2,
    };

    static IMapEffect* Create() { return new AlphaBlend; }

    AlphaBlend* Clone() const override { return new AlphaBlend(*this); }
    // Reads the "Color", "BlendFactor" and "TargetChannel" child elements.
    bool InitFrom(TiXmlNode* node) override;
    // No text form: the material reader then uses the XML form.
    bool InitFrom(const System::TString&) override { return false; }
    void Update(float) override {}
    const char* GetTypeName() const override { return "alphablend"; }
    void ApplyTo(MaterialShadingData& data) override;

    Math::Vec4 Color;
    std::uint32_t TargetChannel = Result;
    InputParam::Float BlendFactor;
};

} // namespace New3D
