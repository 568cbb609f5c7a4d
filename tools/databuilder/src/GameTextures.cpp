/*
 * Paints the game's textures texel by texel and saves them as PNG files. Each picture is a
 * function from texel coordinates to a colour, which Draw runs over the whole image. The variation
 * comes from TextureHash, which depends on nothing but its arguments, so repeated runs give the
 * same pictures. GameTextures pairs the images with their names, and WriteGameTextures saves the
 * list.
 */
#include "DataBuilder/GameTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace DataBuilder
{

namespace
{

// A repeatable value in [0, 1) for a texel and a seed.
float TextureHash(unsigned x, unsigned y, unsigned seed)
{
    // Unsigned arithmetic wraps on overflow, which the mixing relies on; signed operands would
    // make the overflow undefined.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, as many as a float holds exactly, so the largest result is 16777215 /
    // 16777216 and never rounds up to 1.
    return float((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

// Scales the colour and leaves alpha alone. The clamp comes before the cast because a float
// outside the byte's range has no defined conversion: 240 at factor 1.2 is 288 and becomes 255.
Rgba Shade(Rgba colour, float factor)
{
    const auto channel = [factor](std::uint8_t c)
    { return static_cast<std::uint8_t>(std::clamp(float(c) * factor, 0.0f, 255.0f)); };
    return Rgba{channel(colour.r), channel(colour.g), channel(colour.b), colour.a};
}

// Mixes all four channels, alpha included. t is clamped, so callers may pass a gradient that runs
// past its ends; halfway from 10 to 40 gives 25.
Rgba Blend(Rgba a, Rgba b, float t)
{
    const auto channel = [t](std::uint8_t x, std::uint8_t y)
    { return static_cast<std::uint8_t>(float(x) + (float(y) - float(x)) * std::clamp(t, 0.0f, 1.0f)); };
    return Rgba{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Calls texel once for each position, row by row from y = 0, the top of the picture.
Image Draw(unsigned width, unsigned height, const std::function<Rgba(unsigned x, unsigned y)>& texel)
{
    Image image(width, height, Rgba{});
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
            image.Set(x, y, texel(x, y));
    }
    return image;
}

// Grass over soil: the top quarter green with ragged blades, the rest earth.
Image GrassImage()
{
    return Draw(
        64, 64,
        [](unsigned x, unsigned y)
        {
            // The hash sees only x, so each column has a single blade tip: 14 plus 0 to 5 gives 14
            // to 19 green rows.
            const unsigned edge = 14 + unsigned(TextureHash(x, 0, 7) * 6.0f);
            // Brightness from 0.8 up to 1.2, drawn anew for each texel.
            const float grain = 0.8f + 0.4f * TextureHash(x, y, 1);
            return y < edge ? Shade(Rgba{70, 170, 50, 255}, grain) : Shade(Rgba{120, 80, 45, 255}, grain);
        });
}

Image SoilImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    // Integer division gives 4 by 4 texels the same hash, so about one such block
                    // in ten turns into a darker stone.
                    const float stone = TextureHash(x / 4, y / 4, 3) > 0.9f ? 0.7f : 1.0f;
                    return Shade(Rgba{120, 80, 45, 255}, stone * (0.8f + 0.4f * TextureHash(x, y, 2)));
                });
}

Image IceImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    // x + y is constant along a diagonal, so this gives slanted streaks two texels
                    // wide, one every 23.
                    const float streak = (x + y) % 23 < 2 ? 1.15f : 1.0f;
                    return Shade(Rgba{170, 215, 240, 255}, streak * (0.9f + 0.15f * TextureHash(x, y, 4)));
                });
}

// Planks with grain across the width and dark seams.
Image WoodImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    // Seams on rows 0, 16, 32 and 48 divide the picture into four planks, and the
                    // first and last columns close their ends.
                    if (y % 16 == 0 || x == 0 || x == 63)
                        return Rgba{80, 45, 20, 255};
                    // The sine swings the brightness between 0.7 and 1. y / 16 is the plank's
                    // number and shifts the wave from plank to plank, while the hash shifts it
                    // again for each stretch of 8 texels to break its regularity.
                    const float grain = 0.85f + 0.15f * std::sin(float(x) * 0.4f + float(y / 16) * 2.0f +
                                                                 4.0f * TextureHash(x / 8, y / 16, 5));
                    return Shade(Rgba{190, 130, 70, 255}, grain);
                });
}

// Brushed grey with a rivet in each corner.
Image MetalImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    // True for 4 to 7 and, since 60 % 56 is 4, for 60 to 63. Asking it of both x
                    // and y leaves four squares of 4 by 4 texels.
                    const auto near = [](unsigned v) { return v % 56 >= 4 && v % 56 <= 7; };
                    if (near(x) && near(y))
                        return Rgba{60, 60, 70, 255};
                    // y / 8 holds the hash for eight rows, which draws the grain into short
                    // upright strokes.
                    return Shade(Rgba{150, 155, 165, 255}, 0.9f + 0.2f * TextureHash(x, y / 8, 6));
                });
}

