/*
 * These tests cover a piece outside the physics: its property table and stored defaults, saving
 * and copying, the work done by OnInitialized, and the camera shake. The four fixture names are
 * aliases of one base class, which lends each test a fresh rig and an owning pointer to the pieces
 * it makes. Many tests follow the same path: set properties on a new piece, call OnInitialized,
 * then look at what was derived, since the setters alone leave the cues and the offset matrix
 * unbuilt. Table rows hold the inputs next to the expected results.
 */
#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Math/Mat4.h"
#include "New3D/DX8RenderManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/Piece.h"
#include "Vorn/SoundPlayer.h"
#include "support/FormatSupport.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

using PieceTest::TestPiece;
using PropTest::ReadBinary;
using PropTest::ReadXML;
using PropTest::WriteBinary;
using PropTest::WriteXML;

using TestPiecePtr = PieceTest::Owned<TestPiece>;

class PieceTestBase : public testing::Test
{
protected:
    TestPiecePtr NewPiece() { return TestPiecePtr(m_Rig.NewPiece()); }
    // Reads a property by name as text, whatever its type. A failed read is reported with the name
    // and returns the empty text, so the caller goes on to its own comparison.
    static std::string Text(CF::IPropContainer& object, const char* name)
    {
        System::TString text;
        EXPECT_TRUE(object.GetProperty(System::TString(name), &text)) << name;
        return text;
    }

    PieceTest::PieceRig m_Rig;
};

// ---- properties

struct PiecePropertyRow
{
    const char* Name;
    CF::PropType Type;
    System::ClassId EnumId;    // 0: no enumeration meta
    const char* EditableLabel; // null: no editable meta
};

// The order is part of the check: row n is compared with descriptor n. A property added or moved
// in the class needs the same change here, and one placed before BonusID also shifts the fixed
// index 35 used further down.
const PiecePropertyRow PieceProperties[] = {
    {"SoundGroup", CF::PRT_Enum, 0xE0B0FD44, nullptr},
    {"LevelTrap", CF::PRT_Enum, 0x02A15B6C, nullptr},
    {"Placed", CF::PRT_Bool, 0, nullptr},
    {"AttenuateOutOfScreenSounds", CF::PRT_Bool, 0, nullptr},
    {"ModelOffset", CF::PRT_Vec3, 0, nullptr},
    {"SnapToGridOffset", CF::PRT_Vec2, 0, nullptr},
    {"Rotatable", CF::PRT_Bool, 0, nullptr},
    {"FlippableVert", CF::PRT_Bool, 0, nullptr},
    {"FlippableHoriz", CF::PRT_Bool, 0, nullptr},
    {"Image", CF::PRT_String, 0, nullptr},
    {"HoverImage", CF::PRT_String, 0, nullptr},
    {"PushedImage", CF::PRT_String, 0, nullptr},
    {"DisabledImage", CF::PRT_String, 0, nullptr},
    {"PlacementTolerance", CF::PRT_Bool, 0, nullptr},
    {"Placeable", CF::PRT_Bool, 0, nullptr},
    {"Moveable", CF::PRT_Bool, 0, nullptr},
    {"TrailNumSegs", CF::PRT_Int, 0, nullptr},
    {"TrailColor", CF::PRT_Color, 0, nullptr},
    {"TrailURange", CF::PRT_Vec2, 0, nullptr},
    {"TrailSize", CF::PRT_Float, 0, nullptr},
    {"TrailVSpeed", CF::PRT_Float, 0, nullptr},
    {"TrailFadeSpeed", CF::PRT_Float, 0, nullptr},
    {"MinSpeedForTrail", CF::PRT_Float, 0, nullptr},
    {"TrailDistBetweenTrails", CF::PRT_Float, 0, nullptr},
    {"TrailActive", CF::PRT_Bool, 0, nullptr},
    {"TrailMaterial", CF::PRT_ManagedPtr, 0, nullptr},
    {"ContainerTextColor", CF::PRT_Color, 0, nullptr},
    {"Template", CF::PRT_String, 0, nullptr},
    {"TutorialName", CF::PRT_String, 0, nullptr},
    {"UIOwner", CF::PRT_String, 0, nullptr},
    {"Children", CF::PRT_PropContainer, 0, nullptr},
    {"Sounds", CF::PRT_PropContainer, 0, nullptr},
    {"PropsHide", CF::PRT_PropContainer, 0, nullptr},
    {"EditorBodyScale", CF::PRT_Float, 0, nullptr},
    {"WitchWorld", CF::PRT_Enum, 0x3501B045, nullptr},
    {"BonusID", CF::PRT_Int, 0, nullptr},
    {"Skin", CF::PRT_Enum, 0x13E0C5A4, "#props:PieceSkin"},
    {"CanTriggerSpecialCamera", CF::PRT_Bool, 0, "#props:CanTriggerSpecialCamera"},
};

