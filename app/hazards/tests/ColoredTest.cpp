// Coloured pieces: the colour index and tint, the tinted copies on the model's tagged sub-meshes, their
// release, and the trigger channel of the colour in the piece's mini-level.
#include "New3D/MaterialManager.h"
#include "New3D/MeshInstance.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Colored.h"
#include "Vorn/Game.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace ColoredTests
{

using Vorn::Colored;

// The first three tags receive tinted copies, one per colour index. The antenna's end receives
// none and is only hidden or shown.
const System::FourCC Body("COLO");
const System::FourCC SecondBody("COL2");
const System::FourCC Antenna("ANTC");
const System::FourCC AntennaEnd("ANTE");

// In the channel test, Piece stands in mini-level 0 and Other in mini-level 1.
constexpr System::EntityId Piece = 0x4A2A0001;
constexpr System::EntityId Other = 0x4A2A0002;

// Takes the expected tint from the game's own table, so the tests check which entry is chosen
// rather than fixed colour values. The index is not checked.
Math::Color FromTable(int index)
{
    const Math::Vec4& c = Vorn::GameColorTable[index];
    return Math::Color(c.x, c.y, c.z, c.w);
}

class ColoredTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "colored",
                                     {Body, SecondBody, Antenna, AntennaEnd});
        // This model has none of the four tags, which gives the case of a piece with nothing to
        // tint.
        HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "plain", {System::FourCC("ROCK")});
    }

    // The lambda holds references to this function's parameters, so it relies on being run before
    // Add returns. The id is fixed, so a test can place one such piece at a time.
    Colored& AddColored(const char* model, const char* color)
    {
        return m_Scene.Add<Colored>(Piece, Math::Vec2(0.0f, 0.0f),
                                    [&](Colored& piece)
                                    {
                                        piece.SetModel(System::TString(model));
                                        piece.SetColor(color);
                                    });
    }

    // Two cases must be kept apart: an override of 0 hides a sub-mesh, while a sub-mesh with no
    // override shows its own material. Tests ask HasMaterialOverride for the second.
    static System::EntityId Override(Colored& piece, System::FourCC tag)
    {
        return piece.GetModel().Get()->GetMaterialOverride(tag, ~0u);
    }

    HazardTest::HazardScene m_Scene;
};

TEST_F(ColoredTest, AFreshPieceHasNoColourAndTheNeutralTintOnlyOnceInitialised)
{
    // Made outside the scene, so the test has to destroy it itself.
    auto* piece = static_cast<Colored*>(Colored::Inst());
    EXPECT_EQ(piece->GetColorIndex(), 0) << "the default colour is applied by its setter";
    EXPECT_EQ(piece->GetColor(), "No color");
    Math::Color neutral;
    ASSERT_TRUE(neutral.Parse("#754977"));
    EXPECT_EQ(piece->GetNeutralColor(), neutral);
    // The setter for the colour has not used the neutral tint yet; a piece placed through the
    // scene, below, has it.
    EXPECT_NE(piece->GetAppliedColor(), neutral) << "Color is applied before NeutralColor arrives";
    piece->Destruct(true);

    Colored& placed = AddColored("colored", "No color");
    EXPECT_EQ(placed.GetAppliedColor(), neutral);
}

TEST_F(ColoredTest, BlueGivesItsIndexAndTintWithOrWithoutAModel)
{
    auto* bare = static_cast<Colored*>(Colored::Inst());
    // Without a model there are no sub-meshes to override, yet the index and the tint must still
    // be set.
    bare->SetColor("Blue");
    EXPECT_EQ(bare->GetColorIndex(), 3);
    EXPECT_EQ(bare->GetAppliedColor(), FromTable(3));
    bare->Destruct(true);

    Colored& piece = AddColored("colored", "Blue");
    EXPECT_EQ(piece.GetColorIndex(), 3);
    EXPECT_EQ(piece.GetAppliedColor(), FromTable(3));
    // Each list has six entries, index 0 for no colour and 1 to 5 for the colours, so Blue uses
    // entry 3 of each list.
    ASSERT_EQ(piece.GetBodyMaterials().size(), 6u);
    EXPECT_NE(piece.GetBodyMaterials()[3], 0u);
    EXPECT_EQ(Override(piece, Body), piece.GetBodyMaterials()[3]);
    EXPECT_EQ(Override(piece, SecondBody), piece.GetSecondBodyMaterials()[3]);
    EXPECT_EQ(Override(piece, Antenna), piece.GetAntennaMaterials()[3]);
}

TEST_F(ColoredTest, NoColourHidesTheAntennaAndAColourBringsItBack)
{
    Colored& piece = AddColored("colored", "Red");
    EXPECT_FALSE(piece.GetModel().Get()->HasMaterialOverride(AntennaEnd));
    // Red has index 1, so the antenna takes entry 1 of its own list.
    EXPECT_EQ(Override(piece, Antenna), piece.GetAntennaMaterials()[1]);

    piece.SetColor("No color");
    EXPECT_EQ(Override(piece, Body), piece.GetBodyMaterials()[0]);
    EXPECT_EQ(Override(piece, SecondBody), piece.GetSecondBodyMaterials()[0]);
    // The body falls back to entry 0 of its list, but the antenna does not: both of its parts are
    // hidden by an override of 0.
    EXPECT_EQ(Override(piece, Antenna), 0u);
    EXPECT_EQ(Override(piece, AntennaEnd), 0u);

    piece.SetColor("Red");
    // Coming back from no colour must remove the override from the antenna's end, not replace it,
    // since no tinted copy exists for that part.
    EXPECT_FALSE(piece.GetModel().Get()->HasMaterialOverride(AntennaEnd));
    EXPECT_EQ(Override(piece, Antenna), piece.GetAntennaMaterials()[1]);
    EXPECT_EQ(Override(piece, Body), piece.GetBodyMaterials()[1]);
}