// Twisted hemp: light strands leaning across the rope, dark between them.
Image RopeImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    // The period of 16 divides 64, so the dark lines carry on unbroken where the
                    // picture repeats.
                    if ((x + y) % 16 < 2)
                        return Rgba{95, 70, 35, 255};
                    return Shade(Rgba{200, 165, 105, 255}, 0.85f + 0.15f * TextureHash(x / 4, y, 7));
                });
}

// Courses of grey blocks with offset joints.
Image StoneImage()
{
    return Draw(64, 64,
                [](unsigned x, unsigned y)
                {
                    const unsigned row = y / 16;
                    // Odd rows are shifted by half a block of 32. In row 1, x from 0 to 15 falls
                    // in column 0, 16 to 47 in column 1 and the rest in column 2, with joints at x
                    // = 16 and 48.
                    const unsigned column = (x + (row % 2) * 16) / 32;
                    if (y % 16 == 0 || (x + (row % 2) * 16) % 32 == 0)
                        return Rgba{70, 70, 75, 255};
                    // One brightness for the whole block, from 0.85 to 1.15; the finer grain below
                    // is multiplied onto it.
                    const float block = 0.85f + 0.3f * TextureHash(column, row, 8);
                    return Shade(Rgba{140, 140, 135, 255}, block * (0.9f + 0.2f * TextureHash(x, y, 9)));
                });
}

// A creature's skin: its colour with a pale belly band across the middle.
Image CreatureImage(Rgba skin, Rgba belly)
{
    // The belly takes rows 12 to 19 of 32. Both colours get the same faint mottling.
    return Draw(32, 32,
                [skin, belly](unsigned x, unsigned y)
                { return Shade(y >= 12 && y < 20 ? belly : skin, 0.92f + 0.12f * TextureHash(x, y, 10)); });
}

// A glossy ball: the colour with a white highlight near the top.
Image PinballImage(Rgba colour)
{
    return Draw(
        32, 32,
        [colour](unsigned x, unsigned y)
        {
            const float highlight = std::hypot(float(x) - 10.0f, float(y) - 8.0f);
            // Outside the highlight the ball darkens downwards, from 1.1 in the top row to about
            // 0.62 in the bottom one.
            return highlight < 4.0f ? Rgba{255, 255, 255, 255} : Shade(colour, 1.1f - float(y) / 64.0f);
        });
}

// A translucent fill with an opaque rim, in the colour given.
Image FrameImage(Rgba colour)
{
    return Draw(32, 32,
                [colour](unsigned x, unsigned y)
                {
                    const bool rim = x < 2 || y < 2 || x > 29 || y > 29;
                    Rgba texel = colour;
                    // Replaces the alpha of the given colour, so only its red, green and blue
                    // count.
                    texel.a = rim ? 255 : 70;
                    return texel;
                });
}

// Seas and islands, the islands from a smoothed hash.
Image PlanetImage()
{
    return Draw(128, 64,
                [](unsigned x, unsigned y)
                {
                    float land = 0.0f;
                    // Adds coarse and fine patches, each worth up to a half, so land stays below
                    // 1. The patch size also serves as the seed, which keeps the two layers
                    // unrelated.
                    for (unsigned scale : {8u, 16u})
                        land += TextureHash((x / scale) % (128 / scale), y / scale, scale) * 0.5f;
                    // Five rows at the top and five at the bottom become polar caps, whatever land
                    // says.
                    if (y < 5 || y > 58)
                        return Rgba{240, 245, 250, 255};
                    return land > 0.55f ? Shade(Rgba{80, 160, 60, 255}, 0.8f + land * 0.4f)
                                        : Shade(Rgba{40, 90, 190, 255}, 0.85f + 0.2f * TextureHash(x, y, 11));
                });
}

// A bright dash along the ribbon's length, fading at its edges.
Image PathImage()
{
    return Draw(16, 64,
                [](unsigned x, unsigned y)
                {
                    // Measured from 7.5, the middle between columns 7 and 8, so both sides match:
                    // 0.0625 at the outer columns and 0.9375 at the inner two.
                    const float edge = 1.0f - std::fabs(float(x) - 7.5f) / 8.0f;
                    const std::uint8_t alpha =
                        (y / 8) % 2 == 0 ? static_cast<std::uint8_t>(255.0f * edge) : 0;
                    return Rgba{255, 250, 210, alpha};
                });
}

