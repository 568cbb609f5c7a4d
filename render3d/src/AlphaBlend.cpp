/*
 * Parses an alpha blend effect from XML, then mixes its colour into one of a pass's packed shading
 * words. InitFrom sets the colour, factor and channel, and ApplyTo works from those three,
 * changing the caller's data in place. Effects applied in turn to the same word therefore build on
 * one another, in call order.
 */
#include "AlphaBlend.h"

#include "Math/Color.h"
#include "New3D/MaterialData.h"
#include "System/Log.h"

#include <tinyxml.h>

#include <cstring>

namespace New3D
{

bool AlphaBlend::InitFrom(TiXmlNode* node)
{
    for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        const TiXmlNode* textNode = child->FirstChild();
        // An element without content has no child node, so its text reads as an empty string.
        const char* text = textNode ? textNode->Value() : "";
        if (std::strcmp(name, "Color") == 0)
        {
            Math::Color color(Color.x, Color.y, Color.z, Color.w);
            if (color.Parse(text))
                Color = Math::Vec4(color.r, color.g, color.b, color.a);
        }
        else if (std::strcmp(name, "BlendFactor") == 0)
        {
            BlendFactor.parse(text);
        }
        else if (std::strcmp(name, "TargetChannel") == 0)
        {
            if (std::strcmp(text, "DIFFUSECOLOR") == 0)
                TargetChannel = DiffuseColor;
            else if (std::strcmp(text, "EMISSIONCOLOR") == 0)
                TargetChannel = EmissionColor;
            else if (std::strcmp(text, "RESULT") == 0)
                TargetChannel = Result;
            else
            {
                Tprintf("ERROR> Bad value for field TargetChannel of an AlphaBlend effect: %s\n", text);
                // An unknown channel falls back to Result, for which ApplyTo changes nothing.
                TargetChannel = Result;
            }
        }
        else
        {
            Tprintf("WARNING> Unknown AlphaBlend parameter: \"%s\"\n", name);
        }
    }
    // Bad values and unknown elements do not make the load fail.
    return true;
}

void AlphaBlend::ApplyTo(MaterialShadingData& data)
{
    std::uint32_t* word = TargetChannel == DiffuseColor    ? &data.diffuseColor
                          : TargetChannel == EmissionColor ? &data.emissionColor
                                                           : nullptr;
    if (!word)
        return;
    const Math::Color current = Math::Color::FromARGB(*word);
    const float factor = BlendFactor.getValue();
    // Factor 0 keeps the current colour and 1 replaces it; at 0.25, red 1.0 over 0.2 gives 0.25 +
    // 0.15 = 0.4.
    const Math::Color blended =
        Math::Color(Color.x, Color.y, Color.z, Color.w) * factor + current * (1.0f - factor);
    *word = blended.ToARGB();
}

} // namespace New3D