using PiecePropertiesTest = PieceTestBase;

TEST_F(PiecePropertiesTest, TheTableHoldsThePropertiesInOrderWithTheirMetas)
{
    const auto& ordered = Vorn::Piece::GetPropertyDescriptor()->GetOrdered();
    // Has to stop the test on a mismatch, because the loop runs over the descriptors and would
    // read past the end of the table if the class had more properties than rows.
    ASSERT_EQ(std::size(PieceProperties), ordered.size());
    for (unsigned index = 0; index < ordered.size(); ++index)
    {
        const PiecePropertyRow& row = PieceProperties[index];
        const CF::IPropertyJoinDesc* desc = ordered[index];
        SCOPED_TRACE(row.Name);
        EXPECT_STREQ(row.Name, desc->GetName());
        EXPECT_EQ(row.Type, desc->GetType());
        const CF::Meta* meta = desc->GetMeta();
        // A property may carry no meta at all, so the search is made just when there is one. A
        // null result then counts as enumeration id 0, which is how the table marks a plain
        // property.
        auto* enumMeta =
            meta ? dynamic_cast<CF::MetaEnumId*>(meta->FindFirstMeta(CF::MetaEnumId::StaticClassId, true))
                 : nullptr;
        EXPECT_EQ(row.EnumId, enumMeta ? enumMeta->GetEnumId() : 0u);
        auto* editable =
            meta ? dynamic_cast<CF::MetaEditable*>(meta->FindFirstMeta(CF::MetaEditable::StaticClassId, true))
                 : nullptr;
        // Compares presence first: a label in the table without the meta fails, and so does the
        // meta without a label.
        ASSERT_EQ(row.EditableLabel != nullptr, editable != nullptr);
        if (editable)
        {
            EXPECT_EQ("editable", editable->GetEditableLabel());
            EXPECT_EQ(row.EditableLabel, editable->GetEditableValue());
        }
    }
}

TEST_F(PiecePropertiesTest, BonusIdDefaultLiesOutsideItsRange)
{
    const auto& ordered = Vorn::Piece::GetPropertyDescriptor()->GetOrdered();
    // Position 35 is BonusID in the table above, counted from 0.
    const CF::IPropertyJoinDesc* bonus = ordered[35];
    auto* range = dynamic_cast<CF::MetaMinMaxInt*>(
        bonus->GetMeta()->FindFirstMeta(CF::MetaMinMaxInt::StaticClassId, true));
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(0, range->GetMin());
    EXPECT_EQ(1024, range->GetMax());
    // The default -1 lies below the minimum of 0, so the range does not clamp the value a new
    // piece starts with.
    EXPECT_EQ(-1, NewPiece()->GetBonusID());
}

// The defaults as value texts (enumerations by value); a file that stores none of the properties reads back
// the same.
const std::pair<const char*, const char*> DefaultTexts[] = {
    {"SoundGroup", "0"},
    {"LevelTrap", "0"},
    {"Placed", "false"},
    {"AttenuateOutOfScreenSounds", "true"},
    {"Rotatable", "true"},
    {"PlacementTolerance", "true"},
    {"TrailNumSegs", "0"},
    {"TrailSize", "5"},
    {"TrailVSpeed", "1"},
    {"MinSpeedForTrail", "10"},
    {"TrailDistBetweenTrails", "0.5"},
    {"EditorBodyScale", "0.95"},
    {"WitchWorld", "0"},
    {"BonusID", "-1"},
    {"Skin", "0"},
    {"CanTriggerSpecialCamera", "false"},
};

TEST_F(PiecePropertiesTest, AFileThatStoresNothingGivesTheDefaults)
{
    const System::TString text = "<Scene><Class classname=\"TestPiece\"></Class></Scene>";
    // The reader gives back a general container. The cast below proves that the class name in the
    // text made a TestPiece.
    PieceTest::Owned<CF::IPropContainer> read(ReadXML(text));
    ASSERT_NE(nullptr, read);
    auto* piece = dynamic_cast<TestPiece*>(read.get());
    ASSERT_NE(nullptr, piece);
    for (const auto& [name, value] : DefaultTexts)
        EXPECT_EQ(value, Text(*piece, name)) << name;
    // These values are compared through their getters, so no text form of a vector or colour is
    // assumed.
    EXPECT_EQ(Math::Vec2(0.0f, 1.0f), piece->GetTrailURange());
    EXPECT_EQ(Math::Color(1, 1, 1, 1), piece->GetTrailColor());
    EXPECT_FALSE(piece->GetBackground());
    EXPECT_TRUE(piece->GetShadowCast());
    EXPECT_TRUE(piece->GetShadowReceive());
}

