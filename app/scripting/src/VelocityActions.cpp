/*
 * Script actions that set the velocity of related rigid bodies and the time scale of the game.
 * SASetVelocity derives its vector in ComputeVelocity, which serves both Execute and the
 * DrawHelpers preview, so the drawn arc starts with the velocity that will be applied. SATimeScale
 * keeps the last executed instance in a static and passes its scale to the game it reaches through
 * the level context.
 */
#include "Vorn/VelocityActions.h"

#include "CF/MetaData.h"
#include "Math/Constants.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "New3D/DX8Material.h"
#include "System/Chronometer.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/Game.h"
#include "Vorn/IGame.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// The preview: points, the fixed step (s), the scroll clock's mask and scale, u per unit of length.
constexpr unsigned PreviewPoints = 90;
constexpr float PreviewStep = 1.0f / 60.0f;
// Keeps the value below 2^24, so its conversion to float is exact; the scroll wraps when the
// masked bits do.
constexpr std::uint32_t PreviewClockMask = 0xFFFFFE;
constexpr float PreviewClockScale = 0.001f;
constexpr float PreviewUPerUnit = 0.1f;
constexpr float PreviewHalfWidthPerSpeed = 0.05f;

} // namespace

SATimeScale* SATimeScale::s_Current = nullptr;

CF_IMPLEMENT_CLASS(SASetVelocity, "SASetVelocity", 1)

void SASetVelocity::Describe(CF::ClassBuilder<SASetVelocity>& c)
{
    using T = SASetVelocity;
    c.Property<CF::PRT_Float>("VelAngle", &T::GetVelAngle, &T::SetVelAngle, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-90.0f, 90.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptSetVelAngle"));
    c.Property<CF::PRT_Float>("Velocity", &T::GetVelocity, &T::SetVelocity, 30.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 150.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptSetVelocity"));
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &T::GetArrowMaterial, &T::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    RegisterContainerChangedMessage(*m_EventTable);
}

Math::Vec2 SASetVelocity::ComputeVelocity() const
{
    const float angle = static_cast<float>(static_cast<double>(m_VelAngle) * Math::Pi / 180.0);
    Math::Vec2 v(std::cos(angle), std::sin(angle));
    // An action turned to face the other way launches the other way: angle 30 and velocity 30 give
    // about (26, 15), or (-26, 15) when this z is negative.
    if (GetConcatTransform().GetVector4(2).z < 0.0f)
        v.x = -v.x;
    return v * m_Velocity;
}

void SASetVelocity::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    PieceList pieces;
    GetRelationships(pieces);
    const Math::Vec2 velocity = ComputeVelocity();
    for (Piece* piece : pieces)
    {
        // Originators and ids read from files come unchecked: only bodies take a velocity.
        if (IsOfClass(piece, RigidBodyClassId))
            static_cast<RigidBody*>(piece)->SetLinearVelocity(velocity, 0);
    }
}

// Simulates the flight under the level's gravity and draws it as a ribbon. The 90 points span 89
// steps of 1/60 s, about 1.5 seconds.
void SASetVelocity::DrawHelpers(Entities::Camera&, unsigned, bool)
{
    LevelContext* context = GetContext();
    if (!context || !context->CurrentLevel || !context->ColoredBatch)
        return;
    Math::Vec3 points[PreviewPoints];
    Math::Vec3 p = GetWorldPosition();
    points[0] = p;
    const Math::Vec2 v = ComputeVelocity();
    const Math::Vec2 gravity = context->CurrentLevel->GetGravity();
    Math::Vec3 w(v.x, v.y, 0.0f);
    const Math::Vec3 g(gravity.x, gravity.y, 0.0f);
    float length = 0.0f;
    for (unsigned i = 1; i < PreviewPoints; ++i)
    {
        // Position advances with the old velocity before gravity changes it, so the first segment
        // points exactly along the launch direction.
        p = p + w * PreviewStep;
        w = w + g * PreviewStep;
        // The last segment only gives the ribbon's last direction.
        if (i < PreviewPoints - 1)
            length += (p - points[i - 1]).Length();
        points[i] = p;
    }
    // Also keeps the division below away from zero, for instance when both velocity and gravity
    // are zero.
    if (length <= 0.0001f)
        return;
    // Short arcs fade out: a length of 2 or less gives 0, 4 gives 0.5 and 20 gives 0.9.
    const float fade = std::clamp(1.0f - 2.0f / length, 0.0f, 1.0f);
    const float halfWidth = m_Velocity * PreviewHalfWidthPerSpeed;
    const float uStart = -static_cast<float>(TChronometer() & PreviewClockMask) * PreviewClockScale;
    AddColoredRibbon(*context->ColoredBatch, m_ArrowMaterial.GetId(), PreviewPoints, 1.0f, 0.0f, 0.0f, 1.0f,
                     uStart, PreviewUPerUnit, points, fade, halfWidth);
}

CF_IMPLEMENT_CLASS(SATimeScale, "SATimeScale", 1)

void SATimeScale::Describe(CF::ClassBuilder<SATimeScale>& c)
{
    using T = SATimeScale;
    c.Property<CF::PRT_Float>("TimeScale", &T::GetTimeScale, &T::SetTimeScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 2.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptTimeScale"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

SATimeScale::~SATimeScale()
{
    // Only the current instance clears the static, so destroying an older one leaves the running
    // one in place.
    if (s_Current == this)
        s_Current = nullptr;
}

bool SATimeScale::IsRunning()
{
    return s_Current == this;
}

void SATimeScale::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    // Replaces any earlier instance, and happens even if no game is found below, so IsRunning
    // tells which action ran last, not that a scale was applied.
    s_Current = this;
    LevelContext* context = GetContext();
    IGame* game = context && context->PieceOwner ? context->PieceOwner->GetGame() : nullptr;
    Game* concrete = game ? game->GetGame() : nullptr;
    if (concrete)
        concrete->SetTimeScale(m_TimeScale);
}

} // namespace Vorn
