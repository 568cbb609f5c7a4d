// Collectibles in play: numbering and pick ids, collection by a creature to save (once), the picked-up
// look of a recorded coin, a new start, and the numbering's limit.
#include "Entities/EntitiesManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/Pickable.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/TestPage.h"

#include <gtest/gtest.h>

#include <string>

namespace PickableTests
{

using GameTest::HeadlessLevel::Male;
using Vorn::Pickable;

const char LevelFile[] = "Levels/Mountains/Coins.blv";
// The same path in lower case: pick ids are computed from this form, and the log shows it.
const char LevelName[] = "levels/mountains/coins.blv";

// All properties are set before AddPiece hands the coin to the level. The cue is needed for a test
// to count its plays.
Pickable& AddCoin(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& position, int value)
{
    auto* coin = static_cast<Pickable*>(Pickable::Inst());
    coin->SetShapeType(Vorn::ST_Rect);
    coin->SetSize(Math::Vec2(1.0f, 1.0f));
    coin->SetInView(true);
    coin->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
    coin->SetValue(value);
    HazardTest::GiveCues(*coin, {"collected"});
    builder.AddPiece(coin, id, position);
    return *coin;
}

template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

class PickableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        // The coins' pick ids depend on the level's name, so the page must have it before a level
        // is played.
        m_Scene.Rig().Page().LevelFileName = LevelFile;
        // The manager is a single instance that outlives a test, so the value collected by an
        // earlier one is cleared.
        Vorn::GameManager::Inst().SetPickableValue(0);
    }

    GameTest::TestPage& Page() { return m_Scene.Rig().Page(); }

    HazardTest::HazardScene m_Scene;
    // A new capture for each test, so the counts of log lines start from nothing.
    TestSupport::LogCapture m_Log;
};

// Three coins far from everything, numbered with a prize.
void AddNumberedCoins(GameTest::LevelBuilder& builder)
{
    // The ids are deliberately added out of order, so that numbering by order of adding would give
    // other positions.
    AddCoin(builder, 12, {-60.0f, 40.0f}, 1);
    AddCoin(builder, 7, {-58.0f, 40.0f}, 1);
    AddCoin(builder, 30, {-56.0f, 40.0f}, 1);
    AddCoin(builder, 20, {-54.0f, 40.0f}, 200);
}

TEST_F(PickableTest, CoinsAreNumberedInIdOrderAfterThePrizes)
{
    HazardTest::SetExtras(&AddNumberedCoins);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    // The coin worth 200 goes first although its id is not the lowest: 20 gets position 0. The
    // others follow by rising id: 7 gets 1, 12 gets 2 and 30 gets 3.
    const struct
    {
        System::EntityId Id;
        int Position;
        int Value;
    } rows[] = {{12, 2, 1}, {7, 1, 1}, {30, 3, 1}, {20, 0, 200}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Id);
        const Pickable& coin = Find<Pickable>(row.Id);
        EXPECT_EQ(coin.GetPosition(), row.Position);
        const System::EntityId pickId = Vorn::GameManager::GetCoinId(LevelName, row.Position);
        EXPECT_EQ(coin.GetPickId(), pickId);
        // The log writes the pick id as a signed number, hence the cast; a large id would
        // otherwise read differently here.
        EXPECT_TRUE(m_Log.Contains("Register Coin " + std::to_string(row.Id) + " in position " +
                                   std::to_string(row.Position) + ", value = " + std::to_string(row.Value) +
                                   ", pickId = " + std::to_string(static_cast<int>(pickId)) + ", " +
                                   LevelName + "\n"));
    }
    play.Stop();
}

constexpr System::EntityId Coin = 0x4A2B0001;

// A coin where the male stands.
void AddCoinOnTheMale(GameTest::LevelBuilder& builder)
{
    AddCoin(builder, Coin, {-45.0f, 3.0f}, 1);
}

// The coin lies on the male from the start, so a few steps are enough for the touch. Collection
// must show in every place that records it: the coin, the log, the total, the page and the sound.
TEST_F(PickableTest, ACreatureToSaveCollectsOnceAndPassesThrough)
{
    HazardTest::SetExtras(&AddCoinOnTheMale);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Steps(5);
    Pickable& coin = Find<Pickable>(Coin);
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_FALSE(coin.GetVisible());
    EXPECT_EQ(m_Log.Count("Pickable collected (1)\n"), 1);
    EXPECT_EQ(Vorn::GameManager::Inst().GetPickableValue(), 1);
    ASSERT_EQ(Page().Pickups.size(), 1u);
    EXPECT_EQ(Page().Pickups[0].PickId, coin.GetPickId());
    EXPECT_EQ(Page().Pickups[0].Large, 0);
    EXPECT_EQ(m_Scene.CountPlays(coin, "collected"), 1);

    // The male still stands on the coin for these steps, so contact goes on and would count again
    // if the collected state did not prevent it.
    play.Steps(20);
    EXPECT_EQ(m_Log.Count("Pickable collected (1)\n"), 1) << "a second touch changes nothing";
    EXPECT_EQ(Vorn::GameManager::Inst().GetPickableValue(), 1);
    EXPECT_EQ(Page().Pickups.size(), 1u);
    EXPECT_TRUE(coin.GetObjects()[0]->IsFixed()) << "the collected coin stays pinned";
    // The male's x is compared with the place where the coin was put, his own starting place.
    EXPECT_NEAR(Find<GameTest::LevelCreature>(Male).GetBodyOrigin().x, -45.0f, 0.5f)
        << "the coin never pushed the creature";
    play.Stop();
}

