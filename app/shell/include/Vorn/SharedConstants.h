// Constants that several subsystems read: the model tags of the pieces, the cursor colours, the level and
// play boxes, gravity, the settle steps of a level start, and the fixed points and areas of the editor and
// the talk action. All are constant expressions, so no static initialiser depends on another's order;
// the two shared colours are made on first use.
#pragma once

#include "Math/AABB.h"
#include "Math/AABB2.h"
#include "Math/Color.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/FourCC.h"
#include "Vorn/WorldParameters.h"

#include <limits>

namespace Vorn
{

// Tags of the pieces' models: points the pieces evaluate or attach effects to, the body parts of a
// collision model ("BODY", index 24) and the four tinted sub-meshes (27 to 30). Index 12 repeats index 0.
constexpr int MeshTagCount = 31;
inline constexpr System::FourCC MeshTags[MeshTagCount] = {
    System::FourCC("SMOK"), System::FourCC("SPAW"), System::FourCC("WAVO"), System::FourCC("WAVI"),
    System::FourCC("BUTT"), System::FourCC("THRO"), System::FourCC("EXPL"), System::FourCC("EXPC"),
    System::FourCC("TLEF"), System::FourCC("TRIG"), System::FourCC("TLEU"), System::FourCC("TRIU"),
    System::FourCC("SMOK"), System::FourCC("SPAR"), System::FourCC("ATTA"), System::FourCC("ATTK"),
    System::FourCC("ATTE"), System::FourCC("IDLE"), System::FourCC("PART"), System::FourCC("ARRO"),
    System::FourCC("FIEL"), System::FourCC("KIL0"), System::FourCC("KIL1"), System::FourCC("TELE"),
    System::FourCC("BODY"), System::FourCC("DAMA"), System::FourCC("SWAL"), System::FourCC("COLO"),
    System::FourCC("COL2"), System::FourCC("ANTC"), System::FourCC("ANTE"),
};

// The cursor debug shapes' colours, one per player cursor slot.
inline constexpr Math::Color CursorDebugColors[4] = {
    Math::Color(1.0f, 0.0f, 0.0f, 1.0f),
    Math::Color(0.0f, 1.0f, 0.0f, 1.0f),
    Math::Color(0.0f, 0.0f, 1.0f, 1.0f),
    Math::Color(1.0f, 1.0f, 0.0f, 1.0f),
};

// Opaque black and the editor's grey (0.5, 0.5, 0.5, 1), each made on the first call.
const Math::Color& GetBlackColor();
const Math::Color& GetGreyColor();

// The level editor's level bounds, and the play area a level starts with (unbounded in depth).
inline constexpr Math::AABB DefaultLevelBox(Math::Vec3(-300.0f, -200.0f, -0.0001f),
                                            Math::Vec3(300.0f, 200.0f, 0.0001f));
inline constexpr Math::AABB PlayBox(Math::Vec3(-350.0f, -250.0f, -std::numeric_limits<float>::max()),
                                    Math::Vec3(350.0f, 250.0f, std::numeric_limits<float>::max()));

// The physics steps a level start runs before play: 200 ms at the frame loop's initial step of
// 1000 / 60 ms, truncated. It stays 12 when the step later becomes 20 ms.
constexpr int SettleStepCount = static_cast<int>(200.0f / (1000.0f / 60.0f));

// The piece gizmo's plane: through the origin, facing the camera.
inline constexpr Math::Vec3 GizmoPlanePoint(0.0f, 0.0f, 0.0f);
inline constexpr Math::Vec3 GizmoPlaneNormal(0.0f, 0.0f, -1.0f);

// The level editor's two property lists, relative to the property window.
inline constexpr Math::AABB2 PropertyListArea(Math::Vec2(0.05f, 0.1f), Math::Vec2(0.9f, 0.7f));
inline constexpr Math::AABB2 SecondPropertyListArea(Math::Vec2(0.05f, 0.75f), Math::Vec2(0.9f, 0.95f));

// Where the global talk action puts its speaker model, and the scene entity of its speaker view.
inline constexpr Math::Vec3 TalkSpeakerModelPosition(0.0f, -3.0f, 0.0f);
inline constexpr Math::Vec3 TalkSpeakerViewPosition(0.0f, 0.0f, 5.0f);

} // namespace Vorn
