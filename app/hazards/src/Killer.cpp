/*
 * Runs a crusher that strikes from its home along one direction and then returns, as a machine of
 * four states: Idle, Falling, Crushing and GoingBack. An attack starts from a victim search, a
 * channel value or a trigger message. A moving killer travels by velocities set in Update, and
 * touches or distance end its stages; one that does not move is carried through them by animation
 * end events that arrive in OnSpecial. OnGameStart must run before Update, because the home point
 * and start heading it records are what distances and angles are measured against.
 */
#include "Vorn/Killer.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/AABB.h"
#include "Math/Line.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "System/Deterministic.h"
#include "Vorn/Character.h"
#include "Vorn/CollisionModel.h"
#include "Vorn/Countdown.h"
#include "Vorn/GameManager.h"
#include "Vorn/ICreature.h"
#include "Vorn/IGame.h"
#include "Vorn/KillerParts.h"
#include "Vorn/OrientedRect.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/Trigger.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"

#include <cmath>

namespace Vorn
{

namespace
{

const System::FourCC DamageTag("DAMA");
constexpr int CrushKind = 5;
constexpr int CreaturesForAchievement = 15;
// Closer than this to home, going back has no direction to head in.
constexpr float AtHome = 0.0001f;

float ClampBlend(float x, float lo, float hi)
{
    // The low bound is tested first and so wins if lo is above hi, a case std::clamp leaves
    // undefined.
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

// The share of full speed over a slow-down distance; none without one.
float BlendFactor(float distance, float blend)
{
    // With a blend of 5, a distance of 2 gives 0.4 and a distance of 0.1 is raised to 0.5, giving
    // 0.1. The floor keeps the speed from fading to nothing just short of the goal, which would
    // then not be reached.
    return blend > 0.0f ? ClampBlend(distance, 0.5f, blend) / blend : 1.0f;
}

} // namespace

CF_IMPLEMENT_CLASS(Killer, "Killer", 1)

void Killer::Describe(CF::ClassBuilder<Killer>& c)
{
    using K = Killer;
    const System::TString editable("editable");
    c.Property<CF::PRT_Float>("SpeedScale", &K::GetSpeedScale, &K::SetSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.5f, 3.0f)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"))
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SPEEDNAME"));
    c.Property<CF::PRT_Float>("Reach", &K::GetReach, &K::SetReach, 15.0f)
        .AddMeta<CF::MetaMinMaxFloat>(5.0f, 50.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:REACHNAME"));
    c.Property<CF::PRT_Float>("PenaltyVelocity", &K::GetPenaltyVelocity, &K::SetPenaltyVelocity, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 150.0f);
    // Both corners default to the origin. A tagged box in the collision model overwrites them in
    // OnCollisionModelLoaded.
    c.Property<CF::PRT_Vec3>("DamageZoneMin", &K::GetDamageZoneMin, &K::SetDamageZoneMin, Math::Vec3(0, 0, 0))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("DamageZoneMax", &K::GetDamageZoneMax, &K::SetDamageZoneMax, Math::Vec3(0, 0, 0))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    // The part of the reach that must be covered on the way back before a new attack may start:
    // with 0.7 and a reach of 15, the killer is ready within 4.5 of home.
    c.Property<CF::PRT_Float>("ReattackRatio", &K::GetReattackRatio, &K::SetReattackRatio, 0.7f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("ReachTolerance", &K::GetReachTolerance, &K::SetReachTolerance, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 20.0f);
    c.Property<CF::PRT_Float>("CheckWait", &K::GetCheckWait, &K::SetCheckWait, 66.6667f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("ActionThickness", &K::GetActionThickness, &K::SetActionThickness, 7.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 100.0f);
    c.Property<CF::PRT_Float>("StuckDuration", &K::GetStuckDuration, &K::SetStuckDuration, 1500.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("StuckRadius", &K::GetStuckRadius, &K::SetStuckRadius, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // Given in the killer's own space; UpdateWorldDirection turns it into the world heading used
    // for movement.
    c.Property<CF::PRT_Vec2>("Direction", &K::GetDirection, &K::SetDirection, Math::Vec2(0.0f, -1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(-1.0f, -1.0f), Math::Vec2(1.0f, 1.0f));
    // The same id serves as the default and as the base class that a chosen class must inherit
    // from.
    c.Property<CF::PRT_ClassId>("Attacked", &K::GetAttacked, &K::SetAttacked, System::ClassId(0x0671B441))
        .AddMeta<CF::MetaInheritsFrom>(System::ClassId(0x0671B441));
    c.Property<CF::PRT_Float>("FallVelocity", &K::GetFallVelocity, &K::SetFallVelocity, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("TakeoffVelocity", &K::GetTakeoffVelocity, &K::SetTakeoffVelocity, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinDistForAction", &K::GetMinDistForAction, &K::SetMinDistForAction, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrivedDist", &K::GetArrivedDist, &K::SetArrivedDist, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrivedAngle", &K::GetArrivedAngle, &K::SetArrivedAngle, 0.02f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 0.5f);
    c.Property<CF::PRT_Bool>("HasDamage", &K::GetHasDamage, &K::SetHasDamage, false);
    c.Property<CF::PRT_Float>("AnimDamage", &K::GetAnimDamage, &K::SetAnimDamage, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("EndBlendDist", &K::GetEndBlendDist, &K::SetEndBlendDist, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("StartBlendDist", &K::GetStartBlendDist, &K::SetStartBlendDist, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_String>("IdleAnim", &K::GetIdleAnim, &K::SetIdleAnim, System::TString("idle"));
    c.Property<CF::PRT_String>("FallAnim", &K::GetFallAnim, &K::SetFallAnim, System::TString("fall"));
    c.Property<CF::PRT_String>("CrushAnim", &K::GetCrushAnim, &K::SetCrushAnim, System::TString("crush"));
    c.Property<CF::PRT_String>("TakeoffAnim", &K::GetTakeoffAnim, &K::SetTakeoffAnim,
                               System::TString("takeoff"));
    c.Property<CF::PRT_Float>("ArrowEndSize", &K::GetArrowEndSize, &K::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowAlpha", &K::GetArrowAlpha, &K::SetArrowAlpha, 0.8f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &K::GetArrowGurth, &K::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &K::GetArrowVInc, &K::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &K::GetArrowChronometerScale,
                              &K::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &K::GetArrowMaterial, &K::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Response(SpecialMessage, &K::OnSpecial, "OnSpecial");
    c.Response(TouchEvent, &K::OnTouch, "OnTouch");
    c.Response(Trigger::TriggerMessage, &K::OnTrigger, "OnTrigger");
}

// Creates the four leaves and chains them by end events. The labels must match the ones OnSpecial
// compares against, or the killer stays in the state it has reached.
void Killer::OnInitialized()
{
    Colored::OnInitialized();
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_IdleLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_IdleAnim, false);
    m_FallLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_FallAnim, false);
    m_CrushLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_CrushAnim, false);
    m_TakeoffLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_TakeoffAnim, false);
    // A fixed killer has no travel that could end in a hit, so the end of its fall animation
    // starts the crush.
    if (GetFixed())
        AddEndEvent(m_FallLeaf, GetId(), "Crush");
    AddEndEvent(m_CrushLeaf, GetId(), "Backup");
    AddEndEvent(m_TakeoffLeaf, GetId(), "Idle");
    m_Triggered = false;
}

void Killer::OnDestructed()
{
    DeleteLeafUnlessHeld(m_IdleLeaf);
    DeleteLeafUnlessHeld(m_FallLeaf);
    DeleteLeafUnlessHeld(m_CrushLeaf);
    DeleteLeafUnlessHeld(m_TakeoffLeaf);
    Colored::OnDestructed();
}

void Killer::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    for (VornObject* object : GetObjects())
    {
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    }
    // A random starting phase keeps killers placed side by side from idling in step.
    m_IdleLeaf->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
    PlayAnimation(m_IdleLeaf, m_SpeedScale, 1.0f);
    m_FallLeaf->SetSpeed(m_SpeedScale);
    m_CrushLeaf->SetSpeed(m_SpeedScale);
    m_CheckTimer = 0.0f;
    if (VornObject* main = GetMainObject())
    {
        // Held in place until StartAttack lets it go. With gravity off, the velocities set in
        // Update decide how it moves.
        main->SetFixed(true);
        main->SetGravityMode(false);
    }
    m_Home = Position2D();
    // The heading has to be fresh before it is copied, since KeepOnLine and the arrival test take
    // the copy as the upright pose.
    UpdateWorldDirection();
    m_StartHeading = m_WorldDirection;
}

Math::Vec2 Killer::Position2D() const
{
    const Math::Vec3 p = GetPosition();
    return Math::Vec2(p.x, p.y);
}

// Keeps the world heading in step with the body, so that a killer knocked askew can measure how
// far it has turned.
void Killer::TransformUpdated()
{
    Triggerable::TransformUpdated();
    UpdateWorldDirection();
}

void Killer::UpdateWorldDirection()
{
    m_WorldDirection = WorldDirectionOf(GetConcatTransform(), m_Direction);
}

// Advances the timers, steadies the body, runs the current state and last looks at the channel.
// The arrow's clock moves before the in-game test, so the helper arrow also scrolls outside play.
void Killer::Update(float dt)
{
    Triggerable::Update(dt);
    m_ArrowChronometer -= dt * m_SpeedScale * m_ArrowChronometerScale;
    if (!IsInGame())
        return;
    m_CheckTimer -= dt;
    m_StuckTimer -= dt;
    bool ready = false;
    SetAngularVelocity(0.0f);
    KeepOnLine();
    switch (m_State)
    {
    case Idle:
        ready = true;
        if (GetColorIndex() == 0 && IsTimeUp(m_CheckTimer))
        {
            m_CheckTimer = m_CheckWait;
            LookForVictim();
        }
        break;
    case Falling:
    {
        // Without movement there is nothing to steer here; the fall animation's end event leads on
        // to Crush.
        if (!IsMoving())
            break;
        const Math::Vec2 p = Position2D();
        // Progress is judged by leaving a circle around the last noted point. Each time the killer
        // gets out, the circle and the timer start anew; if it stays inside for the whole
        // StuckDuration, it gives up and turns back.
        if ((p - m_StuckPoint).Length() > m_StuckRadius)
        {
            m_StuckPoint = p;
            m_StuckTimer = m_StuckDuration;
        }
        else if (IsTimeUp(m_StuckTimer))
        {
            GoBack();
        }
        const float d = (p - m_Home).Length();
        // Slows down over the last stretch of the reach. With a reach of 15 and a blend of 5, at
        // distance 13 there are 2 left, so the factor is 0.4 and a FallVelocity of 50 becomes 20.
        const float c = BlendFactor(m_Reach - d, m_StartBlendDist);
        SetLinearVelocity(m_WorldDirection * (m_FallVelocity * m_SpeedScale * c), 0);
        if (d >= m_Reach - 0.0001f)
            GoBack();
        break;
    }
    case Crushing:
        break;
    case GoingBack:
    {
        const Math::Vec2 p = Position2D();
        const float d = (m_Home - p).Length();
        // How far the body is turned from its start heading, as the sine of the angle. Past a
        // right angle the sine would shrink again and make an upside-down killer look straight, so
        // 1 is used there.
        const float e = m_StartHeading.Dot(m_WorldDirection) < 0.0f
                            ? 1.0f
                            : std::fabs(m_StartHeading.Cross(m_WorldDirection));
        if (d < m_Reach * (1.0f - m_ReattackRatio) && IsMoving())
            ready = true;
        if (GetColorIndex() == 0 && ready && IsTimeUp(m_CheckTimer))
        {
            m_CheckTimer = m_CheckWait;
            LookForVictim();
        }
        // A search that started an attack left this state.
        if (!IsMoving() || m_State != GoingBack)
            break;
        // Both place and angle must fit. A killer that is home but still tilted stays in this
        // state while KeepOnLine turns it upright.
        if (d <= m_ArrivedDist + 0.0001f && e <= m_ArrivedAngle + 0.0001f)
        {
            Arrive();
        }
        else if (d > AtHome)
        {
            // Dividing by d makes the offset from home a unit vector, and the minus sign points it
            // homeward. At d = 1 with a blend of 2 and a TakeoffVelocity of 10 the speed is 5.
            const float k = -m_TakeoffVelocity * BlendFactor(d, m_EndBlendDist) * m_SpeedScale / d;
            SetLinearVelocity((p - m_Home) * k, 0);
        }
        break;
    }
    default:
        break;
    }
    // Kept for OnTrigger, whose messages arrive outside this method.
    m_Ready = ready;
    if (GetColorIndex() > 0 && ready)
    {
        // Two thresholds give one attack per rise of the channel: it strikes above 0.75 and is
        // armed again once the value is seen below 0.25 while ready. A value wavering around 0.75
        // therefore does not set off a series of attacks.
        if (GetChannelValue() > 0.75f && !m_Triggered)
        {
            StartAttack();
            return;
        }
        if (GetChannelValue() < 0.25f)
            m_Triggered = false;
    }
}

// Nudges the body back onto the line through home along the heading and turns it toward its start
// heading. It runs before the state switch, so a state that sets its own velocity does so after
// this correction.
void Killer::KeepOnLine()
{
    const Math::Line line(Math::Vec3(m_Home.x, m_Home.y, 0.0f),
                          Math::Vec3(m_WorldDirection.x, m_WorldDirection.y, 0.0f));
    const Math::Vec2 p = Position2D();
    const Math::Vec3 q = line.GetClosestPoint(Math::Vec3(p.x, p.y, 0.0f));
    // The offset to the nearest point on the line is used as a velocity, so the pull grows with
    // the drift and is zero on the line.
    SetLinearVelocity(GetLinearVelocity() + Math::Vec2(q.x - p.x, q.y - p.y), 0);
    const float cross = m_StartHeading.Cross(m_WorldDirection);
    float s = cross;
    // Beyond a right angle the turn runs at full rate. For unit headings, 30 degrees off gives a
    // sine of 0.5 and a rate of 0.75, while 150 degrees has the same sine but gets 1.5. Exactly
    // upside down the sine is 0, and the choice of 1 still gets the body moving.
    if (m_StartHeading.Dot(m_WorldDirection) < 0.0f)
        s = cross < 0.0f ? -1.0f : 1.0f;
    SetAngularVelocity(-1.5f * s);
}

bool Killer::IsOfAttackedClass(RigidBody& piece) const
{
    return CF::ClassFactory::Inst().InheritsFrom(piece.GetClassId(), m_Attacked);
}

void Killer::LookForVictim()
{
    // Stops short of the full reach by the tolerance: 15 - 2 = 13 with the defaults.
    Math::Vec2 far = m_Home + m_WorldDirection * (m_Reach - m_ReachTolerance);
    IGame* game = GetGame();
    if (!game)
        return;
    World2D::ContactInfo hit;
    // An obstacle in the way shortens the search, so victims beyond it do not set off an attack.
    // The killer itself is left out of the cast.
    if (game->RayCastClosest(m_Home, far, &hit, this, 0.0f))
        far = hit.point;
    const float length = (far - m_Home).Length();
    // With an obstacle this close there is no room to strike.
    if (!(length > m_MinDistForAction))
        return;
    const Math::Vec2 centre = (m_Home + far) * 0.5f;
    const Math::Vec2 across = -m_WorldDirection.RotatedPI2();
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    const Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (Entities::ClassOrder order :
         {Entities::EO_BeginUpdate, Entities::EO_DuringUpdate, Entities::EO_EndUpdate, Entities::EO_Limbo})
    {
        for (Entities::SceneEntity* entity : entities.GetUpdateList(order))
        {
            if (!entity || entity == this || !factory.InheritsFrom(entity->GetClassId(), m_Attacked))
                continue;
            // The search box is centred halfway along the path, so half the length covers it from
            // home to the far point. It is turned with the heading, which lets it follow a slanted
            // killer.
            if (!AABBOverlapsOrientedBox(entity->GetDynamicBBox(), centre, across, m_WorldDirection,
                                         m_ActionThickness, length * 0.5f))
                continue;
            StartAttack();
            break;
        }
    }
}

// Common entry for the search, the channel and the trigger. Setting m_Triggered here means that a
// channel still high after an attack begun in another way does not start a second one.
void Killer::StartAttack()
{
    m_Ready = false;
    m_Triggered = true;
    m_State = Falling;
    PlaySound(System::TString("attack"), SG_Last);
    PlayAnimation(m_FallLeaf, m_SpeedScale, 1.0f);
    // The timer has been running down since the last attack. Without a fresh start of both timer
    // and point, the first falling update could take the killer for stuck and send it back.
    m_StuckTimer = m_StuckDuration;
    m_StuckPoint = Position2D();
    if (IsMoving())
    {
        // The body was held since the start or the last arrival and could not travel unless
        // released.
        if (VornObject* main = GetMainObject())
            main->SetFixed(false);
    }
}

void Killer::Crush()
{
    m_State = Crushing;
    PlayAnimation(m_CrushLeaf, m_SpeedScale, 1.0f);
    PlaySound(System::TString("hits"), SG_Last);
}

// Used after a crush, on reaching the end of the travel, when stuck and when something blocks the
// way. A moving killer then ends in Arrive through Update, any other through the takeoff
// animation's end event.
void Killer::GoBack()
{
    m_State = GoingBack;
    PlayAnimation(m_TakeoffLeaf, m_SpeedScale, 1.0f);
}

void Killer::Arrive()
{
    m_State = Idle;
    PlayAnimation(m_IdleLeaf, m_SpeedScale, 1.0f);
    VornObject* main = GetMainObject();
    if (!main)
        return;
    // The main object sits away from the entity's position by the model offset, turned with the
    // body. Taking it off puts the entity itself on home: for a home x of 10 and an offset of 2,
    // the object goes to 8.
    const Math::Vec3 offset = GetConcatTransform().RotateVector(GetModelOffset());
    // Still, so that holding it does not let it drift off home.
    SetLinearVelocity(Math::Vec2(0.0f, 0.0f), 0);
    main->SetPosition(m_Home - Math::Vec2(offset.x, offset.y));
    if (IsMoving())
        main->SetFixed(true);
}

void Killer::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    const System::TString& label = message.GetScriptLabel();
    if (label == "Backup")
        GoBack();
    else if (label == "Crush")
        Crush();
    else if (label == "Idle" && !IsMoving())
        Arrive();
}

// Answers whether a piece is spared right now. A moving killer strikes while falling and crushing,
// one that does not move just while crushing. Pieces with a parent and pieces of other classes are
// spared throughout.
bool Killer::IsSafeFromCrush(RigidBody& piece)
{
    const bool striking = (m_State == Falling && IsMoving()) || m_State == Crushing;
    if (!striking || piece.GetParent() != 0 || !IsOfAttackedClass(piece))
        return true;
    const Math::Mat4& world = GetConcatTransform();
    Math::AABB zone;
    // The three low bits of the counter pick minimum or maximum per axis, so 5 is maximum x,
    // minimum y, maximum z. All eight corners are needed, because after a rotation any of them can
    // be outermost.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Math::Vec3 local((corner & 1) ? m_DamageZoneMax.x : m_DamageZoneMin.x,
                               (corner & 2) ? m_DamageZoneMax.y : m_DamageZoneMin.y,
                               (corner & 4) ? m_DamageZoneMax.z : m_DamageZoneMin.z);
        zone.Extend(world.TransformPoint(local));
    }
    const Math::AABB& box = piece.GetDynamicBBox();
    const bool meets = zone.min.x <= box.max.x && zone.max.x > box.min.x && zone.min.y <= box.max.y &&
                       zone.max.y > box.min.y && zone.min.z <= box.max.z && zone.max.z > box.min.z;
    return !meets;
}

void Killer::Kill(RigidBody& victim)
{
    ICreature* creature = AsCreature(&victim);
    // Read before the message goes out, as the test below compares life before and after it. It is
    // also false for a victim that is no creature, which keeps the null pointer from being used
    // there.
    const bool wasAlive = creature && creature->IsAlive();
    PostKillMessage(GetId(), victim.GetId(), CrushKind, System::TString(), Math::Vec3::Up);
    // Only a death this message caused counts: a crate or a corpse touching the killer again does not.
    if (!wasAlive || creature->IsAlive())
        return;
    Character::CountTowardAchievement(&ProfileSaveData::m_NumCreaturesBurnt, "burn_critters",
                                      CreaturesForAchievement);
    if (GetLevelTrap() != CI_None)
        GameManager::Inst().AddDeathReason(GetLevelTrap());
}

// Sorts a touch by order of weight: scenery ends a fall in a crush, a victim in the damage zone is
// killed, other contacts stop or push, and an idle killer may react to being hit. A kill returns
// early, so the victim does not also turn the killer back.
void Killer::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* touched = static_cast<RigidBody*>(message.GetVoidData());
    if (!touched || touched->GetIsStaticForRaycast())
    {
        if (m_State == Falling)
            Crush();
        return;
    }
    if (!IsSafeFromCrush(*touched))
    {
        Kill(*touched);
        return;
    }
    const int contact = message.GetIntData();
    if (m_State == Falling && contact != 0)
    {
        if (IsMoving())
        {
            const Math::Vec3 theirs = touched->GetConcatTransform().GetPosition();
            const Math::Vec3 ours = GetConcatTransform().GetPosition();
            // Only something ahead turns the killer back. The dot product is the distance along
            // the heading, so a body beside or behind it gives 0.1 or less and the fall goes on.
            if (Math::Vec2(theirs.x - ours.x, theirs.y - ours.y).Dot(m_WorldDirection) > 0.1f)
                GoBack();
        }
        // Things the killer does not attack are knocked along its path at a fixed speed, whatever
        // they weigh.
        if (!IsOfAttackedClass(*touched))
            touched->SetLinearVelocity(m_WorldDirection * m_PenaltyVelocity, 0);
        return;
    }
    if (m_State == Idle && !GetScriptedAction() && m_HasDamage && contact != 0 &&
        !IsOfAttackedClass(*touched))
    {
        const Math::Vec3 at = message.GetTransformData().GetVector(0);
        ReactToImpact(*this, *touched, Math::Vec2(at.x, at.y), m_AnimDamage);
    }
}

// Decides whether a contact counts as solid. Pieces about to be crushed are refused, so they do
// not hold the killer up while OnTouch deals with them.
bool Killer::AcceptsContactWith(RigidBody* other)
{
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // The class check must stay first, since the cast is valid for Animated pieces alone.
    if (factory.InheritsFrom(other->GetClassId(), Animated::StaticClassId) &&
        !static_cast<Animated*>(other)->GetCollideWithKiller())
        return false;
    if (!IsMoving())
    {
        if (m_State != Idle)
            return IsSafeFromCrush(*other);
        VornObject* theirs = other->GetMainObject();
        VornObject* ours = GetMainObject();
        // An idle killer that does not move lets attacked pieces pass at its own height or lower,
        // while those above it can rest on it.
        if (theirs && ours && !(theirs->GetPosition().y > ours->GetPosition().y))
            return !IsOfAttackedClass(*other);
    }
    // Waiting at home, a moving killer may overlap scenery without being pushed out of place.
    if (m_State == Idle && other->GetIsStaticForRaycast())
        return false;
    return IsSafeFromCrush(*other);
}

void Killer::OnTrigger(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!IsInGame())
        return;
    if (!GetIsUsedForMiniLevelTransition() && !IsInPlayedMiniLevel())
        return;
    // The message must carry the killer's own colour, and m_Ready holds the answer of the last
    // update, so a trigger in mid-attack is dropped and not saved for later.
    if (GetColorIndex() > 0 && message.GetIntData() == GetColorIndex() && m_Ready)
        StartAttack();
}

// Takes the damage zone from the tagged box as an upright box around its corners. If several boxes
// carry the tag the last one counts, and if none does the zone from the properties stays.
void Killer::OnCollisionModelLoaded(CollisionModel& model)
{
    for (const CollisionBox& box : model.m_Boxes)
    {
        if (box.GetTag() != DamageTag)
            continue;
        Math::AABB zone;
        for (int corner = 0; corner < CollisionBox::CornerCount; ++corner)
            zone.Extend(box.GetCorner(corner));
        m_DamageZoneMin = zone.min;
        m_DamageZoneMax = zone.max;
    }
}

void Killer::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/, bool /*fromEditor*/)
{
    ReachArrowLook look;
    look.EndSize = m_ArrowEndSize;
    look.Gurth = m_ArrowGurth;
    look.TextureStart = m_ArrowChronometer;
    look.TextureStep = m_ArrowVInc;
    look.Alpha = m_ArrowAlpha;
    look.Material = m_ArrowMaterial.GetId();
    // Drawn from where the killer is now and not from home, so the arrow travels with it during an
    // attack.
    DrawReachArrow(*this, GetPosition(), m_WorldDirection, m_Reach, look);
}

} // namespace Vorn
