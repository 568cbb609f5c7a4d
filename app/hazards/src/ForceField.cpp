/*
 * Drives a fan that blows bodies along its field direction, draws them in from behind and, if set
 * to, kills with its blades. The speed of one animation leaf doubles as the fan's power: Update
 * moves it toward a target, and the forces, wind effects, contact filter, blades and sound all
 * follow it. Forces cover the full configured ranges, while the wind effects are cut back to the
 * nearest ray hit. Fans share one sound channel through two static members, so each must withdraw
 * its share when it ends. OnInitialized has to come first, since it creates the leaves and the
 * blade box.
 */
#include "Vorn/ForceField.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Flatland/Geometry.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "New3D/MeshInstance.h"
#include "Sound/ISoundManager.h"
#include "System/Chronometer.h"
#include "System/Deterministic.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "System/Random.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/ICreature.h"
#include "Vorn/IGame.h"
#include "Vorn/ITargetLauncher.h"
#include "Vorn/KillerParts.h"
#include "Vorn/OrientedRect.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// The frame at this tag places the field: its position is where the wind starts and its third
// vector is the way it blows.
const System::FourCC FieldTag("FIEL");
const System::FourCC KillCornerTag("KIL0");
const System::FourCC OtherKillCornerTag("KIL1");
const System::FourCC WindTag("WAVO");
constexpr int WindColorIndex = 5;
constexpr int BladeKind = 2;
// Above this power the fan blows; from it on its blades kill.
constexpr float BlowingPower = 0.2f;
constexpr float SilentVolume = 0.0001f;
constexpr float CentrePan = 128.0f;
// Shorter ranges are not measured: the wind effect takes the whole range.
constexpr float ShortestMeasuredRange = 3.0f;
// The wind effects' models are this long at scale 1.
constexpr float WindEffectLength = 35.0f;

Math::Vec2 Flat(const Math::Vec3& v)
{
    return Math::Vec2(v.x, v.y);
}

// Starts from the parent frame, so without a model the answer is the parent's own position.
Math::Vec3 TagPosition(const New3D::MeshInstance* model, System::FourCC tag, const Math::Mat4& parent)
{
    Math::Mat4 at = parent;
    if (model)
        model->EvaluateTagBeforePrepare(tag, nullptr, parent, &at);
    return at.GetPosition();
}

} // namespace

// The sum of the fans' whole-number shares. Integers make each later subtraction exact, so the sum
// returns to 0 when the last fan falls silent, where floats could leave a remainder that keeps the
// sound alive.
std::int32_t ForceField::s_SoundSum = 0;
// The channel that plays for the fans together, or -1 while there is none.
std::int32_t ForceField::s_SoundChannel = -1;

CF_IMPLEMENT_CLASS(ForceField, "ForceField", 1)