TEST_F(PickableTest, ABadGuyPassesWithoutCollecting)
{
    HazardTest::SetExtras(
        [](GameTest::LevelBuilder& builder)
        {
            AddCoin(builder, Coin, {-45.0f, 3.0f}, 1);
            // The extras run when the male is already in the level but before play starts, so he
            // is a bad guy from the first step.
            Find<GameTest::LevelCreature>(Male).Group = Vorn::CG_BadGuy;
        });
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Steps(10);
    EXPECT_FALSE(Find<Pickable>(Coin).IsCollected());
    // The text is matched without the value, so a collection of any amount would be noticed.
    EXPECT_FALSE(m_Log.Contains("Pickable collected"));
    EXPECT_TRUE(Page().Pickups.empty());
    play.Stop();
}

// The same play is stopped and started again. The coin is looked up after each change instead of
// keeping a reference across the restart, and the log gathers both runs, which makes the count 2.
TEST_F(PickableTest, ARetriedLevelMakesTheCoinCollectableAgain)
{
    HazardTest::SetExtras(&AddCoinOnTheMale);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Steps(3);
    ASSERT_TRUE(Find<Pickable>(Coin).IsCollected());
    play.Stop();
    play.Play();
    EXPECT_FALSE(Find<Pickable>(Coin).IsCollected());
    play.Steps(3);
    EXPECT_TRUE(Find<Pickable>(Coin).IsCollected());
    EXPECT_EQ(m_Log.Count("Pickable collected (1)\n"), 2);
    play.Stop();
}

// The male's coin with a model whose "LAMB" sub-mesh takes a copy of its own material once picked up.
void AddModelledCoinOnTheMale(GameTest::LevelBuilder& builder)
{
    auto* coin = static_cast<Pickable*>(Pickable::Inst());
    coin->SetModel(System::TString("coin"));
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    // The model must be set first, as the material to copy is read from its first sub-mesh.
    const System::EntityId source =
        coin->GetModel().Get()->GetLodContainer()->GetLod(0)->GetSubMesh(0)->GetMaterial();
    Pickable::MaterialHandle picked;
    picked.SetManager(&materials);
    // The copy has an id of its own, so the test can tell the override from the material the model
    // came with.
    picked.SetId(materials.CloneInstance(source));
    coin->SetPickedupMaterial(picked);
    coin->SetShapeType(Vorn::ST_Rect);
    coin->SetSize(Math::Vec2(1.0f, 1.0f));
    coin->SetInView(true);
    coin->SetCollisionMask(GameTest::LevelBuilder::BodyMask(Coin));
    builder.AddPiece(coin, Coin, {-45.0f, 3.0f});
}

TEST_F(PickableTest, ARecordedCoinShowsThePickedUpMaterialAndCanStillBeCollected)
{
    // The model has to be written before the level is built, because the extras load it by name.
    HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "coin", {System::FourCC("LAMB")});
    // The level's only coin takes position 0, so its pick id is known before it exists.
    const System::EntityId pickId = Vorn::GameManager::GetCoinId(LevelName, 0);
    // The pickup is recorded before play, as if from an earlier visit, so the coin finds it when
    // the level starts.
    Vorn::GameManager::Inst().CoinPickedUp(pickId, 0, 0, true);
    HazardTest::SetExtras(&AddModelledCoinOnTheMale);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    Pickable& coin = Find<Pickable>(Coin);
    ASSERT_EQ(coin.GetPickId(), pickId);
    EXPECT_TRUE(coin.IsPickedUpLookApplied());
    // Without this check, two ids of 0 would pass the comparison below.
    ASSERT_NE(coin.GetPickedupMaterial().GetId(), 0u);
    EXPECT_EQ(coin.GetModel().Get()->GetMaterialOverride(System::FourCC("LAMB"), 0),
              coin.GetPickedupMaterial().GetId());
    play.Steps(3);
    // The record changes only the look: the coin starts uncollected and the male can take it.
    EXPECT_TRUE(coin.IsCollected());
    play.Stop();
}

constexpr System::EntityId FirstOfMany = 0x4A2C0000;

// The ids rise with k and no coin is a prize, so coin k gets position k. They stand 20 to a row: k
// = 64 is column 4 of row 3, at (-58, 46).
void AddSixtyFiveCoins(GameTest::LevelBuilder& builder)
{
    for (int k = 0; k < 65; ++k)
        AddCoin(builder, FirstOfMany + static_cast<System::EntityId>(k),
                {-60.0f + 0.5f * static_cast<float>(k % 20), 40.0f + 2.0f * static_cast<float>(k / 20)}, 1);
}

// Pick ids cover positions 0 to 63. The coin after them is still numbered 64 but gets pick id 0,
// with one warning for it.
TEST_F(PickableTest, FromPositionSixtyFourACoinHasNoPickId)
{
    HazardTest::SetExtras(&AddSixtyFiveCoins);
    GameTest::LevelPlay play(m_Scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    EXPECT_EQ(Find<Pickable>(FirstOfMany + 63).GetPickId(), Vorn::GameManager::GetCoinId(LevelName, 63));
    EXPECT_NE(Find<Pickable>(FirstOfMany + 63).GetPickId(), 0u);
    EXPECT_EQ(Find<Pickable>(FirstOfMany + 64).GetPosition(), 64);
    EXPECT_EQ(Find<Pickable>(FirstOfMany + 64).GetPickId(), 0u);
    EXPECT_EQ(m_Log.Count("WARNING> More than 64 collectibles of one numbering in level '" +
                          std::string(LevelName) + "': collectible " +
                          std::to_string(static_cast<int>(FirstOfMany + 64)) + " has no pick id\n"),
              1);
    play.Stop();
}

} // namespace PickableTests
