#include "Vorn/CreatureAI.h"

#include "Entities/MessagesManager.h"
#include "Math/AABB.h"
#include "Math/Sphere.h"
#include "Msg/Message.h"
#include "Vorn/AIController.h"
#include "Vorn/Character.h"
#include "Vorn/IGame.h"
#include "Vorn/MyApp.h"
#include "Vorn/VornObject.h"

#include <cfloat>
#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_CLASS(CreatureAI, "CreatureAI", 1)

namespace
{

// Within this of the walking speed, in the walking direction, a walker is left to run.
constexpr float WalkSpeedTolerance = 0.1f;
// Share of the sideways motion kept at each think.
constexpr float LateralKeep = 0.9f;

} // namespace

void CreatureAI::Describe(CF::ClassBuilder<CreatureAI>& c)
{
    c.Response(DamageMessage, &CreatureAI::OnDamage, "OnDamage");
}

void CreatureAI::PostAtOnce(System::EntityId sender, System::EntityId receiver, const Msg::Message& message)
{
    Entities::MessagesManager::Inst().PostMessage(sender, receiver, &message, 0.0f, 0.0f, false, FLT_MAX,
                                                  false);
}

Character* CreatureAI::GetCreature() const
{
    AIController* controller = GetController();
    return controller ? dynamic_cast<Character*>(controller->GetPiece()) : nullptr;
}

void CreatureAI::OnInitialized()
{
    Base::OnInitialized();
    SetNeedsUpdate(true);
}

void CreatureAI::OnEnter(const System::TString& previous)
{
    Base::OnEnter(previous);
    Character* creature = GetCreature();
    if (!creature)
        return;
    m_WalkDirection = creature->GetDefaultDirection().x;
    TurnFromBlockedSide(*creature);
    m_AlternateTimer = creature->GetAlternateDirectionTime();
}

void CreatureAI::OnDamage(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    // A hit changes nothing, whether the creature hangs or not.
}

void CreatureAI::Update(float dtMs)
{
    Character* creature = GetCreature();
    if (!creature)
        return;
    const bool scripted = creature->IsAnimationScripted();
    if (!scripted)
        UpdateTimers(*creature, dtMs);

    if (creature->GetReportedGroundState() == Character::Resting && !creature->IsInMoveState("attached"))
    {
        if (creature->IsInMoveState("idle") && creature->GetHolder() == 0)
        {
            if (scripted)
            {
                creature->SetLinearVelocity(Math::Vec2(0.0f, 0.0f), PR_None);
                return;
            }
            StartWalking(*creature);
            m_AlternateTimer -= dtMs;
        }
        else if (creature->IsInMoveState("normal"))
        {
            if (scripted)
            {
                creature->SetLinearVelocity(Math::Vec2(0.0f, 0.0f), PR_None);
                m_AlternateTimer = creature->GetAlternateDirectionTime();
            }
            else
            {
                KeepWalking(*creature);
                // A walker stopped by a wall turns at its next think.
                m_AlternateTimer = 0.0f;
            }
            if (!creature->GetScriptedAction())
                Think(dtMs, creature);
        }
        return;
    }

    m_AlternateTimer = creature->GetAlternateDirectionTime();
    const Math::Vec2 mean = creature->GetMoveDirection();
    if (std::fabs(mean.x) > creature->GetMinSpeedForYawChange())
        m_WalkDirection = SignOf(mean.x);
    else
    {
        m_WalkDirection = creature->GetDefaultDirection().x;
        TurnFromBlockedSide(*creature);
    }
    if (creature->IsInMoveState("falling") || creature->IsInMoveState("flying") ||
        creature->IsInMoveState("normal"))
    {
        if (creature->CanGrab())
            TryGrab(*creature);
    }
    else if (creature->IsInMoveState("attached") && creature->GetDetaches())
        CheckLetGo(*creature);
}

void CreatureAI::UpdateTimers(Character& creature, float dtMs)
{
    if (!creature.IsInMoveState("attached"))
        m_RegrabTimer -= dtMs;
}

void CreatureAI::TurnFromBlockedSide(Character& creature)
{
    if ((m_WalkDirection > 0.0f && !creature.IsRightFree() && creature.IsLeftFree()) ||
        (m_WalkDirection < 0.0f && creature.IsRightFree() && !creature.IsLeftFree()))
        m_WalkDirection = -m_WalkDirection;
}

