// The inventory pictures: each piece drawn whole inside its picture, in its own colours, and the four
// looks of a button told apart.
#include "DataBuilder/PieceIcons.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct Coverage
{
    unsigned Opaque = 0;
    float Brightness = 0.0f; // mean of the opaque texels' channels, 0 to 255
    unsigned MinX = ~0u, MaxX = 0, MinY = ~0u, MaxY = 0;
    bool Grey = true; // every opaque texel's channels equal
    std::uint8_t MaxAlpha = 0;
};

// The texels the piece covers: those at least half opaque.
Coverage Measure(const DataBuilder::Image& image)
{
    Coverage coverage;
    double sum = 0.0;
    for (unsigned y = 0; y < image.Height(); ++y)
        for (unsigned x = 0; x < image.Width(); ++x)
        {
            const std::uint8_t* texel = &image.Bytes()[(std::size_t(y) * image.Width() + x) * 4];
            coverage.MaxAlpha = std::max(coverage.MaxAlpha, texel[3]);
            if (texel[3] < 128)
                continue;
            coverage.Grey = coverage.Grey && texel[0] == texel[1] && texel[1] == texel[2];
            ++coverage.Opaque;
            sum += (texel[0] + texel[1] + texel[2]) / 3.0;
            coverage.MinX = std::min(coverage.MinX, x);
            coverage.MaxX = std::max(coverage.MaxX, x);
            coverage.MinY = std::min(coverage.MinY, y);
            coverage.MaxY = std::max(coverage.MaxY, y);
        }
    coverage.Brightness = coverage.Opaque ? float(sum / coverage.Opaque) : 0.0f;
    return coverage;
}

TEST(PieceIconsTest, EveryPieceIsDrawnWholeAndLitAndItsFourLooksDiffer)
{
    using DataBuilder::IconLook;
    const std::vector<DataBuilder::NamedImage> textures = DataBuilder::GameTextures();
    const std::vector<DataBuilder::PieceIconSource> sources = DataBuilder::PieceIconSources();
    ASSERT_GE(sources.size(), 15u);
    for (const DataBuilder::PieceIconSource& source : sources)
    {
        SCOPED_TRACE(source.piece);
        const Coverage normal =
            Measure(DataBuilder::DrawPieceIcon(source.parts, textures, IconLook::Normal, 128, 64));
        // Fitted into the picture with its margin, and filling it along one side at least.
        ASSERT_GT(normal.Opaque, 100u);
        EXPECT_GE(normal.MinX, 3u);
        EXPECT_LE(normal.MaxX, 124u);
        EXPECT_GE(normal.MinY, 3u);
        EXPECT_LE(normal.MaxY, 60u);
        EXPECT_TRUE(normal.MaxX - normal.MinX >= 110u || normal.MaxY - normal.MinY >= 50u);
        // Never near black: the piece's own texture, lit.
        EXPECT_GT(normal.Brightness, 50.0f);
        const Coverage hover =
            Measure(DataBuilder::DrawPieceIcon(source.parts, textures, IconLook::Hover, 128, 64));
        const Coverage pushed =
            Measure(DataBuilder::DrawPieceIcon(source.parts, textures, IconLook::Pushed, 128, 64));
        const Coverage disabled =
            Measure(DataBuilder::DrawPieceIcon(source.parts, textures, IconLook::Disabled, 128, 64));
        EXPECT_GT(hover.Brightness, normal.Brightness);
        EXPECT_LT(pushed.Brightness, normal.Brightness);
        EXPECT_EQ(pushed.MinX, normal.MinX + 1) << "a pressed picture sits a pixel to the right";
        // The disabled look is grey, darker and faded.
        EXPECT_TRUE(disabled.Grey);
        EXPECT_LT(disabled.Brightness, normal.Brightness);
        EXPECT_LT(disabled.MaxAlpha, 255);
        EXPECT_EQ(normal.MaxAlpha, 255);
    }
    EXPECT_EQ(DataBuilder::PieceIconName("crate", IconLook::Hover), "data/textures/icons/crate_hover");
    // The widgets draw the picture through an unlit, blended material seen from both sides.
    EXPECT_EQ(DataBuilder::PieceIconMaterialName("crate", IconLook::Hover), "data/ui/icons/crate_hover");
    const System::TString material = DataBuilder::PieceIconMaterial("crate", IconLook::Hover);
    for (const char* part : {"<MAP>data/textures/icons/crate_hover</MAP>", "<LIGHTDISABLE>1</LIGHTDISABLE>",
                             "<CULLTYPE>none</CULLTYPE>", "<ALPHABLENDENABLE>1</ALPHABLENDENABLE>"})
        EXPECT_NE(material.find(part), std::string::npos) << part;
}

} // namespace
