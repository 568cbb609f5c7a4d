// What the two font targets share: the font rig with the display open and the font manager, and the use
// the game makes of a font it loaded.
#pragma once

#include "support/FontRig.h"

#include <string>

namespace Fuzz
{

struct FontStage
{
    FontStage();

    // Loads the ".fnt" file of the game data as the font "fuzz"; when made, the font measures, wraps and
    // draws a text.
    void LoadAndUse(const std::string& file, bool outlined) const;

    FontSupport::FontRig rig;
};

} // namespace Fuzz