// Dashes across a band that fades to its edges, in the colour the piece tints: the hazards' editor rings
// and arrows.
Image DashedBandImage(unsigned dash)
{
    return Draw(
        16, 64,
        [dash](unsigned x, unsigned y)
        {
            const float edge = 1.0f - std::fabs(float(x) - 7.5f) / 8.0f;
            // dash is the length in rows and must not be 0. With 4 there are eight bright dashes
            // over the 64 rows, with 16 there are two; the rows between keep 35 percent of the
            // alpha.
            const bool on = (y / dash) % 2 == 0;
            return Rgba{255, 255, 255, static_cast<std::uint8_t>(255.0f * edge * (on ? 1.0f : 0.35f))};
        });
}

// A night-blue field with a ringed golden planet.
Image SplashImage()
{
    return Draw(
        512, 256,
        [](unsigned x, unsigned y)
        {
            const float dx = float(x) - 256.0f;
            const float dy = float(y) - 128.0f;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Weighting dy by 4 before taking the length flattens the circle to an ellipse, 150
            // texels from centre to side but only 37.5 from centre to top.
            const float ring = std::fabs(std::sqrt(dx * dx + dy * dy * 16.0f) - 150.0f);
            Rgba sky = Blend(Rgba{10, 20, 60, 255}, Rgba{40, 30, 90, 255}, float(y) / 256.0f);
            // About 3 texels in 1000 become stars. The planet and the ring are tested later and so
            // cover them.
            if (TextureHash(x, y, 12) > 0.997f)
                sky = Rgba{255, 255, 230, 255};
            // Tested before the ring, so the disc hides the part of the ring that crosses it. The
            // gradient runs from top left to bottom right and passes 0 and 1 near the rim, where
            // Blend clamps it.
            if (distance < 80.0f)
                return Blend(Rgba{255, 210, 80, 255}, Rgba{200, 110, 30, 255}, (dx + dy) / 160.0f + 0.5f);
            // The limit on dy drops the topmost arc of the ring.
            if (ring < 6.0f && dy > -30.0f)
                return Rgba{250, 240, 200, 255};
            return sky;
        });
}

} // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The names are also parts of file names, through PinballTextureName.
const std::vector<PinballColour>& PinballColours()
{
    static const std::vector<PinballColour> colours = {
        {"blue", Rgba{40, 90, 230, 255}},
        {"green", Rgba{40, 190, 70, 255}},
        {"red", Rgba{220, 40, 40, 255}},
        {"yellow", Rgba{240, 210, 30, 255}},
    };
    return colours;
}

System::TString PinballTextureName(const char* colour)
{
    // The first operand must be a TString, as two plain character pointers cannot be added. "red"
    // gives "data/textures/pinball_red".
    return System::TString("data/textures/pinball_") + colour;
}

std::vector<NamedImage> GameTextures()
{
    std::vector<NamedImage> textures;
    textures.push_back({TextureName::Grass, GrassImage()});
    textures.push_back({TextureName::Soil, SoilImage()});
    textures.push_back({TextureName::Ice, IceImage()});
    textures.push_back({TextureName::Wood, WoodImage()});
    textures.push_back({TextureName::Metal, MetalImage()});
    textures.push_back({TextureName::Stone, StoneImage()});
    textures.push_back({TextureName::Rope, RopeImage()});
    textures.push_back(
        {TextureName::Creature, CreatureImage(Rgba{240, 120, 30, 255}, Rgba{250, 220, 160, 255})});
    textures.push_back(
        {TextureName::CreatureSpeakerSkin, CreatureImage(Rgba{60, 170, 230, 255}, Rgba{220, 240, 250, 255})});
    textures.push_back(
        {TextureName::CreatureFemale, CreatureImage(Rgba{200, 80, 190, 255}, Rgba{250, 200, 230, 255})});
    for (const PinballColour& colour : PinballColours())
        textures.push_back({PinballTextureName(colour.name), PinballImage(colour.rgba)});
    textures.push_back({TextureName::Selection, FrameImage(Rgba{255, 220, 40, 255})});
    textures.push_back({TextureName::Drag, FrameImage(Rgba{60, 220, 90, 255})});
    textures.push_back({TextureName::Invalid, FrameImage(Rgba{230, 40, 40, 255})});
    textures.push_back({TextureName::Planet, PlanetImage()});
    textures.push_back({TextureName::Finished, FrameImage(Rgba{255, 180, 30, 255})});
    textures.push_back({TextureName::PlanetPath, PathImage()});
    textures.push_back({TextureName::BlastRing, DashedBandImage(4)});
    textures.push_back({TextureName::WindArrow, DashedBandImage(16)});
    textures.push_back({TextureName::Splash, SplashImage()});
    return textures;
}

bool WriteGameTextures()
{
    bool written = true;
    // The names carry no extension; WritePng adds it.
    for (const NamedImage& texture : GameTextures())
        written = WritePng("~/" + texture.name, texture.image) && written;
    return written;
}

} // namespace DataBuilder
