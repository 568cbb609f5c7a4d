/*
 * Throws an animated piece that touches it away at speed m_BounceForce, unless target aiming
 * supplies another velocity. CanBeTouchedBy decides which pieces count; OnTouchedBy reads the
 * contact point, lets ComputeBounce choose both the velocity and the animation, and applies them.
 * Events in that animation send labelled special messages back to this object, and OnSpecial turns
 * them into material swaps through SetFlipped. m_Flipped records whether the override is on the
 * model, so that installing and removing it stay paired.
 */
#include "Vorn/Bouncer.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Math/Color.h"
#include "Math/Constants.h"
#include "New3D/MeshInstance.h"
#include "System/Deterministic.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/TargetHelper.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// The step name travels as the script label, which OnSpecial compares when the animation event
// delivers the message.
Msg::Message BouncerStep(const char* label)
{
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

} // namespace

CF_IMPLEMENT_CLASS(Bouncer, "Bouncer", 1)

void Bouncer::Describe(CF::ClassBuilder<Bouncer>& c)
{
    using B = Bouncer;
    const System::TString editable("editable");
    c.Property<CF::PRT_Float>("BounceForce", &B::GetBounceForce, &B::SetBounceForce, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 150.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BOUNCEFORCENAME"));
    c.Property<CF::PRT_Float>("MaxUserRadius", &B::GetMaxUserRadius, &B::SetMaxUserRadius, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("SpeedScale", &B::GetSpeedScale, &B::SetSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_String>("BounceLeftAnim", &B::GetBounceLeftAnim, &B::SetBounceLeftAnim,
                               System::TString("bumpleft"));
    c.Property<CF::PRT_String>("BounceRightAnim", &B::GetBounceRightAnim, &B::SetBounceRightAnim,
                               System::TString("bumpright"));
    // The largest shift of each component of the unit direction: 0.1 moves x by at most 0.1 either
    // way before the direction is normalized again.
    c.Property<CF::PRT_Vec2>("VelDirAddedRandom", &B::GetVelDirAddedRandom, &B::SetVelDirAddedRandom,
                             Math::Vec2(0.1f, 0.1f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_Float>("SourceVelocityScale", &B::GetSourceVelocityScale, &B::SetSourceVelocityScale,
                              0.2f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Int>("ActionAxis", &B::GetActionAxis, &B::SetActionAxis, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 1);
    // An exponent, not a count: 0 leaves the direction free, 1 gives 1 << 3 = 8 directions and 2
    // gives 16.
    c.Property<CF::PRT_Int>("NumQuantizationExponent", &B::GetNumQuantizationExponent,
                            &B::SetNumQuantizationExponent, 1)
        .AddMeta<CF::MetaMinMaxInt>(0, MaxQuantizationExponent)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BouncerQuantizationExponent"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_Bool>("UseFlipInEvent", &B::GetUseFlipInEvent, &B::SetUseFlipInEvent, false);
    c.Property<CF::PRT_String>("MatToFlipFourCC", &B::GetMatToFlipFourCC, &B::SetMatToFlipFourCC,
                               System::TString("FLIP"));
    c.Property<CF::PRT_ManagedPtr>("FlipMaterial", &B::GetFlipMaterial, &B::SetFlipMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Response(SpecialMessage, &B::OnSpecial, "OnSpecial");
}

void Bouncer::OnInitialized()
{
    Animated::OnInitialized();
    m_Flipped = false;
}

// Picks the row of the transform used as bounce axis, 0 for x and 1 for y; the clamp keeps a
// stored value outside the range from selecting another row.
int Bouncer::GetActionRow() const
{
    return std::clamp(m_ActionAxis, 0, 1);
}

std::int32_t Bouncer::GetQuantizationExponent() const
{
    return std::clamp(m_NumQuantizationExponent, 0, MaxQuantizationExponent);
}

bool Bouncer::CanBeTouchedBy(Piece* piece)
{
    // The class test must precede the cast below, since OnTouchedBy relies on the same cast
    // without testing again.
    if (!piece || piece->IsGrabbed() ||
        !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Animated::StaticClassId))
        return false;
    auto* body = static_cast<Animated*>(piece);
    // A fixed piece is turned away here, before a velocity is computed for it.
    return body->CanBeBounced() && !body->GetFixed();
}

// Besides returning the velocity, points animation at one of this object's own strings, so the
// pointer is good only while the bouncer lives. A circle bounces along the line from its centre to
// the contact; other shapes bounce along their action axis, to whichever side the contact lies on.
Math::Vec2 Bouncer::ComputeBounce(const Math::Vec2& contact, const Math::Vec2& otherOrigin,
                                  const Math::Vec2& otherVelocity, const System::TString*& animation)
{
    const Math::Vec3 origin3 = GetBodyOrigin();
    const Math::Vec2 away(contact.x - origin3.x, contact.y - origin3.y);
    Math::Vec2 d;
    animation = &m_BounceLeftAnim;
    if (GetShapeType() == ST_Circle)
        d = away.Normalized();
    else
    {
        const Math::Vec3 axis = GetTransform().GetVector(GetActionRow());
        d = Math::Vec2(axis.x, axis.y);
        // A negative dot product means the contact is on the far side of the axis, so the
        // direction is reversed and the right animation chosen. A circle never gets here and keeps
        // the left one.
        if (d.x * away.x + d.y * away.y < 0.0f)
        {
            d = Math::Vec2(-d.x, -d.y);
            animation = &m_BounceRightAnim;
        }
    }
    // The incoming velocity only bends the direction, because the sum is normalized: force 100
    // along (1, 0) with a velocity of (0, -50) scaled by 0.2 gives (100, -10), hence about (0.995,
    // -0.1).
    d = Math::Vec2(m_BounceForce * d.x + m_SourceVelocityScale * otherVelocity.x,
                   m_BounceForce * d.y + m_SourceVelocityScale * otherVelocity.y)
            .Normalized();

    if (const std::int32_t e = GetQuantizationExponent(); e > 0)
    {
        const float n = static_cast<float>(1 << (e + 2));
        // The arguments are x then y, so the angle runs from +y, and the sine and cosine below are
        // swapped to match. With 8 directions, (0.6, 0.8) has the angle 0.644, which scales to
        // 4.82 and rounds to k = 5; that is a quarter of Pi, or (0.707, 0.707). k = 0 and k = n
        // both mean straight down.
        const float a = std::atan2(d.x, d.y);
        const float k = std::floor(((a / Math::Pi + 1.0f) * 0.5f) * n + 0.5f);
        const float snapped = (2.0f * k / n - 1.0f) * Math::Pi;
        d = Math::Vec2(std::sin(snapped), std::cos(snapped));
    }

    // The spread comes after the snapping, so a snapped direction can still deviate. Both numbers
    // are drawn even when the spread is zero, so the count taken from the deterministic generator
    // does not depend on that setting.
    const float r1 = System::Deterministic::RandRange(-1.0f, 1.0f);
    d.x += r1 * m_VelDirAddedRandom.x;
    const float r2 = System::Deterministic::RandRange(-1.0f, 1.0f);
    d.y += r2 * m_VelDirAddedRandom.y;
    d.Normalize();
    Math::Vec2 velocity(m_BounceForce * d.x, m_BounceForce * d.y);

    // Read only when the search succeeds; otherwise the computed bounce stands. Gravity is passed
    // with its sign turned, positive when it points down.
    Math::Vec2 aimed;
    if (TargetHelper::FindBestTarget(otherOrigin, velocity, -GetLevelGravity().y, m_Targets, &aimed))
        velocity = aimed;
    return velocity;
}

void Bouncer::OnTouchedBy(Piece* piece, const Msg::Message& touch)
{
    if (!piece)
        return;
    // Only animated pieces get here (CanBeTouchedBy).
    auto* other = static_cast<Animated*>(piece);
    const Math::Vec3 contact3 = touch.GetTransformData().GetVector(0);
    const Math::Vec2 contact(contact3.x, contact3.y);
    const System::TString* animation = nullptr;
    const Math::Vec2 velocity =
        ComputeBounce(contact, other->GetBodyOrigin2D(), other->GetLinearVelocity(), animation);
    other->SetLinearVelocity(velocity, 1);
    PlayBounceAnimation(contact, *animation);
    PlaySound(System::TString("bounces"), SG_Last);
    other->PlaySoundAtVolume(System::TString("bounce"), 2.0f, SG_Last);
}

// Does nothing while a scripted action is present, so a quick second touch still gets its velocity
// and sounds but does not restart the animation.
void Bouncer::PlayBounceAnimation(const Math::Vec2& /*position*/, const System::TString& animation)
{
    if (GetScriptedAction())
        return;
    auto* play = new ScriptedActionPlayAnim(animation, false, 1.0f);
    auto* sequence = new ScriptedSequence();
    sequence->AddAction(play);
    SetScriptedAction(sequence, false);

    const System::EntityId self = GetId();
    // The material either waits for the animation's "flipin" event or goes on at once; in both
    // cases "flipout" takes it off.
    if (m_UseFlipInEvent)
        play->AddAnimEvent(self, BouncerStep("Flipin"), 0.0f, System::TString("flipin"));
    else if (m_FlipMaterial.GetId() != 0)
        SetFlipped(GetFlipTag(), m_FlipMaterial.GetId());
    play->AddAnimEvent(self, BouncerStep("Flipout"), 0.0f, System::TString("flipout"));
}

void Bouncer::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (m_FlipMaterial.GetId() == 0)
        return;
    const System::TString& label = message.GetScriptLabel();
    if (label == "Flipin")
        SetFlipped(GetFlipTag(), m_FlipMaterial.GetId());
    else if (label == "Flipout")
        SetFlipped(GetFlipTag(), 0);
}

void Bouncer::SetFlipped(System::FourCC tag, System::EntityId material)
{
    New3D::MeshInstance* model = GetModel().Get();
    if (!model)
        return;
    if (material != 0)
    {
        // A repeated flip-in must not install a second override, since a single removal follows.
        // Without a model the method returns early and m_Flipped keeps its value.
        if (!m_Flipped)
            model->SetMaterialOverride(tag, material);
        m_Flipped = true;
    }
    else if (m_Flipped)
    {
        model->RemoveMaterialOverride(tag);
        m_Flipped = false;
    }
}

void Bouncer::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/, bool /*fromEditor*/)
{
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Color green(0.0f, 1.0f, 0.0f, 1.0f);
    const Math::Vec3 origin = GetBodyOrigin();
    // The drawn reach grows with the force: at force 100 it extends 10 units past the radius.
    const float r = GetRadius() + m_BounceForce / 10.0f;
    const std::int32_t e = GetQuantizationExponent();
    if (e <= 0)
    {
        drawer.DrawCircle(origin, r, green, Math::Vec3(0.0f, 0.0f, 1.0f), 20, 0.0f);
        return;
    }
    const int n = 1 << (e + 2);
    for (int k = 0; k < n; ++k)
    {
        // These angles start at +x and those in ComputeBounce at +y, but n is a multiple of 4, so
        // the spokes still show exactly the snapped directions.
        const float a = 2.0f * Math::Pi * static_cast<float>(k) / static_cast<float>(n);
        drawer.DrawLine(origin, origin + Math::Vec3(r * std::cos(a), r * std::sin(a), 0.0f), green, 0.0f);
    }
}

} // namespace Vorn
