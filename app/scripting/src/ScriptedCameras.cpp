/*
 * Script actions that take the view away from the game's camera and give it back. Executing a
 * SACamera makes it the one current camera, held in a static; its Update then computes a view each
 * time, writes it to two mode objects shared by all scripted cameras, and on the first in-game
 * update asks the page's CameraManager to blend to the fixed one. SACLookat supplies the
 * computation from related pieces, distance, pitch and heading. SADisableCamera clears the current
 * camera and blends back to the game's mode, while SAEnableSpecialCamera switches a setting on its
 * related pieces.
 */
#include "Vorn/ScriptedCameras.h"

#include "CF/MetaData.h"
#include "Cam/CameraManager.h"
#include "Cam/FixedCameraMode.h"
#include "Entities/Camera.h"
#include "Math/AABB.h"
#include "Math/Constants.h"
#include "New3D/DX8RenderManager.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/ScrollCameraMode.h"

#include <cmath>

namespace Vorn
{

namespace
{

// The ratio the distance's field of view is framed for (4:3).
constexpr float ReferenceAspect = 0.75f;
constexpr float MsPerSecond = 1000.0f;

// Both modes are created on first use and shared by every SACamera, which is why Update writes to
// them only while its own camera is current.
ScrollCameraMode* s_SharedMode = nullptr;
Cam::FixedCameraMode* s_View = nullptr;

// Falls back to 1 / 0.75, about 1.333, when there is no renderer or its ratio is zero, negative or
// not finite, so the field of view conversion never receives such a value.
float RenderTargetAspect()
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    const float aspect = renderer ? renderer->GetAspectRatio() : 0.0f;
    // No display yet: the reference framing.
    return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f / ReferenceAspect;
}

Cam::CameraManager* PageCameras(const Piece& piece)
{
    LevelContext* context = piece.GetContext();
    return context ? context->Cameras : nullptr;
}

// The mode the manager shows, or blends to.
Cam::ICameraMode* ShownMode(const Cam::CameraManager& cameras)
{
    return cameras.GetPendingMode() ? cameras.GetPendingMode() : cameras.GetCurrentMode();
}

} // namespace

// ---- SACamera

SACamera* SACamera::s_Current = nullptr;

CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(SACamera, "SACamera", 1)
CF_GENERATE_SERIALIZE(SACamera)
CF_GENERATE_COPY_FROM(SACamera)