TEST_F(ColoredTest, DestructionGivesBackEighteenCopiesOrNone)
{
    Colored& piece = AddColored("colored", "Green");
    // The ids are copied out because the piece and its lists are gone once the level is cleared.
    // Three lists of six give 18.
    std::vector<System::EntityId> copies;
    for (const Vorn::ColorMaterialList* list :
         {&piece.GetBodyMaterials(), &piece.GetSecondBodyMaterials(), &piece.GetAntennaMaterials()})
        copies.insert(copies.end(), list->begin(), list->end());
    ASSERT_EQ(copies.size(), 18u);
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    System::ResourceInfos infos;
    for (System::EntityId id : copies)
    {
        ASSERT_TRUE(materials.GetResourceInfos(id, &infos)) << id;
        // One reference means the piece is the sole holder of each copy, so its destruction must
        // be enough to free them.
        EXPECT_EQ(infos.RefCount, 1u) << id;
    }
    m_Scene.Rig().ClearLevel();
    for (System::EntityId id : copies)
        EXPECT_FALSE(materials.GetResourceInfos(id, &infos) && infos.RefCount > 0) << id;

    Colored& plain = m_Scene.Add<Colored>(Other, Math::Vec2(0.0f, 0.0f),
                                          [](Colored& p) { p.SetModel(System::TString("plain")); });
    EXPECT_TRUE(plain.GetBodyMaterials().empty());
    EXPECT_TRUE(plain.GetSecondBodyMaterials().empty());
    EXPECT_TRUE(plain.GetAntennaMaterials().empty());
}

TEST_F(ColoredTest, AnUnknownColourCountsAsNoColourWithAWarning)
{
    // The capture has to exist before the piece is made, because the warning is written while its
    // colour is being set.
    TestSupport::LogCapture log;
    Colored& piece = AddColored("colored", "Purple");
    EXPECT_EQ(piece.GetColorIndex(), 0);
    EXPECT_TRUE(
        log.Contains("WARNING> Unknown colour 'Purple' of a coloured piece of class \"Colored\": it gets "
                     "no colour\n"));
    EXPECT_EQ(Override(piece, Body), piece.GetBodyMaterials()[0]);
}

void AddChannelPieces(GameTest::LevelBuilder& builder)
{
    // The two pieces differ only in id and x, so any difference in what they read comes from the
    // mini-level they stand in.
    for (auto [id, x] : {std::pair<System::EntityId, float>{Piece, -40.0f}, {Other, 40.0f}})
    {
        auto* piece = static_cast<Colored*>(Colored::Inst());
        piece->SetColor("Red");
        piece->SetShapeType(Vorn::ST_Rect);
        piece->SetSize(Math::Vec2(1.0f, 1.0f));
        piece->SetGravityApplies(false);
        piece->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
        builder.AddPiece(piece, id, Math::Vec2(x, 10.0f));
    }
}

TEST_F(ColoredTest, TheChannelIsReadInThePiecesOwnMiniLevelOfAConcreteGame)
{
    auto* loose = static_cast<Colored*>(Colored::Inst());
    loose->SetColor("Red");
    EXPECT_EQ(loose->GetChannelValue(), 0.0f) << "no game";
    loose->Destruct(true);

    HazardTest::SetExtras(&AddChannelPieces);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Step();
    auto& inZone = *static_cast<Colored*>(Entities::EntitiesManager::Inst().QueryEntity(Piece));
    auto& elsewhere = *static_cast<Colored*>(Entities::EntitiesManager::Inst().QueryEntity(Other));
    ASSERT_EQ(inZone.GetMiniLevelId(), 0);
    ASSERT_EQ(elsewhere.GetMiniLevelId(), 1);
    const struct
    {
        // The threshold is strict: 0.25 itself is not above it and 0.2501 is. The 0 after 0.2501
        // shows that a step reads its own value, with nothing left over from the step before.
        float Value;
        bool Above;
    } rows[] = {{0.25f, false}, {0.2501f, true}, {0.0f, false}, {1.0f, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Value);
        // Channel 1 belongs to Red, whose colour index is 1.
        play.Game().AddPlayerValue(1, 0, row.Value);
        play.Step();
        // Exact equality is intended: the value must reach the piece unchanged.
        EXPECT_EQ(inZone.GetChannelValue(), row.Value);
        EXPECT_EQ(inZone.IsChannelAbove(0.25f), row.Above);
        EXPECT_EQ(elsewhere.GetChannelValue(), 0.0f) << "another mini-level reads nothing";
    }
    play.Stop();
}

} // namespace ColoredTests