void ForceField::Describe(CF::ClassBuilder<ForceField>& c)
{
    using F = ForceField;
    const System::TString editable("editable");
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &F::GetArrowMaterial, &F::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Float>("BlowForce", &F::GetBlowForce, &F::SetBlowForce, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 600.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWFFFORCENAME"));
    c.Property<CF::PRT_Float>("BlowOutRange", &F::GetBlowOutRange, &F::SetBlowOutRange, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 75.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWFFOUTRANGENAME"));
    c.Property<CF::PRT_Float>("BlowInRange", &F::GetBlowInRange, &F::SetBlowInRange, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 50.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SUCKFFINRANGENAME"));
    c.Property<CF::PRT_Float>("BlowHeight", &F::GetBlowHeight, &F::SetBlowHeight, 3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Bool>("Kills", &F::GetKills, &F::SetKills, false);
    // With the default of 0 nothing is let through on account of its size, since the test asks for
    // a radius below this.
    c.Property<CF::PRT_Float>("MaxRadiusThatCanGoThrough", &F::GetMaxRadiusThatCanGoThrough,
                              &F::SetMaxRadiusThatCanGoThrough, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 50.0f);
    c.Property<CF::PRT_String>("FieldOutEffect", &F::GetFieldOutEffect, &F::SetFieldOutEffect);
    c.Property<CF::PRT_String>("FieldInEffect", &F::GetFieldInEffect, &F::SetFieldInEffect);
    c.Property<CF::PRT_String>("BlurAnim", &F::GetBlurAnim, &F::SetBlurAnim);
    c.Property<CF::PRT_String>("DoAnim", &F::GetDoAnim, &F::SetDoAnim);
    c.Property<CF::PRT_Float>("ArrowEndSize", &F::GetArrowEndSize, &F::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowAlpha", &F::GetArrowAlpha, &F::SetArrowAlpha, 0.8f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &F::GetArrowGurth, &F::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &F::GetArrowVInc, &F::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &F::GetArrowChronometerScale,
                              &F::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Bool>("StartOn", &F::GetStartOn, &F::SetStartOn, false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:STARTON"));
    c.Response(TouchEvent, &F::OnTouch, "OnTouch");
    c.Response(Game::GameOverMessage, &F::onGameFinished_, "onGameFinished_");
    c.Response(Game::SuccessMessage, &F::onGameFinished_, "onGameFinished_");
}

ForceField::~ForceField()
{
    // A fan taken out of the level takes its share of the sound with it.
    UpdateFanSound(0.0f);
}

void ForceField::OnInitialized()
{
    Colored::OnInitialized();
    // Leaves from an earlier initialisation are dropped first, because the pointers are
    // overwritten below.
    DeleteLeafUnlessHeld(m_DoAnimation);
    DeleteLeafUnlessHeld(m_BlurAnimation);
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_DoAnimation = new Anim::AnimLeafKeyFramedAnimation(group, m_DoAnim, false);
    m_DoAnimation->SetSpeed(0.0f);
    m_BlurAnimation = new Anim::AnimLeafKeyFramedAnimation(group, m_BlurAnim, false);
    m_BlurAnimation->SetSpeed(0.0f);
    if (m_Kills)
    {
        // An identity parent yields the corners in the fan's own space; OnTouch moves the box into
        // the world, so it follows a turning fan. Corners at x 2 and 6 give a centre of 4 and a
        // half size of 2. Without a model the box has no size.
        const New3D::MeshInstance* model = GetModel().Get();
        const Math::Vec3 k0 = TagPosition(model, KillCornerTag, Math::Mat4::Identity);
        const Math::Vec3 k1 = TagPosition(model, OtherKillCornerTag, Math::Mat4::Identity);
        m_KillBoxCentre = (k0 + k1) * 0.5f;
        m_KillBoxCentre.z = 0.0f;
        m_KillBoxHalfSize = Math::Vec2(std::fabs(k0.x - k1.x) * 0.5f, std::fabs(k0.y - k1.y) * 0.5f);
    }
    // Stays zero until Update first blows; CutRope adds it to its random push.
    m_FieldDirection = Math::Vec2(0.0f, 0.0f);
    m_OutEffectLength = m_BlowOutRange;
    m_InEffectLength = m_BlowInRange;
    m_IsOn = m_StartOn;
}

void ForceField::OnDestructed()
{
    DeleteLeafUnlessHeld(m_DoAnimation);
    DeleteLeafUnlessHeld(m_BlurAnimation);
    Colored::OnDestructed();
}

void ForceField::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    for (VornObject* object : GetObjects())
    {
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    }
    PlayAnimation(m_DoAnimation, 1.0f, 1.0f);
    PlayOnMainBlender(m_BlurAnimation, 0.0f);
}

void ForceField::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Animated::CameraUpdate(camera, flags);
}

// The leaf's speed is where the power is stored, so whatever sets that speed also changes the wind
// and the blades. Without a leaf the fan counts as stopped.
float ForceField::GetPower() const
{
    return m_DoAnimation ? m_DoAnimation->GetSpeed() : 0.0f;
}

Math::Mat4 ForceField::FieldFrame() const
{
    Math::Mat4 frame = GetConcatTransform();
    if (const New3D::MeshInstance* model = GetModel().Get())
        model->EvaluateTagBeforePrepare(FieldTag, nullptr, GetConcatTransform(), &frame);
    return frame;
}

// An id of 0 means the effect was not added yet. Hiding keeps the ids, so ShowWindEffect can bring
// the same effects back.
void ForceField::HideWindEffects()
{
    if (m_OutEffectId != 0)
        SetEffectVisible(m_OutEffectId, false);
    if (m_InEffectId != 0)
        SetEffectVisible(m_InEffectId, false);
}

void ForceField::ShowWindEffect(const System::TString& effect, std::uint32_t& id, float length)
{
    if (effect.empty())
        return;
    Math::Mat4 stretch = Math::Mat4::Identity;
    // Just the second axis is scaled, so the stream changes in length but not in thickness: a
    // length of 17.5 gives 17.5 / 35 = 0.5.
    stretch.SetVector(1, Math::Vec3(0.0f, length / WindEffectLength, 0.0f));
    if (id == 0)
    {
        id = AddEffect(effect, WindTag, stretch, true);
        return;
    }
    SetEffectVisible(id, true);
    SetEffectMatrix(id, stretch);
}

void ForceField::Update(float dt)
{
    Triggerable::Update(dt);
    if (!IsInGame() || !m_DoAnimation)
    {
        HideWindEffects();
        return;
    }
    m_RangeTimer -= dt;
    // A fan with a colour index of 0 or less, or one switched on, heads for full power; otherwise
    // the channel sets the target.
    const float target = (GetColorIndex() <= 0 || m_IsOn) ? 1.0f : GetChannelValue();
    // Power changes by at most 1 per 1000 units of dt, and both branches stop at the target
    // instead of passing it: from 0.95 with a dt of 100 the sum is 1.05, so it lands on 1.
    const float step = dt / 1000.0f;
    float power = m_DoAnimation->GetSpeed();
    if (power < target)
        power = power + step >= target ? target : power + step;
    else
        power = power - step <= target ? target : power - step;
    m_DoAnimation->SetSpeed(power);
    if (m_BlurAnimation)
        m_BlurAnimation->SetNormalizedTime(power, 0.0f);
    // Comes before the exit for weak power, because a fan that slows down must still hand back its
    // share of the sound.
    UpdateFanSound(power);
    IGame* game = GetGame();
    if (!IsInGame() || !(power > BlowingPower) || !game)
    {
        HideWindEffects();
        return;
    }
    UpdateEffectRanges(dt);
    const Math::Mat4 frame = FieldFrame();
    const Math::Vec2 origin = Flat(frame.GetPosition());
    m_FieldDirection = Flat(frame.GetVector(2));
    const Math::Vec2 none(0.0f, 0.0f);
    const Math::Vec2 unit(1.0f, 1.0f);
    if (m_BlowOutRange > 0.0f)
    {
        // The force uses the whole configured range; the measured length goes to the effect alone.
        game->ApplyAreaForce(PR_Wind, origin, origin, m_BlowOutRange, m_BlowHeight, power * m_BlowForce,
                             GetId(), m_FieldDirection, true, none, unit);
        ShowWindEffect(m_FieldOutEffect, m_OutEffectId, m_OutEffectLength);
    }
    if (m_BlowInRange > 0.0f)
    {
        // Direction and strength are both negated. The area lies behind the fan, but the two signs
        // cancel, so the push there still points along the field and toward the fan.
        game->ApplyAreaForce(PR_Wind, origin, origin, m_BlowInRange, m_BlowHeight, -power * m_BlowForce,
                             GetId(), -m_FieldDirection, true, none, unit);
        ShowWindEffect(m_FieldInEffect, m_InEffectId, m_InEffectLength);
    }
}

void ForceField::UpdateEffectRanges(float /*dt*/)
{
    if (m_RangeTimer > 0.0f)
        return;
    // A draw of 0 waits 1000 / 4 = 250 and a draw of 2147483648 waits 1000 / 5 = 200, so fans
    // started together drift apart instead of casting their rays in the same update.
    m_RangeTimer = 1000.0f / (4.0f + static_cast<float>(Trand(0)) * (1.0f / 2147483648.0f));
    IGame* game = GetGame();
    const Math::Mat4 frame = FieldFrame();
    const Math::Vec2 origin = Flat(frame.GetPosition());
    const Math::Vec2 direction = Flat(frame.GetVector(2));
    const auto measure = [game, &origin](const Math::Vec2& towards, float range)
    {
        if (!(range > ShortestMeasuredRange) || !game)
            return range;
        World2D::ContactInfo hit;
        if (game->RayCastClosest(origin, origin + towards * range, &hit, nullptr, 0.0f))
            return (hit.point - origin).Length();
        return range;
    };
    m_OutEffectLength = measure(direction, m_BlowOutRange);
    m_InEffectLength = measure(-direction, m_BlowInRange);
}

// Replaces this fan's share in the common sum, then starts, adjusts or stops the common channel to
// match. Passing 0 withdraws the fan, and repeating that changes the sum no further.
void ForceField::UpdateFanSound(float power)
{
    // No power asks nothing of the level: the destructor runs this when the level may be gone.
    const float volume =
        (power > 0.0f && !m_GameFinished && IsInGame()) ? ComputeSoundVolume() * power : 0.0f;
    const int share = std::clamp(static_cast<int>(volume * FullShare + 0.5f), 0, FullShare);
    s_SoundSum += share - m_SoundShare;
    m_SoundShare = share;
    // The square root makes the first fan count most: one at full share gives 0.5 * sqrt(1/3),
    // about 0.29, and three or more reach the limit of 0.5.
    const float g = 0.5f * std::min(1.0f, std::sqrt(static_cast<float>(s_SoundSum) / (3.0f * FullShare)));
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (g > SilentVolume)
    {
        if (!sounds)
            return;
        // An open channel is just retuned; playing again here would lay a second sound over the
        // first.
        if (s_SoundChannel != -1)
        {
            sounds->SetVolume(s_SoundChannel, ToSoundVolume(g));
            return;
        }
        const auto cue = GetSoundCues().find(System::TString(BlowCue));
        if (cue != GetSoundCues().end())
            s_SoundChannel =
                sounds->PlaySound(cue->second.Instance, ToSoundVolume(g), CentrePan, 1.0f, true, -1, false);
        return;
    }
    if (s_SoundChannel == -1)
        return;
    if (sounds)
        sounds->StopChannel(s_SoundChannel);
    s_SoundChannel = -1;
}

void ForceField::onGameFinished_(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    // Set before the call and left set, so later updates, which still pass in their power, add
    // nothing to the sound.
    m_GameFinished = true;
    UpdateFanSound(0.0f);
}

int ForceField::GetInteractionType()
{
    return GetColorIndex() == WindColorIndex ? 1 : 0;
}

// Flips the switch; Update then carries the power to its new target over time. Switching off hands
// control back to the channel, which may keep the fan running.
void ForceField::OnGrabbed(int /*cursor*/)
{
    Tprintf("fan push\n");
    m_IsOn = !m_IsOn;
    PlaySound(System::TString("switch"), SG_Last);
}

void ForceField::OnGrabReleased()
{
    Tprintf("fan release\n");
}

bool ForceField::IsTriggered()
{
    return GetColorIndex() > 0 && (m_IsOn || IsChannelAbove(BlowingPower));
}

bool ForceField::AcceptsContactWith(RigidBody* other)
{
    if (VornObject* main = other->GetMainObject())
    {
        // Both radius and depth must be below the limit for a body to pass. A main object without
        // a shape counts as radius 0.
        const Flatland::Geometry* shape = main->GetGeometry();
        const float radius = shape ? shape->GetRadius() : 0.0f;
        if (radius < m_MaxRadiusThatCanGoThrough && other->GetDepth() < m_MaxRadiusThatCanGoThrough)
            return false;
    }
    if (GetPower() > BlowingPower &&
        CF::ClassFactory::Inst().InheritsFrom(other->GetClassId(), ICreature::ClassId))
        return false;
    return Animated::AcceptsContactWith(other);
}

void ForceField::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* touched = static_cast<RigidBody*>(message.GetVoidData());
    if (!m_Kills || !(GetPower() >= BlowingPower) || !touched || touched->GetParent() != 0)
        return;
    const Math::Mat4& world = GetConcatTransform();
    const Math::Vec2 centre = Flat(world.TransformPoint(m_KillBoxCentre));
    const Math::Vec2 axisX = Flat(world.GetVector(0));
    const Math::Vec2 axisY = Flat(world.GetVector(1));
    const Math::Vec2 size = m_KillBoxHalfSize * 2.0f;
    const Math::Vec3 contact = message.GetTransformData().GetVector(0);
    // Tests the point of contact and not the whole body, so touching the fan outside its blade box
    // does not kill.
    if (PointNearOrientedRect(centre, axisX, axisY, size, Flat(contact), 0.0001f))
        PostKillMessage(GetId(), touched->GetId(), BladeKind, System::TString("death_blow"), contact);
    // Checked apart from the kill, because a rope can have pieces among the blades even when this
    // contact point is not.
    if (CF::ClassFactory::Inst().InheritsFrom(touched->GetClassId(), ITargetLauncher::RopeClassId))
        CutRope(*touched, centre, axisX, axisY, size);
}

void ForceField::CutRope(RigidBody& rope, const Math::Vec2& centre, const Math::Vec2& axisX,
                         const Math::Vec2& axisY, const Math::Vec2& size)
{
    RigidBody::ObjectList& objects = rope.GetObjects();
    for (unsigned index = 0; index < objects.size(); ++index)
    {
        VornObject* object = objects[index];
        if (!object || !object->GetGeometry())
            continue;
        // The piece's own radius is the tolerance, so it is cut as soon as its edge reaches the
        // box.
        if (!PointNearOrientedRect(centre, axisX, axisY, size, object->GetPosition(),
                                   object->GetGeometry()->GetRadius()))
            continue;
        rope.DestroyObjectJoints(index);
        const float a = System::Deterministic::RandFloat();
        const float b = System::Deterministic::RandFloat();
        // The random part runs from -1 to 1 on both axes, and half the field direction tilts it
        // downwind. The mass factor below gives light and heavy pieces the same acceleration: with
        // a BlowForce of 50 it is 1000 times r.
        const Math::Vec2 r = Math::Vec2(2.0f * a - 1.0f, 2.0f * b - 1.0f) + m_FieldDirection * 0.5f;
        object->AddForce(r * (object->GetMass() * m_BlowForce * 20.0f));
    }
}

void ForceField::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/,
                             bool /*fromEditor*/)
{
    const Math::Mat4 frame = FieldFrame();
    const Math::Vec3 direction = frame.GetVector(2);
    ReachArrowLook look;
    look.EndSize = m_ArrowEndSize;
    look.Gurth = m_ArrowGurth * m_BlowForce;
    // The mask keeps the clock below 2^24, where a float holds whole numbers exactly; larger
    // values would lose their low bits and make the texture jerk.
    look.TextureStart = -m_ArrowChronometerScale * static_cast<float>(TChronometer() & 0xFFFFFEu);
    look.TextureStep = m_ArrowVInc;
    look.Alpha = m_ArrowAlpha;
    look.Material = m_ArrowMaterial.GetId();
    // The arrow begins behind the fan, at the far end of the inward range: with ranges of 5 and 50
    // it is 55 long.
    DrawReachArrow(*this, frame.GetPosition() - direction * m_BlowInRange, Flat(direction),
                   m_BlowOutRange + m_BlowInRange, look);
}

} // namespace Vorn