void CreatureAI::StartWalking(Character& creature)
{
    // Pushed from behind with room ahead: on it goes.
    const bool pushed = (m_WalkDirection > 0.0f && !creature.IsLeftFree() && creature.IsRightFree()) ||
                        (m_WalkDirection < 0.0f && !creature.IsRightFree() && creature.IsLeftFree());
    if (!pushed && m_AlternateTimer <= 0.0f)
    {
        m_WalkDirection = -m_WalkDirection;
        m_AlternateTimer = creature.GetAlternateDirectionTime();
    }
    ApplyWalk(creature);
}

void CreatureAI::KeepWalking(Character& creature)
{
    VornObject* body = creature.GetMainObject();
    const float vx = body ? body->GetLinearVelocity().x : 0.0f;
    if (SignOf(vx) == SignOf(m_WalkDirection) &&
        std::fabs(std::fabs(vx) - creature.GetWalkSpeed()) <= WalkSpeedTolerance)
        return;
    ApplyWalk(creature);
}

void CreatureAI::ApplyWalk(Character& creature)
{
    const float w = creature.GetWalkSpeed();
    const Math::Vec2 wanted(w * m_WalkDirection * creature.GetCrowdSpeedFactor(), 0.0f);
    const Math::Vec2 n = wanted.Normalized();
    const Math::Vec2 p = n.RotatedPI2();
    const Math::Vec2 mean = creature.GetMoveDirection();
    const Math::Vec2 forward = n * n.Dot(mean);
    const Math::Vec2 lateral = p * p.Dot(mean);
    const float q = n.Dot(mean);
    float gain = 0.25f;
    if (q < w)
        gain = 0.5f;
    else if (q <= 3.0f * w)
        gain = 0.5f - 0.25f * (q - w) / (2.0f * w);
    const Math::Vec2 target = forward + (wanted - forward) * gain + lateral * LateralKeep;
    const float stepSeconds = MyApp::GetStep() / 1000.0f;
    const Math::Vec2 acceleration = (target - creature.GetLinearVelocity()) / stepSeconds;
    creature.AddForce(acceleration * creature.GetMass(), 0);
}

void CreatureAI::TryGrab(Character& creature)
{
    IGame* game = creature.GetGame();
    if (!game)
        return;
    const Math::Vec3 origin = creature.GetBodyOrigin();
    const Math::Vec2 centre(origin.x, origin.y);
    const float reach = creature.GetGrabReach();
    const Math::Sphere sphere(origin, reach);
    for (RigidBody* piece : game->GetRigidBodies())
    {
        if (!piece->CanBeGrabbed() || piece->IsBroken())
            continue;
        if (piece->GetId() == m_HeldPiece && m_RegrabTimer > 0.0f)
            continue;
        if (!piece->GetDynamicBBox().Intersects(sphere))
            continue;
        Math::Vec2 grabPoint;
        VornObject* attachPoint = nullptr;
        if (!piece->FindGrabPoint(centre, grabPoint, attachPoint) ||
            (grabPoint - centre).LengthSq() > reach * reach)
            continue;
        Grab(creature, *piece, grabPoint, attachPoint);
        return;
    }
}

void CreatureAI::Grab(Character& creature, Piece& piece, const Math::Vec2& grabPoint, VornObject* attachPoint)
{
    Msg::Message attach(Character::AttachMessage);
    attach.SetIntData(static_cast<std::int32_t>(piece.GetId()));
    attach.SetVoidData(attachPoint);
    attach.SetVectorData(Math::Vec3(grabPoint.x, grabPoint.y, 0.0f));
    PostAtOnce(creature.GetId(), creature.GetId(), attach);
    m_HeldPiece = piece.GetId();
    m_HolderGrabbed = piece.IsGrabbed();
}

void CreatureAI::CheckLetGo(Character& creature)
{
    // An id that names no rigid body any more is a holder that is gone.
    RigidBody* holder = Character::FindRigidBody(m_HeldPiece);
    if (holder && holder->IsBroken())
    {
        LetGo(creature);
        return;
    }
    const bool grabbedNow = holder && holder->IsGrabbed();
    VornObject* grabObject = holder ? holder->GetGrabObject() : nullptr;
    const bool fast = grabObject && grabObject->GetLinearVelocity().Length() > FlingSpeed;
    // The player has just flung the holder.
    if (m_HolderGrabbed && !grabbedNow && fast)
        LetGo(creature);
    m_HolderGrabbed = grabbedNow;
}

void CreatureAI::LetGo(Character& creature)
{
    PostAtOnce(creature.GetId(), creature.GetId(), Msg::Message(DetachMessage));
    m_RegrabTimer = creature.GetRegrabTime();
}

} // namespace Vorn