void SACamera::Describe(CF::ClassBuilder<SACamera>& c)
{
    using T = SACamera;
    c.Property<CF::PRT_Float>("BlendTime", &T::GetBlendTime, &T::SetBlendTime, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptCameraBlendTime"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

SACamera::SACamera() : ScriptAction()
{
    CF::ClassLevel<SACamera>::ConstructDefaults(*this);
    Init();
}

SACamera::SACamera(const SACamera& source) : ScriptAction(source)
{
    CF::ClassLevel<SACamera>::ConstructCopy(*this, source);
}

SACamera::~SACamera()
{
    // The current camera must not leave the static dangling, and one that was already replaced
    // must not clear its successor.
    if (s_Current == this)
        s_Current = nullptr;
}

void SACamera::Init()
{
    // The scroll mode exists from the first default-constructed camera on; the fixed view waits
    // for the first GetView call.
    GetSharedMode();
}

ScrollCameraMode& SACamera::GetSharedMode()
{
    if (!s_SharedMode)
    {
        ScrollCameraMode::RegClass();
        s_SharedMode = static_cast<ScrollCameraMode*>(ScrollCameraMode::Inst());
        s_SharedMode->SetAddOffset(false);
    }
    return *s_SharedMode;
}

Cam::FixedCameraMode& SACamera::GetView()
{
    if (!s_View)
    {
        Cam::FixedCameraMode::RegClass();
        s_View = static_cast<Cam::FixedCameraMode*>(Cam::FixedCameraMode::Inst());
    }
    return *s_View;
}

// Drops the pointer without touching the camera manager, so the mode on screen stays. Blending
// back is the work of SADisableCamera::Execute.
void SACamera::DisableCurrent()
{
    s_Current = nullptr;
}

// The last camera executed wins: an earlier one stops by itself, since its Update compares itself
// with s_Current. Clearing m_ViewHandedOver lets the same camera request the view again when it is
// executed a second time.
void SACamera::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    s_Current = this;
    m_ViewHandedOver = false;
}

bool SACamera::IsRunning()
{
    return s_Current == this;
}

// The static can still hold a camera from before the start, so it is cleared here whichever camera
// it names, not just this one.
void SACamera::OnGameStart(IPhysicsWorld* world)
{
    ScriptAction::OnGameStart(world);
    DisableCurrent();
}

void SACamera::Update(float dt)
{
    ScriptAction::Update(dt);
    if (s_Current != this)
        return;
    // Runs before ShowView so that the blend heads for this camera's data and not for what an
    // earlier camera left in the shared view. Without a game the modes are still updated, but the
    // view is not requested.
    ApplyToCameraMode();
    if (m_Game && !m_ViewHandedOver)
    {
        // Set whatever ShowView achieves, so each Execute makes at most one request. If another
        // mode takes over later, this camera does not pull the view back.
        m_ViewHandedOver = true;
        ShowView();
    }
}

void SACamera::ApplyToCameraMode()
{
    Math::Vec3 position;
    Math::Vec3 lookat;
    Math::Vec3 up;
    float fov = 0.0f;
    ComputeCameraData(position, lookat, up, fov);
    for (Cam::ICameraMode* mode :
         {static_cast<Cam::ICameraMode*>(&GetSharedMode()), static_cast<Cam::ICameraMode*>(&GetView())})
    {
        mode->SetPosition(position);
        mode->SetLookat(lookat);
        mode->SetFOV(fov);
    }
}

void SACamera::ShowView()
{
    Cam::CameraManager* cameras = PageCameras(*this);
    Cam::FixedCameraMode& view = GetView();
    // One view: a camera replacing another moves it without a blend.
    if (!cameras || ShownMode(*cameras) == &view)
        return;
    // BlendTime is in seconds and the manager takes milliseconds: 1.5 becomes 1500.
    cameras->SetMode(&view, m_BlendTime * MsPerSecond, true, 1.0f, Cam::CameraManager::DoneDelegate());
}

// ---- SACLookat

CF_IMPLEMENT_CLASS(SACLookat, "SACLookat", 1)

void SACLookat::Describe(CF::ClassBuilder<SACLookat>& c)
{
    using T = SACLookat;
    c.Property<CF::PRT_Float>("Distance", &T::GetDistance, &T::SetDistance, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 500.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptCameraDistance"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    // The range stops short of 90 degrees, where the view direction would become parallel to the
    // fixed up vector (0, 1, 0).
    c.Property<CF::PRT_Float>("Pitch", &T::GetPitch, &T::SetPitch, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-89.0f, 89.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptCameraPitch"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_Float>("Heading", &T::GetHeading, &T::SetHeading, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-180.0f, 180.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptCameraHeading"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

// Distance is passed by reference and may be adjusted on the way, so callers must place the camera
// with the value it holds after the call.
float SACLookat::GetFovForDistance(float& distance)
{
    float fov = ComputeFovForDistance(distance);
    fov = Entities::Camera::FovToFov(fov, ReferenceAspect);
    return Entities::Camera::FovToFov(fov, RenderTargetAspect());
}

// Aims at the related pieces. Without any, it keeps the last centre found, or uses this action's
// own position if there never was one, so the aim does not jump when the pieces go away.
void SACLookat::ComputeCameraData(Math::Vec3& position, Math::Vec3& lookat, Math::Vec3& up, float& fov)
{
    PieceList pieces;
    GetRelationships(pieces);
    if (!pieces.empty())
    {
        m_HasLookat = true;
        // Starts inside out, with min at the largest values and max at the smallest, so the first
        // Extend sets both corners.
        Math::AABB box(Math::Vec3::Max, Math::Vec3::Min);
        for (Piece* piece : pieces)
        {
            const Math::AABB& own = piece->GetDynamicBBox();
            // A box never evaluated.
            if (own.min == Math::Vec3::Max || own.max == Math::Vec3::Min)
                continue;
            box.Extend(own.min);
            box.Extend(own.max);
        }
        // The centre of the common box, not the mean of the pieces: spans of 0 to 2 and 6 to 10 in
        // x give 5, not 4.5.
        m_LastLookat = (box.min + box.max) * 0.5f;
        lookat = m_LastLookat;
    }
    else
    {
        lookat = m_HasLookat ? m_LastLookat : GetWorldPosition();
    }
    lookat.z = 0.0f;

    // The 90 degree shift puts heading 0 on the +z side: a is -90 degrees, so with pitch 0 the
    // direction is (0, 0, 1). Heading 90 gives (1, 0, 0), and a positive pitch raises the camera
    // above its target.
    const float a = (m_Heading - 90.0f) * Math::Pi / 180.0f;
    const float b = m_Pitch * Math::Pi / 180.0f;
    const Math::Vec3 direction(std::cos(a) * std::cos(b), std::sin(b), -std::sin(a) * std::cos(b));
    up = Math::Vec3(0.0f, 1.0f, 0.0f);
    float distance = m_Distance;
    fov = GetFovForDistance(distance);
    position = lookat + direction * distance;
}

// ---- SADisableCamera

CF_IMPLEMENT_CLASS(SADisableCamera, "SADisableCamera", 1)

void SADisableCamera::Describe(CF::ClassBuilder<SADisableCamera>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

void SADisableCamera::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    const SACamera* current = SACamera::GetCurrent();
    // Must be read before DisableCurrent, after which there is no camera to ask. With no current
    // camera the blend time is 0.
    const float blendMs = current ? current->GetBlendTime() * MsPerSecond : 0.0f;
    SACamera::DisableCurrent();
    Cam::CameraManager* cameras = PageCameras(*this);
    LevelContext* context = GetContext();
    IPieceOwner* owner = context ? context->PieceOwner : nullptr;
    Cam::ICameraMode* game = owner ? owner->GetGameCameraMode() : nullptr;
    // A close-up or another mode the game chose is left alone.
    if (!cameras || !game || ShownMode(*cameras) != &SACamera::GetView())
        return;
    cameras->SetMode(game, blendMs, true, 1.0f, Cam::CameraManager::DoneDelegate());
}

// ---- SAEnableSpecialCamera

CF_IMPLEMENT_CLASS(SAEnableSpecialCamera, "SAEnableSpecialCamera", 1)

void SAEnableSpecialCamera::Describe(CF::ClassBuilder<SAEnableSpecialCamera>& c)
{
    using T = SAEnableSpecialCamera;
    c.Property<CF::PRT_Bool>("EnableSpecialCamera", &T::GetEnableSpecialCamera, &T::SetEnableSpecialCamera,
                             true);
    RegisterContainerChangedMessage(*m_EventTable);
}

void SAEnableSpecialCamera::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    PieceList pieces;
    GetRelationships(pieces);
    for (Piece* piece : pieces)
        piece->SetCanTriggerSpecialCamera(m_EnableSpecialCamera);
}

} // namespace Vorn