TEST_F(PiecePropertiesTest, BothFormatsRoundTripThePieceProperties)
{
    TestPiecePtr piece = NewPiece();
    piece->SetSoundGroup(Vorn::SG_Bumps);
    piece->SetLevelTrap(Vorn::CI_Bird);
    piece->SetModelOffset(Math::Vec3(1, 2, 3));
    piece->SetTutorialName("jump");
    piece->SetBonusID(7);
    // Stored through the default skin but read back below through GetSkin, so the reading side has
    // to carry the default over to the skin in use.
    piece->SetDefaultSkin(Vorn::PS_Ice);
    piece->SetEditorBodyScale(1.5f);
    CF::ArrayOfStrings sounds;
    sounds.Append("Hit");
    sounds.Append("SOUNDS/hit");
    piece->SetSounds(sounds);
    // The same piece is written twice, so writing it in the binary form must leave it fit to be
    // written as XML.
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PieceTest::Owned<CF::IPropContainer> read(binary ? ReadBinary(WriteBinary(*piece))
                                                         : ReadXML(WriteXML(*piece)));
        auto* copy = dynamic_cast<TestPiece*>(read.get());
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(Vorn::SG_Bumps, copy->GetSoundGroup());
        EXPECT_EQ(Vorn::CI_Bird, copy->GetLevelTrap());
        EXPECT_EQ(Math::Vec3(1, 2, 3), copy->GetModelOffset());
        EXPECT_EQ("jump", copy->GetTutorialName());
        EXPECT_EQ(7, copy->GetBonusID());
        EXPECT_EQ(Vorn::PS_Ice, copy->GetSkin());
        EXPECT_FLOAT_EQ(1.5f, copy->GetEditorBodyScale());
        // Stops before the element access below, which would be out of range on a shorter list.
        ASSERT_EQ(2u, copy->GetSounds().GetSize());
        EXPECT_EQ("SOUNDS/hit", copy->GetSounds().GetElements()[1]);
    }
}

TEST_F(PiecePropertiesTest, ACopyStartsWithoutTheSourcesCues)
{
    TestPiecePtr piece = NewPiece();
    CF::ArrayOfStrings sounds;
    sounds.Append("Hit");
    sounds.Append("SOUNDS/hit");
    piece->SetSounds(sounds);
    piece->OnInitialized();
    ASSERT_EQ(1u, piece->GetSoundCueCount("Hit"));
    // The clone takes over the two strings but not the cue built from them. Cues come from
    // OnInitialized, which has run on the source and not on the copy.
    TestPiecePtr copy(static_cast<TestPiece*>(piece->Clone()));
    EXPECT_EQ(0u, copy->GetSoundCueCount("Hit"));
    EXPECT_EQ(2u, copy->GetSounds().GetSize());
}

// ---- initialisation

struct MirrorCase
{
    bool Rotatable, FlippableVert, FlippableHoriz;
    bool MirroredAfter;
};

// The first row, with all three abilities off, is the one where the mirror goes. Each other row
// turns on a single ability and shows that it is enough by itself to keep the mirror.
const MirrorCase MirrorCases[] = {
    {false, false, false, false},
    {true, false, false, true},
    {false, true, false, true},
    {false, false, true, true},
};

using PieceInitTest = PieceTestBase;

TEST_F(PieceInitTest, OnlyAPieceThatCanNeitherTurnNorFlipLosesItsMirror)
{
    for (const MirrorCase& mirror : MirrorCases)
    {
        TestPiecePtr piece = NewPiece();
        piece->SetRotatable(mirror.Rotatable);
        piece->SetFlippableVert(mirror.FlippableVert);
        piece->SetFlippableHoriz(mirror.FlippableHoriz);
        Math::Mat4 transform = Math::Mat4::Identity;
        // A negative z scale is what makes the piece count as mirrored. The assertion below
        // confirms this before initialisation gets a chance to undo it.
        transform(2, 2) = -1.0f;
        transform.SetPosition(Math::Vec3(4, 5, 0));
        piece->SetTransform(transform);
        ASSERT_TRUE(piece->IsMirrored());
        piece->OnInitialized();
        EXPECT_EQ(mirror.MirroredAfter, piece->IsMirrored());
        // Removing the mirror must not reset the whole transform: the position stays at (4, 5, 0)
        // in every row.
        EXPECT_EQ(Math::Vec3(4, 5, 0), piece->GetTransform().GetPosition());
    }
}

