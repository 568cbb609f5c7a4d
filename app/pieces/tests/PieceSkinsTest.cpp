#include "New3D/LodContainer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Piece.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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

struct SkinCase
{
    Vorn::PieceSkin Skin;
    std::vector<const char*> MeshSkins;
    int Selected; // -1: cleared
};

const SkinCase SkinCases[] = {
    {Vorn::PS_Default, {"default", "volcano"}, -1},
    {Vorn::PS_Volcano, {"default", "volcano"}, 1},
    // The fallback finds neither "mountain" nor "ice", skips the value asked for, finds no "space", then
    // "default".
    {Vorn::PS_Volcano, {"default"}, 0},
    {Vorn::PS_Spikes, {"space", "default"}, 1},
    {Vorn::PS_Mountain, {"space", "ice"}, 1},
    {Vorn::PS_Candy, {"volcano", "space"}, 0},
    {Vorn::PS_Ice, {"Ice", "mountains"}, -1},
};

class PieceSkinTest : public testing::Test
{
protected:
    // A piece on a mesh of its own whose container has these skins, the last one selected.
    PieceTest::TestPiece* PieceWithSkins(const std::vector<const char*>& names)
    {
        const std::string set = "skinned" + std::to_string(m_Sets++);
        m_Rig.WriteLodSet(set, {EntityTest::RigidLevel(0.0f)});
        PieceTest::TestPiece* piece = m_Rig.NewPiece();
        piece->SetModel(System::TString(set));
        New3D::MeshInstance* model = piece->GetModel().Get();
        EXPECT_NE(nullptr, model);
        auto& skins = model->GetLodContainer()->GetMaterialSkins();
        skins.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            skins[i].SetName(names[i]);
        model->SetSkinIdx(static_cast<int>(names.size()) - 1);
        return piece;
    }
    static int Selected(PieceTest::TestPiece& piece) { return piece.GetModel().Get()->GetSkinIdx(); }

    PieceTest::PieceRig m_Rig;
    int m_Sets = 0;
};

TEST_F(PieceSkinTest, TheSkinOrItsFallbackIsSelectedOnTheMesh)
{
    for (const SkinCase& test : SkinCases)
    {
        SCOPED_TRACE(testing::Message() << "skin " << test.Skin << ", " << test.MeshSkins.size() << " skins");
        PieceTest::TestPiece* piece = PieceWithSkins(test.MeshSkins);
        piece->ApplySkin(test.Skin);
        EXPECT_EQ(test.Selected, Selected(*piece));
        piece->Destruct(true);
    }
}

TEST_F(PieceSkinTest, AMeshWithoutSkinsOrAPieceWithoutAModelIsLeftAlone)
{
    PieceTest::TestPiece* piece = PieceWithSkins({});
    piece->ApplySkin(Vorn::PS_Ice);
    EXPECT_EQ(-1, Selected(*piece));
    piece->Destruct(true);
    piece = m_Rig.NewPiece();
    piece->ApplySkin(Vorn::PS_Ice);
    piece->Destruct(true);
}

TEST_F(PieceSkinTest, SettingTheSkinShowsItOnlyWithAContext)
{
    PieceTest::TestPiece* piece = PieceWithSkins({"default", "ice", "space"});
    piece->SetSkin(Vorn::PS_Ice);
    EXPECT_EQ(2, Selected(*piece)) << "without a context nothing is applied";
    Vorn::LevelContext context;
    piece->SetContext(&context);
    piece->SetSkin(Vorn::PS_Ice);
    EXPECT_EQ(1, Selected(*piece));
    EXPECT_EQ(Vorn::PS_Ice, piece->GetSkin());
    piece->SetContext(nullptr);
    piece->Destruct(true);
}

} // namespace
