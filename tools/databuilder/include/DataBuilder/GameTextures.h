// The game's own textures, drawn from simple patterns: ground, the pieces' surfaces, the creature's
// skin, the editor's three selection colours, the planet with its finished-level marker and path ribbon,
// and the splash image.
#pragma once

#include "DataBuilder/ImageFile.h"

#include <vector>

namespace DataBuilder
{

// Texture names (without extension) that the meshes and the hand-written data use.
namespace TextureName
{
constexpr const char* Grass = "data/textures/ground_grass";
constexpr const char* Soil = "data/textures/ground_soil";
constexpr const char* Ice = "data/textures/ground_ice";
constexpr const char* Wood = "data/textures/wood";
constexpr const char* Metal = "data/textures/metal";
constexpr const char* Stone = "data/textures/stone";
constexpr const char* Rope = "data/textures/rope";
constexpr const char* Creature = "data/textures/creature";
constexpr const char* CreatureFemale = "data/textures/creature_female";
// The creature's skin "SATalkGlobal": the global speaker's look.
constexpr const char* CreatureSpeakerSkin = "data/textures/creature#SATalkGlobal";
constexpr const char* Selection = "data/textures/ui_selection";
constexpr const char* Drag = "data/textures/ui_drag";
constexpr const char* Invalid = "data/textures/ui_invalid";
constexpr const char* Planet = "data/textures/planet";
constexpr const char* Finished = "data/textures/marker_finished";
constexpr const char* PlanetPath = "data/textures/planet_path";
// The bomb's blast ring and the fan's wind arrow, drawn in the editor.
constexpr const char* BlastRing = "data/textures/blast_ring";
constexpr const char* WindArrow = "data/textures/wind_arrow";
constexpr const char* Splash = "database/editor_logo";
} // namespace TextureName

struct NamedImage
{
    System::TString name;
    Image image;
};

// The pinballs' four colours, by the names their templates and meshes carry.
struct PinballColour
{
    const char* name; // "blue", "green", "red", "yellow"
    Rgba rgba;
};
const std::vector<PinballColour>& PinballColours();
// "data/textures/pinball_<colour>".
System::TString PinballTextureName(const char* colour);

std::vector<NamedImage> GameTextures();
// Writes every game texture as PNG below "~"; false when one could not be written.
bool WriteGameTextures();

} // namespace DataBuilder
