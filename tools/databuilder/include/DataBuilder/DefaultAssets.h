// The resources the engine stands in with when a named one is missing: the default and shadow
// textures, the fade overlay's texture, the default mesh and the default sound.
#pragma once

#include "DataBuilder/ImageFile.h"
#include "DataBuilder/MeshShapes.h"
#include "DataBuilder/SoundFile.h"

#include <vector>

namespace DataBuilder
{

// A checker of magenta and grey squares, which a missing texture shows as.
Image NoTextureImage();
// A round soft shadow: black, opaque at the middle, fading to clear at the rim.
Image ShadowImage();
// Opaque white: the fade overlay is tinted by its colour.
Image FadeImage();
// A unit box around the origin in the default texture.
std::vector<MeshPart> NoMeshParts();
// A short soft beep.
SoundClip DefaultSoundClip();

// Writes the five files below "~"; false when one could not be written.
bool WriteDefaultAssets();

} // namespace DataBuilder
