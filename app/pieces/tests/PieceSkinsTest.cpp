#include "New3D/LodContainer.h"
#include "Vorn/Piece.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

using Vorn::Piece;

TEST(PieceSkinNamesTest, EachValueHasItsSkinName)
{
    const std::pair<Vorn::PieceSkin, const char*> names[] = {
        {Vorn::PS_Default, "default"}, {Vorn::PS_Mountain, "mountain"}, {Vorn::PS_Ice, "ice"},
        {Vorn::PS_Volcano, "volcano"}, {Vorn::PS_Space, "space"},       {Vorn::PS_Candy, "default"},
        {Vorn::PS_Spikes, "default"},  {Vorn::PS_Last, "default"},
    };
    for (const auto& [skin, name] : names)
        EXPECT_STREQ(name, Piece::GetSkinName(skin)) << skin;
}

TEST(PieceSkinNamesTest, WorldNamesCompareExactly)
{
    const std::pair<const char*, Vorn::PieceSkin> worlds[] = {
        {"mountains", Vorn::PS_Mountain}, {"mountain", Vorn::PS_Default}, {"ice", Vorn::PS_Ice},
        {"volcano", Vorn::PS_Volcano},    {"Volcano", Vorn::PS_Default},  {"space", Vorn::PS_Space},
        {"", Vorn::PS_Default},
    };
    for (const auto& [world, skin] : worlds)
        EXPECT_EQ(skin, Piece::GetSkinFromWorldName(world)) << world;
}

TEST(PieceSkinNamesTest, TheFirstSkinOfTheNameIsFound)
{
    System::TVector<New3D::LodContainer::MaterialSkin> skins;
    // A skin's copy is empty: the list is made in place.
    skins.reserve(3);
    for (const char* name : {"default", "ice", "ice"})
        skins.emplace_back().SetName(name);
    EXPECT_EQ(0, Piece::FindSkinIndex(skins, "default"));
    EXPECT_EQ(1, Piece::FindSkinIndex(skins, "ice"));
    EXPECT_EQ(-1, Piece::FindSkinIndex(skins, "Ice"));
}

} // namespace
