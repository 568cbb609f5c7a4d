/*
 * Gives pieces their common behaviour: an editable property table with defaults, and the hooks
 * that run over a piece's life. Initialization prepares the orientation, model offset and sound
 * cues; the game's start reports a trap and may create the trail, which each update then advances.
 * Being linked into a container builds the child entities. Destruction undoes the piece's own
 * sounds, grab, trail and registration before the base class takes over.
 */
#include "Vorn/Piece.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/Trail.h"

#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(Piece, "Piece", 1)
CF_GENERATE_SERIALIZE(Piece)
CF_GENERATE_COPY_FROM(Piece)

void Piece::RegisterContainerChangedMessage(CF::EventTable& events)
{
    // Takes the table as a parameter so that a derived class can enter the event in its own;
    // LevelProperties does so at the end of its Describe.
    events.emplace(Entities::SceneEntity::OnContainerChangedEvent, "OnContainerChanged");
}

// Defines each property's name, accessors, default and editor metadata. The names identify the
// properties in the table, and the ranges are metadata attached beside the accessors.
void Piece::Describe(CF::ClassBuilder<Piece>& c)
{
    using P = Piece;
    c.Event(Entities::SceneEntity::OnContainerChangedEvent, "OnContainerChanged");
    c.Property<CF::PRT_Enum>("SoundGroup", &P::GetSoundGroup, &P::SetSoundGroup, 0)
        .AddMeta<CF::MetaEnumId>(SoundGroupEnumId);
    // CI_None means the piece is no trap; any other value is reported to the game manager in
    // OnGameStart.
    c.Property<CF::PRT_Enum>("LevelTrap", &P::GetLevelTrap, &P::SetLevelTrap, CI_None)
        .AddMeta<CF::MetaEnumId>(CutsceneItemEnumId);
    c.Property<CF::PRT_Bool>("Placed", &P::GetPlaced, &P::SetPlaced, false);
    c.Property<CF::PRT_Bool>("AttenuateOutOfScreenSounds", &P::GetAttenuateOutOfScreenSounds,
                             &P::SetAttenuateOutOfScreenSounds, true);
    // OnInitialized turns this offset into the translation held in m_ModelOffsetMatrix.
    c.Property<CF::PRT_Vec3>("ModelOffset", &P::GetModelOffset, &P::SetModelOffset, Math::Vec3(0, 0, 0));
    c.Property<CF::PRT_Vec2>("SnapToGridOffset", &P::GetSnapToGridOffset, &P::SetSnapToGridOffset,
                             Math::Vec2(0, 0))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    // Together with the two flip properties this also matters outside the editor: when all three
    // are false, OnInitialized turns a mirrored piece back.
    c.Property<CF::PRT_Bool>("Rotatable", &P::GetRotatable, &P::SetRotatable, true);
    c.Property<CF::PRT_Bool>("FlippableVert", &P::GetFlippableVert, &P::SetFlippableVert, true);
    c.Property<CF::PRT_Bool>("FlippableHoriz", &P::GetFlippableHoriz, &P::SetFlippableHoriz, true);
    c.Property<CF::PRT_String>("Image", &P::GetImage, &P::SetImage);
    c.Property<CF::PRT_String>("HoverImage", &P::GetHoverImage, &P::SetHoverImage);
    c.Property<CF::PRT_String>("PushedImage", &P::GetPushedImage, &P::SetPushedImage);
    c.Property<CF::PRT_String>("DisabledImage", &P::GetDisabledImage, &P::SetDisabledImage);
    c.Property<CF::PRT_Bool>("PlacementTolerance", &P::GetPlacementTolerance, &P::SetPlacementTolerance,
                             true);
    c.Property<CF::PRT_Bool>("Placeable", &P::GetPlaceable, &P::SetPlaceable, true);
    c.Property<CF::PRT_Bool>("Moveable", &P::GetMoveable, &P::SetMoveable, true);
    // The default of 0 means no trail, since OnGameStart creates one only for a positive count.
    c.Property<CF::PRT_Int>("TrailNumSegs", &P::GetTrailNumSegs, &P::SetTrailNumSegs, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, MaxTrailSegments);
    c.Property<CF::PRT_Color>("TrailColor", &P::GetTrailColor, &P::SetTrailColor, Math::Color(1, 1, 1, 1));
    c.Property<CF::PRT_Vec2>("TrailURange", &P::GetTrailURange, &P::SetTrailURange, Math::Vec2(0, 1))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    c.Property<CF::PRT_Float>("TrailSize", &P::GetTrailSize, &P::SetTrailSize, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("TrailVSpeed", &P::GetTrailVSpeed, &P::SetTrailVSpeed, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-100.0f, 100.0f);
    c.Property<CF::PRT_Float>("TrailFadeSpeed", &P::GetTrailFadeSpeed, &P::SetTrailFadeSpeed, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinSpeedForTrail", &P::GetMinSpeedForTrail, &P::SetMinSpeedForTrail, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("TrailDistBetweenTrails", &P::GetTrailDistBetweenTrails,
                              &P::SetTrailDistBetweenTrails, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Bool>("TrailActive", &P::GetTrailActive, &P::SetTrailActiveProperty, false);
    c.Property<CF::PRT_ManagedPtr>("TrailMaterial", &P::GetTrailMaterial, &P::SetTrailMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Color>("ContainerTextColor", &P::GetContainerTextColor, &P::SetContainerTextColor,
                              Math::Color(1, 1, 1, 1));
    c.Property<CF::PRT_String>("Template", &P::GetTemplate, &P::SetTemplate);
    c.Property<CF::PRT_String>("TutorialName", &P::GetTutorialName, &P::SetTutorialName);
    c.Property<CF::PRT_String>("UIOwner", &P::GetUIOwner, &P::SetUIOwner);
    // The elements are made from their class's table, which registers first.
    PieceChildren::RegClass();
    c.Property<CF::PRT_PropContainer>("Children", &P::GetChildren, &P::SetChildren);
    c.Property<CF::PRT_PropContainer>("Sounds", &P::GetSounds, &P::SetSounds);
    c.Property<CF::PRT_PropContainer>("PropsHide", &P::GetPropsHide, &P::SetPropsHide);
    c.Property<CF::PRT_Float>("EditorBodyScale", &P::GetEditorBodyScale, &P::SetEditorBodyScale, 0.95f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 2.0f);
    c.Property<CF::PRT_Enum>("WitchWorld", &P::GetWitchWorld, &P::SetWitchWorld, PW_Normal)
        .AddMeta<CF::MetaEnumId>(PieceWorldEnumId);
    // The default lies outside the range: the range bounds what the editor lets a user enter.
    c.Property<CF::PRT_Int>("BonusID", &P::GetBonusID, &P::SetBonusID, -1)
        .AddMeta<CF::MetaMinMaxInt>(0, 1024);
    // PS_Default is not a fixed look: ApplyWorldSkin then picks the skin that goes with the
    // level's background.
    c.Property<CF::PRT_Enum>("Skin", &P::GetSkin, &P::SetSkin, &P::SetDefaultSkin, PS_Default)
        .AddMeta<CF::MetaEnumId>(PieceSkinEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:PieceSkin"));
    c.Property<CF::PRT_Bool>("CanTriggerSpecialCamera", &P::GetCanTriggerSpecialCamera,
                             &P::SetCanTriggerSpecialCamera, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:CanTriggerSpecialCamera"));
}

Piece::Piece() : Actor()
{
    CF::ClassLevel<Piece>::ConstructDefaults(*this);
    SetShadowCast(true);
    SetShadowReceive(true);
    // A piece is a background object only when its data say so.
    SetBackground(false);
}

// The context, cues, trail, grab and loop belong to the source: the copy starts without them.
Piece::Piece(const Piece& source) : Actor(source)
{
    CF::ClassLevel<Piece>::ConstructCopy(*this, source);
}

Piece::~Piece() = default;

// Applies the change at once when the piece has a context. Without one only the value is stored,
// and a later ApplyWorldSkin call has to put it on the model.
void Piece::SetSkin(const PieceSkin& skin)
{
    m_Skin = skin;
    ApplyWorldSkin();
}

// ---- shared operations

void Piece::ShakeCamera(float amount, float duration)
{
    // A piece of interaction type 2 does not shake the view while it is being held.
    if (GetInteractionType() == 2 && IsGrabbed())
        return;
    Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    if (!camera)
        return;
    float height = camera->GetPosition().z;
    // The shake weakens with the camera's height: an amount of 1 becomes 0.5 at height 200. The
    // floor of 50 caps the factor at 2 and keeps a zero or negative height out of the division.
    if (height <= 50.0f)
        height = 50.0f;
    camera->AddShake(amount * 100.0f / height, duration);
}

bool Piece::IsMirrored() const
{
    // Entry (2, 2) tells which way the piece's z axis points. A half turn about y makes it -1, so
    // a piece showing its back counts as mirrored. The concatenated transform is used, so parents'
    // turns count too.
    return GetConcatTransform()(2, 2) < 0.0f;
}

// Turns the grid offset from the piece's own plane into world directions, with z taken as 0. The
// returned reference is out itself, so it lives as long as the caller's variable.
const Math::Vec3& Piece::GetWorldOffset(Math::Vec3& out) const
{
    out = GetConcatTransform().TransformVector(Math::Vec3(m_SnapToGridOffset.x, m_SnapToGridOffset.y, 0.0f));
    return out;
}

// ---- overrides

void Piece::OnInitialized()
{
    Actor::OnInitialized();
    // The extra model scale a level stores is meant for small screens only.
    if (!GameManager::Inst().IsSmallScreen())
        SetModelRenderAdditionalScale(Math::Vec3(1.0f, 1.0f, 1.0f));
    // A piece the editor may neither turn nor flip cannot stay mirrored.
    if (!m_FlippableHoriz && !m_FlippableVert && !m_Rotatable && IsMirrored())
    {
        Math::Mat4 transform = GetTransform();
        const Math::Mat4 halfTurn =
            Math::Mat4::FromEuler(Math::Vec3(0.0f, static_cast<float>(M_PI), 0.0f), 0);
        // Multiplying by the half turn negates entry (2, 2), so -1 becomes 1 and the piece faces
        // front again. Only the rotation part is replaced.
        transform.SetRotationMat(transform.GetRotationMat() * halfTurn.GetRotationMat());
        SetTransform(transform);
    }
    // Starting from identity makes this a pure translation. It is built here and not in the
    // constructor, where the offset still has its default value.
    m_ModelOffsetMatrix = Math::Mat4::Identity;
    m_ModelOffsetMatrix.SetPosition(m_ModelOffset);
    BuildSoundCues();
}

// Both steps depend on property values, so they wait for the start of the game.
void Piece::OnGameStart(IPhysicsWorld* /*world*/)
{
    if (m_LevelTrap != CI_None)
        GameManager::Inst().AddLevelTrap(m_LevelTrap);
    if (m_TrailNumSegs > 0)
        CreateTrail();
}

void Piece::Update(float dt)
{
    Actor::Update(dt);
    // There is no trail before OnGameStart, nor for pieces with no segments.
    if (m_Trail)
        m_Trail->Advance(dt);
}

void Piece::OnContainerChanged(bool linked)
{
    Actor::OnContainerChanged(linked);
    // MakeChildren releases the present children before it registers new clones, so linking again
    // replaces them. Unlinking builds nothing.
    if (linked)
        MakeChildren();
}

// Ends what the piece started, in order: loop sound, grab, sound instances, trail, and its entry
// with the owner. Actor::OnDestructed comes last so that these steps still work on an intact base.
void Piece::OnDestructed()
{
    StopLoopSound();
    OnRelease();
    OnGrabReleased();
    RemoveSoundInstances();
    ReleaseTrail();
    // A piece may be destroyed before it was given a context, as a fresh copy has none; there is
    // then no owner to tell.
    if (m_Context && m_Context->PieceOwner)
        m_Context->PieceOwner->RemovePiece(this);
    Actor::OnDestructed();
}

} // namespace Vorn
