// The shared constant tables and the names of things that live in data.
#include "Vorn/InterfaceNames.h"
#include "Vorn/SharedConstants.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

// Checked by the compiler: it fails to build if the count stops being a constant expression.
static_assert(Vorn::SettleStepCount == 12, "a constant expression, from the initial step");

// Spells a tag with its lowest byte first. 0x59444F42 gives 0x42, 0x4F, 0x44, 0x59, which reads
// "BODY".
std::string Text(System::FourCC code)
{
    std::string text;
    // The mask keeps one byte after the shift, so the higher characters do not reach the cast.
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((code.GetValue() >> (8 * i)) & 0xFF);
    return text;
}

// Joins all tags into one text, so a tag that is missing, added or moved shows up in a single
// comparison.
TEST(SharedConstantsTest, TheMeshTagsInOrderWithTheirFirstCharacterInTheLowByte)
{
    std::string tags;
    for (System::FourCC tag : Vorn::MeshTags)
        tags += Text(tag) + " ";
    EXPECT_EQ(tags,
              "SMOK SPAW WAVO WAVI BUTT THRO EXPL EXPC TLEF TRIG TLEU TRIU SMOK SPAR ATTA ATTK ATTE IDLE "
              "PART ARRO FIEL KIL0 KIL1 TELE BODY DAMA SWAL COLO COL2 ANTC ANTE ");
    // SMOK stands in the table twice, at 0 and at 12. Dropping the second as a duplicate would
    // move every later tag down by one, BODY at 24 among them.
    EXPECT_EQ(Vorn::MeshTags[0], Vorn::MeshTags[12]);
    EXPECT_EQ(Vorn::MeshTags[0].GetValue() & 0xFF, static_cast<std::uint32_t>('S'));
    EXPECT_EQ(Vorn::MeshTags[24].GetValue(), 0x59444F42u) << "\"BODY\"";
}

TEST(SharedConstantsTest, BoxesGravityAndSettleSteps)
{
    // The default level box is almost flat in z, while the play box below reaches 50 further on
    // each side in x and y and spans the whole float range in z.
    EXPECT_EQ(Vorn::DefaultLevelBox.min, Math::Vec3(-300.0f, -200.0f, -0.0001f));
    EXPECT_EQ(Vorn::DefaultLevelBox.max, Math::Vec3(300.0f, 200.0f, 0.0001f));
    EXPECT_EQ(Vorn::PlayBox.min, Math::Vec3(-350.0f, -250.0f, -3.4028235e38f));
    EXPECT_EQ(Vorn::PlayBox.max.z, std::numeric_limits<float>::max());
    EXPECT_EQ(Vorn::PlayBox.max.x, 350.0f);
    EXPECT_EQ(Vorn::DefaultGravity, Math::Vec2(0.0f, -40.0f));
    EXPECT_EQ(Vorn::SettleStepCount, 12);
    EXPECT_EQ(Vorn::GizmoPlaneNormal, Math::Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(Vorn::SecondPropertyListArea.min, Math::Vec2(0.05f, 0.75f));
    EXPECT_EQ(Vorn::TalkSpeakerModelPosition, Math::Vec3(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(Vorn::TalkSpeakerViewPosition, Math::Vec3(0.0f, 0.0f, 5.0f));
}

TEST(SharedConstantsTest, ColoursAndTheSharedBlackAndGrey)
{
    EXPECT_EQ(Vorn::CursorDebugColors[0], Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vorn::CursorDebugColors[3], Math::Color(1.0f, 1.0f, 0.0f, 1.0f));
    // Compares addresses, not colours: the function must return a reference to one lasting object,
    // not a fresh copy.
    EXPECT_EQ(&Vorn::GetBlackColor(), &Vorn::GetBlackColor()) << "one shared colour";
    EXPECT_EQ(Vorn::GetBlackColor(), Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vorn::GetGreyColor(), Math::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(InterfaceNamesTest, PathsJoinByConcatenationAndNamesAreSpelledAsTheDataSpellsThem)
{
    // Each part brings its own leading slash, so joining adds no separator. A slash added at the
    // end of a part would double it.
    EXPECT_EQ(Vorn::LevelEditorPath + Vorn::PropPath + "/PropWindow", "/LevelEditor/Prop/PropWindow");
    EXPECT_EQ(Vorn::LevelEditorPath + Vorn::InventoryWindowCenterPiecePath,
              "/LevelEditor/Inventory/InventoryWindowCenterPiece");
    EXPECT_EQ(Vorn::GameUIPath, "/GameUI");
    EXPECT_EQ(Vorn::PropEditorComboBoxTemplate, "PropEditorComboBox");

    std::string gizmo;
    for (const Vorn::GizmoButtonName& button : Vorn::GizmoButtonNames)
        gizmo += button.Template + ":" + button.Widget + " ";
    // Compared letter for letter, "GizmoSlowRigth" included, so correcting a spelling in the table
    // fails here.
    EXPECT_EQ(gizmo, "DelButton:DELETE CopyButton:DUPLICATE ResetButton:RESET ResetRotButton:RESETROT "
                     "MoveLeftButton:GizmoSlowLeft MoveRightButton:GizmoSlowRigth MoveUpButton:GizmoSlowUp "
                     "MoveDownButton:GizmoSlowDown MoveLeftButtonFast:GizmoFastLeft "
                     "MoveRightButtonFast:GizmoFastRigth MoveUpButtonFast:GizmoFastUp "
                     "MoveDownButtonFast:GizmoFastDown FHButton:GizmoFH FVButton:GizmoFV RLButton:GizmoRL "
                     "RRButton:GizmoRR RLFButton:GizmoRLF RRFButton:GizmoRRF ");

    EXPECT_EQ(Vorn::MoveStateAttachedTrolley, "attached_trolley");
    EXPECT_EQ(Vorn::MoveStateFalling, "falling");
}

TEST(InterfaceNamesTest, TheHitTablesComeFromTheNamesWithTheirFlagsOff)
{
    // Takes a reference to an array of exactly four, so a hit table of another length does not
    // compile. A flag that is on adds a plus sign, as in "hit_low+ ", and so breaks the
    // comparison.
    const auto text = [](const Vorn::HitAnimation(&table)[4])
    {
        std::string names;
        for (const Vorn::HitAnimation& hit : table)
            names += hit.Name + (hit.Flag ? "+ " : " ");
        return names;
    };
    // Pins the spelling at one index, as the hit tables take their names from this list.
    EXPECT_EQ(Vorn::HitAnimationNames[7], "hit_stomack_back");
    EXPECT_EQ(text(Vorn::EnemyHeadHits), "hit_head_right hit_high hit_head_left hit_low ");
    EXPECT_EQ(text(Vorn::EnemyBodyHits), "hit_stomack_right hit_low hit_stomack_left hit_high ");
    EXPECT_EQ(text(Vorn::CreatureHits), "hit_head_right hit_head_back hit_head_left hit_head_front ");
}

} // namespace
