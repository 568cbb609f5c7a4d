// The editor's inventory pictures: each placeable piece's mesh drawn from the front (the player's view,
// +x to the right, +y up) with its own textures, lit from the viewer, on a clear ground. Every piece has
// four: its button's normal, hover, pushed and disabled looks. Each is a texture and an interface material
// over it (unlit, blended by its alpha, drawn from both sides, as the widgets draw), which the piece's
// template names as its "Image", "HoverImage", "PushedImage" and "DisabledImage".
#pragma once

#include "DataBuilder/GameTextures.h"
#include "DataBuilder/MeshShapes.h"

#include <vector>

namespace DataBuilder
{

enum class IconLook
{
    Normal,
    Hover,
    Pushed,
    Disabled,
};

// The texture "data/textures/icons/<piece>" with "", "_hover", "_pushed" or "_disabled" after it.
System::TString PieceIconName(const char* piece, IconLook look);
// The material over it, the name the templates give: "data/ui/icons/<piece>" and the same ending.
System::TString PieceIconMaterialName(const char* piece, IconLook look);
// The text of that material's ".mat" file.
System::TString PieceIconMaterial(const char* piece, IconLook look);

// The parts drawn into an icon of `width` by `height`, fitted and centred; the textures are looked up
// by the parts' material names (a part without its texture is drawn grey).
Image DrawPieceIcon(const std::vector<MeshPart>& parts, const std::vector<NamedImage>& textures,
                    IconLook look, unsigned width, unsigned height);

// The pieces that get icons, by the names their templates give them: "crate", "plank", "wheel",
// "block", "checkpoint", "goal", "exitgate", "pinball_<colour>", "creature", "creature_female", and the
// script pieces' "script_delay", "script_toggle", "script_inverter", "script_group".
struct PieceIconSource
{
    System::TString piece;
    std::vector<MeshPart> parts;
};
std::vector<PieceIconSource> PieceIconSources();

// Writes the four icons of every piece and their materials below "~"; false when one could not be written.
bool WritePieceIcons();

} // namespace DataBuilder
