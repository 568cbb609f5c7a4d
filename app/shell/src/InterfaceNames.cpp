/*
 * Defines the constant names through which the interface and animation code refer to widgets,
 * templates, move states and hit animations. The strings are plain data held in one place, so a
 * changed widget path or animation name is edited here. The hit tables at the end are built from
 * the animation name array through a small index helper, which ties them to the order of that
 * array.
 */
#include "Vorn/InterfaceNames.h"

namespace Vorn
{

const System::TString LevelEditorPath("/LevelEditor");
const System::TString GameUIPath("/GameUI");
const System::TString PropPath("/Prop");
const System::TString InventoryPath("/Inventory");
// This path and the four after it spell out the "/Inventory" prefix themselves, so a change to
// InventoryPath has to be repeated in each.
const System::TString InventoryWindowIcePath("/Inventory/InventoryWindowIce");
const System::TString InventoryWindowVolcanoPath("/Inventory/InventoryWindowVolcano");
const System::TString InventoryWindowSpacePath("/Inventory/InventoryWindowSpace");
const System::TString InventoryWindowMountainPath("/Inventory/InventoryWindowMountain");
const System::TString InventoryWindowCenterPiecePath("/Inventory/InventoryWindowCenterPiece");

const System::TString InventoryItemTemplate("InventoryItem");
const System::TString InventoryItem2Template("InventoryItem2");
const System::TString InventoryItem3Template("InventoryItem3");
const System::TString PropEditorSliderTemplate("PropEditorSlider");
const System::TString PropEditorCheckBoxTemplate("PropEditorCheckBox");
const System::TString PropEditorEditBoxTemplate("PropEditorEditBox");
const System::TString PropEditorComboBoxTemplate("PropEditorComboBox");
const System::TString PropEditorButtonColorTemplate("PropEditorButtonColor");

// The data spells the right-hand nudges "Rigth".
const GizmoButtonName GizmoButtonNames[GizmoButtonCount] = {
    {"DelButton", "DELETE"},
    {"CopyButton", "DUPLICATE"},
    {"ResetButton", "RESET"},
    {"ResetRotButton", "RESETROT"},
    {"MoveLeftButton", "GizmoSlowLeft"},
    {"MoveRightButton", "GizmoSlowRigth"},
    {"MoveUpButton", "GizmoSlowUp"},
    {"MoveDownButton", "GizmoSlowDown"},
    {"MoveLeftButtonFast", "GizmoFastLeft"},
    {"MoveRightButtonFast", "GizmoFastRigth"},
    {"MoveUpButtonFast", "GizmoFastUp"},
    {"MoveDownButtonFast", "GizmoFastDown"},
    {"FHButton", "GizmoFH"},
    {"FVButton", "GizmoFV"},
    {"RLButton", "GizmoRL"},
    {"RRButton", "GizmoRR"},
    {"RLFButton", "GizmoRLF"},
    {"RRFButton", "GizmoRRF"},
};

const System::TString MoveStateIdle("idle");
const System::TString MoveStateNormal("normal");
const System::TString MoveStateFalling("falling");
const System::TString MoveStateFlying("flying");
const System::TString MoveStateParented("parented");
const System::TString MoveStateAttached("attached");
const System::TString MoveStateAttachedTrolley("attached_trolley");

// Looked up by position through HitIndex below. The strings say "stomack" where the enumerators
// say Stomach, which does no harm because only the order links the two.
const System::TString HitAnimationNames[HitAnimationCount] = {
    "hit_top",           "hit_high",         "hit_low",           "hit_head_back",
    "hit_head_front",    "hit_head_left",    "hit_head_right",    "hit_stomack_back",
    "hit_stomack_front", "hit_stomack_left", "hit_stomack_right",
};

namespace
{

// Must keep the order of HitAnimationNames: HitHeadBack is 3 and so picks "hit_head_back", the
// fourth name.
enum HitIndex
{
    HitTop,
    HitHigh,
    HitLow,
    HitHeadBack,
    HitHeadFront,
    HitHeadLeft,
    HitHeadRight,
    HitStomachBack,
    HitStomachFront,
    HitStomachLeft,
    HitStomachRight,
};

HitAnimation Hit(HitIndex index)
{
    return {HitAnimationNames[index], false};
}

} // namespace

// Built after the names above, in this unit's order of definition.
const HitAnimation EnemyHeadHits[4] = {Hit(HitHeadRight), Hit(HitHigh), Hit(HitHeadLeft), Hit(HitLow)};
// Slots 0 and 2 are right and left as in the head table, but slots 1 and 3 hold low then high, the
// reverse of that table.
const HitAnimation EnemyBodyHits[4] = {Hit(HitStomachRight), Hit(HitLow), Hit(HitStomachLeft), Hit(HitHigh)};
const HitAnimation CreatureHits[4] = {Hit(HitHeadRight), Hit(HitHeadBack), Hit(HitHeadLeft),
                                      Hit(HitHeadFront)};

} // namespace Vorn
