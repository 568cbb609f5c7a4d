#include "DataBuilder/DefaultAssets.h"

#include "DataBuilder/Synth.h"

#include <algorithm>
#include <cmath>

namespace DataBuilder
{

Image NoTextureImage()
{
    Image image(64, 64, Rgba{96, 96, 96, 255});
    for (unsigned y = 0; y < image.Height(); ++y)
    {
        for (unsigned x = 0; x < image.Width(); ++x)
        {
            if ((x / 8 + y / 8) % 2 == 0)
                image.Set(x, y, Rgba{255, 0, 255, 255});
        }
    }
    return image;
}

Image ShadowImage()
{
    Image image(64, 64, Rgba{0, 0, 0, 0});
    // Halfway between pixels 31 and 32, so no pixel sits at distance 0: the four central ones get
    // alpha 191, not 200.
    const float middle = (image.Width() - 1) * 0.5f;
    for (unsigned y = 0; y < image.Height(); ++y)
    {
        for (unsigned x = 0; x < image.Width(); ++x)
        {
            const float distance = std::hypot(float(x) - middle, float(y) - middle) / middle;
            // Corners lie about 1.41 radii out; without the clamp, squaring their negative opacity
            // would make them visible again.
            const float opacity = std::clamp(1.0f - distance, 0.0f, 1.0f);
            image.Set(x, y, Rgba{0, 0, 0, static_cast<std::uint8_t>(opacity * opacity * 200.0f)});
        }
    }
    return image;
}

Image FadeImage()
{
    return Image(8, 8, Rgba{255, 255, 255, 255});
}

std::vector<MeshPart> NoMeshParts()
{
    return {BoxPart("TEXTURES/notexture", Math::Vec3(-0.5f, -0.5f, -0.5f), Math::Vec3(0.5f, 0.5f, 0.5f))};
}

SoundClip DefaultSoundClip()
{
    Tone beep;
    beep.startHz = 880.0f;
    beep.endHz = 660.0f;
    beep.milliseconds = 90;
    beep.volume = 0.3f;
    return Synthesize(beep);
}

bool WriteDefaultAssets()
{
    // Each file is tried, so one failure names itself without hiding the others.
    bool written = WritePng("~/TEXTURES/notexture", NoTextureImage());
    // The write comes before && so that an earlier failure can't short-circuit it.
    written = WritePng("~/TEXTURES/shadowtexture", ShadowImage()) && written;
    written = WritePng("~/data/textures/fade", FadeImage()) && written;
    written = WriteRigidMesh("~/MESHES/nomesh", NoMeshParts()) && written;
    written = WriteWav("~/SOUNDS/default", DefaultSoundClip()) && written;
    return written;
}

} // namespace DataBuilder