TEST_F(PieceInitTest, TheStoredModelScaleHoldsOnSmallScreensOnly)
{
    struct ScreenCase
    {
        unsigned Width, Height;
        Math::Vec3 Scale;
    };
    const ScreenCase screens[] = {{320, 480, Math::Vec3(2, 2, 2)}, {1024, 768, Math::Vec3(1, 1, 1)}};
    for (const ScreenCase& screen : screens)
    {
        // The display is resized before the piece is initialised, because OnInitialized decides
        // whether the stored scale stays. At 320 by 480 the (2, 2, 2) is kept, at 1024 by 768 it
        // becomes (1, 1, 1).
        ASSERT_TRUE(New3D::DX8RenderManager::Inst()->ResizeDisplay(screen.Width, screen.Height, true));
        TestPiecePtr piece = NewPiece();
        piece->SetModelRenderAdditionalScale(Math::Vec3(2, 2, 2));
        piece->OnInitialized();
        EXPECT_EQ(screen.Scale, piece->GetModelRenderAdditionalScale()) << screen.Width;
    }
}

TEST_F(PieceInitTest, TheModelOffsetBecomesATranslation)
{
    TestPiecePtr piece = NewPiece();
    piece->SetModelOffset(Math::Vec3(1, -2, 3));
    // The setter alone leaves the matrix without a translation. OnInitialized carries the offset
    // into it.
    EXPECT_EQ(Math::Vec3(0, 0, 0), piece->GetModelOffsetMatrix().GetPosition());
    piece->OnInitialized();
    EXPECT_EQ(Math::Vec3(1, -2, 3), piece->GetModelOffsetMatrix().GetPosition());
}

TEST_F(PieceInitTest, TheWorldOffsetTurnsWithThePiece)
{
    TestPiecePtr piece = NewPiece();
    piece->SetSnapToGridOffset(Math::Vec2(2, 0));
    // A quarter turn about z takes the offset (2, 0) onto the y axis. The check uses the absolute
    // y, so it leaves the sense of the turn open. The position (100, 100) must not show up in the
    // result, as the offset is a direction and not a point.
    Math::Mat4 transform = Math::Mat4::FromEuler(Math::Vec3(0, 0, static_cast<float>(M_PI / 2)), 0);
    transform.SetPosition(Math::Vec3(100, 100, 0));
    piece->SetTransform(transform);
    Math::Vec3 offset;
    piece->GetWorldOffset(offset);
    EXPECT_NEAR(0.0f, offset.x, 1e-5f);
    EXPECT_NEAR(2.0f, std::fabs(offset.y), 1e-5f);
    EXPECT_NEAR(0.0f, offset.z, 1e-5f);
}

// ---- camera shake

struct ShakeCase
{
    // Height given to the camera, the one distance that changes between the rows.
    float Height;
    int InteractionType;
    bool Grabbed;
    // Number of shakes expected on the camera. With 0 the intensity is not looked at.
    int Shakes;
    float Intensity;
};

// The intensities fit 100 divided by the height, capped at 2, times the strength of 1 passed in:
// 20 would give 5 and is capped to 2, 50 gives 2, 200 gives 0.5 and 100 gives 1. The last three
// rows share one height to isolate the exception: a grabbed piece of interaction type 2 does not
// shake the camera, while type 3 grabbed or type 2 not grabbed does.
const ShakeCase ShakeCases[] = {
    {20.0f, 0, false, 1, 2.0f}, {50.0f, 0, false, 1, 2.0f}, {200.0f, 0, false, 1, 0.5f},
    {100.0f, 2, true, 0, 0.0f}, {100.0f, 3, true, 1, 1.0f}, {100.0f, 2, false, 1, 1.0f},
};

using PieceShakeTest = PieceTestBase;

TEST_F(PieceShakeTest, TheShakeGrowsAsTheCameraComesNear)
{
    for (const ShakeCase& shake : ShakeCases)
    {
        SCOPED_TRACE(shake.Height);
        Entities::Camera* camera = m_Rig.AddCamera(shake.Height);
        TestPiecePtr piece = NewPiece();
        piece->InteractionType = shake.InteractionType;
        piece->SetGrabbed(shake.Grabbed);
        piece->ShakeCamera(1.0f, 0.5f);
        ASSERT_EQ(static_cast<size_t>(shake.Shakes), camera->GetShakes().size());
        // The list is empty in the row that expects no shake, so front() may not be called there.
        if (shake.Shakes)
        {
            EXPECT_FLOAT_EQ(shake.Intensity, camera->GetShakes().front().Intensity);
        }
        // Each row adds its own camera. The old one is removed before the next row, so that the
        // next piece cannot find it and shake it instead.
        m_Rig.Manager().Release(camera->GetId(), true);
        m_Rig.Manager().Flush();
    }
}

TEST_F(PieceShakeTest, WithoutACameraNothingHappens)
{
    // There is nothing to compare: the test passes if the call returns without reaching for a
    // camera.
    NewPiece()->ShakeCamera(1.0f, 0.5f);
}

} // namespace
