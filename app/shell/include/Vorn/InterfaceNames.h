// Names of things that live in data rather than code: widget paths of the interface layouts, object
// templates that build widgets, the piece gizmo's buttons, the creature's move states and the hit
// animations. A name that does not match the data makes its lookup fail, so each is spelled as the data
// spells it. Built before main; read-only.
#pragma once

#include "System/TString.h"

namespace Vorn
{

// Widget paths (UI::WidgetManager::FindWidget). Paths join by plain concatenation: LevelEditorPath +
// PropPath + "/PropWindow" is the property window; the inventory windows append to LevelEditorPath.
extern const System::TString LevelEditorPath;
extern const System::TString GameUIPath;
extern const System::TString PropPath;
extern const System::TString InventoryPath;
extern const System::TString InventoryWindowIcePath;
extern const System::TString InventoryWindowVolcanoPath;
extern const System::TString InventoryWindowSpacePath;
extern const System::TString InventoryWindowMountainPath;
extern const System::TString InventoryWindowCenterPiecePath;

// Templates (CF::TemplateFactory::Create) of the inventory items and of the property window's editors.
extern const System::TString InventoryItemTemplate;
extern const System::TString InventoryItem2Template;
extern const System::TString InventoryItem3Template;
extern const System::TString PropEditorSliderTemplate;      // float, int and unsigned properties
extern const System::TString PropEditorCheckBoxTemplate;    // booleans
extern const System::TString PropEditorEditBoxTemplate;     // texts without an enumeration
extern const System::TString PropEditorComboBoxTemplate;    // enumerations, and texts that name one
extern const System::TString PropEditorButtonColorTemplate; // colours

// The piece gizmo's buttons in creation order: the template each is built from and its widget name.
struct GizmoButtonName
{
    System::TString Template;
    System::TString Widget;
};
constexpr int GizmoButtonCount = 18;
extern const GizmoButtonName GizmoButtonNames[GizmoButtonCount];

// States of the creature's move-state machine (Entities::FSM::ChangeCurrentState).
extern const System::TString MoveStateIdle;
extern const System::TString MoveStateNormal;
extern const System::TString MoveStateFalling;
extern const System::TString MoveStateFlying;
extern const System::TString MoveStateParented;
extern const System::TString MoveStateAttached;
extern const System::TString MoveStateAttachedTrolley;

// The hit animations: "hit_top", "hit_high", "hit_low", then the head and the stomach hits from the back,
// front, left and right.
constexpr int HitAnimationCount = 11;
extern const System::TString HitAnimationNames[HitAnimationCount];

// An entry of a hit table: an animation and its flag (false in every table).
struct HitAnimation
{
    System::TString Name;
    bool Flag = false;
};
// The crushing and flame enemies' head and body hits, and the creature's table (Vorn::Animated::Damage).
extern const HitAnimation EnemyHeadHits[4];
extern const HitAnimation EnemyBodyHits[4];
extern const HitAnimation CreatureHits[4];

} // namespace Vorn
