// The creature harmed: touches and impacts, hits, the kinds of death with their animations, effects,
// sounds, events and achievement counters, and hanging on a physics object.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Flatland/World.h"
#include "Msg/Message.h"
#include "Save/Achievement.h"
#include "Save/PlayerManager.h"
#include "System/Log.h"
#include "Vorn/Character.h"
#include "Vorn/GameManager.h"
#include "Vorn/IGame.h"
#include "Vorn/MoveAttached.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/SEDeath.h"
#include "Vorn/ScriptedActionDuplicateSpawn.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedActionReleaseEntity.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VelForcer.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cstring>

namespace Vorn
{

namespace
{

// Built on the first call and shared from then on. TouchedByPiece passes it as both the upper and
// the lower table, so a blow that does not come from above shows a head reaction at either height.
const Animated::HitTable& HeadHits()
{
    static const Animated::HitTable hits = {{{"hit_head_right", false},
                                             {"hit_head_back", false},
                                             {"hit_head_left", false},
                                             {"hit_head_front", false}}};
    return hits;
}

} // namespace

// The member pointer selects which counter of the profile to raise, so one routine serves all the
// achievements.
void Character::CountTowardAchievement(std::uint32_t ProfileSaveData::*counter, const char* achievement,
                                       std::uint32_t complete)
{
    ProfileSaveData& data = GameManager::GetProfileSaveData();
    ++(data.*counter);
    // Marked before the achievement is looked up, so the count is kept even when there is no
    // player manager or no such achievement.
    data.SetModified(true);
    // The division is done in floating point and capped at 1, so counting past the goal stays at
    // 100 percent. With a goal of 200, a count of 50 gives 0.25 and is reported as 25.
    const float part = std::min(static_cast<float>(data.*counter) / static_cast<float>(complete), 1.0f);
    Save::PlayerManager* players = Save::PlayerManager::Inst();
    if (Save::Achievement* found = players ? players->GetAchievement(achievement) : nullptr)
        found->SetPercentComplete(static_cast<int>(part * 100.0f + 0.5f), true);
}

RigidBody* Character::FindRigidBody(System::EntityId id)
{
    if (id == 0)
        return nullptr;
    Entities::SceneEntity* entity = Entities::EntitiesManager::Inst().QueryEntity(id);
    // The class test is what makes the cast below valid, since an id can belong to an entity that
    // is not a rigid body. Such an id gives null, just like an unknown one.
    if (!entity || !CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), RigidBody::StaticClassId))
        return nullptr;
    return static_cast<RigidBody*>(entity);
}

// Looks up what accompanies each kind of death. The effect is a pointer to a member of this
// creature, so the result must not outlive it, and null means no effect at all. Kinds arrive as
// plain integers from messages, so unknown ones fall to the default, which has neither sound nor
// effect.
Character::DeathEffects Character::GetDeathEffects(int kind) const
{
    switch (kind)
    {
    case 0:
        return {"died", SG_Deaths, nullptr, true, false};
    case 1:
        return {"squashed", SG_Deaths, &m_DeathEffect, true, true};
    case 2:
        return {"faned", SG_Deaths, &m_SlicedEffect, true, true};
    case 3:
        return {"smoked", SG_Deaths, &m_SmokedEffect, true, true};
    case 4:
        return {nullptr, SG_Deaths, nullptr, false, true};
    case 5:
        return {"squashed", SG_Deaths, &m_DeathEffect, false, true};
    case 6:
        // Kind 6 is the creature being saved rather than dying: it sounds in the scores group, and
        // Kill sends SavedEvent for it and skips SEDeath.
        return {"saved", SG_Scores, nullptr, false, false};
    case 7:
        return {"squashed", SG_Deaths, &m_DesintegratedEffect, true, true};
    default:
        return {nullptr, SG_Deaths, nullptr, true, true};
    }
}

// ---- death

void Character::Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
                     bool forced)
{
    if (!m_Alive)
        return;
    // A protected creature dies only if the death is forced. Returning here comes before any
    // change, so a refused call leaves no trace.
    if (m_ProtectionCount > 0)
    {
        if (!forced)
            return;
        Tprintf(
            "WARNING> A character protected against unforced death will be killed anyway because the death "
            "has been forced\n");
    }
    PointOfInterestManager* pois = PointOfInterestManager::Inst();
    if (pois)
        pois->Remove(m_PresencePoi);
    if (m_SavedForMiniLevel)
    {
        // Only a warning and an extra event; the death goes on, and DiedEvent or SavedEvent still
        // follows below.
        Tprintf("WARNING> A character is being killed while it was saved for current mini level\n");
        EmitScoreEvent(KilledWhileSavedEvent, false, 0);
    }
    const DeathEffects death = GetDeathEffects(kind);
    if (death.AddsDiePoi && pois)
    {
        pois->Add(m_DiePoi);
        if (m_DiePoi)
        {
            const Math::Vec3 origin = GetBodyOrigin();
            // Uses world positions and id 0, so the point stays at the place of death even after
            // the creature has been released.
            m_DiePoi->SetPosition(origin + m_PoiDiePositionOffset, 0);
            m_DiePoi->SetLookat(origin + m_PoiDieLookatOffset, 0);
            m_DiePoi->RemainingTime = m_PoiDieElapseTime;
            m_DiePoi->SetPriority(static_cast<std::uint32_t>(m_PoiDiePriority));
            m_DiePoi->Zoom = m_PoiDieZoomFactor;
        }
    }

    // The creature lets go of its holder before the scripted ending starts, so it does not act out
    // its death still hanging.
    if (GetHolder() != 0)
        VelForcer::ReleaseFromHolder(*this);

    auto* sequence = new ScriptedSequence();
    if (death.PlaysAnimation)
        sequence->AddAction(new ScriptedActionPlayAnim(animation.empty() ? "death" : animation, false, 1.0f));
    if (remove)
    {
        // The order of the actions matters: the animation plays first, the duplicate is arranged
        // while the entity still exists, and the release comes last because nothing can follow it.
        if (GetRespawnAfterDestruction())
            sequence->AddAction(new ScriptedActionDuplicateSpawn(m_RespawnTime * 1000.0f));
        sequence->AddAction(new ScriptedActionReleaseEntity());
    }
    SetScriptedAction(sequence, false);

    if (death.Effect)
        CreateDirectedEffect(*death.Effect, direction, GetBodyOrigin2D());
    if (kind == 0)
        SetTargetYaw(0.0f);

    // Stops the body so that it does not drift on through the death animation. The velocity can
    // only be set when there is a main object.
    if (GetMainObject())
        SetLinearVelocity(Math::Vec2(0.0f, 0.0f), PR_None);
    // Set before the sound and the events, so a handler that tries to kill the creature again is
    // turned away at the top of this method.
    m_Alive = false;
    SetAttenuateOutOfScreenSounds(false);
    if (death.Sound)
        PlaySound(death.Sound, death.Group);
    if (kind != 6)
        SEDeath::OnCharacterDied(this);
    EmitScoreEvent(kind == 6 ? SavedEvent : DiedEvent, true, kind);

    if (m_Scores)
        CountTowardAchievement(&ProfileSaveData::m_NumCreaturesLost, "lose_lot_of_critters");
    else if (kind == 2)
        CountTowardAchievement(&ProfileSaveData::m_NumEnemiesChopped, "chop_ennemies_in_fan");
}

void Character::CreateDirectedEffect(const System::TString& effect, const Math::Vec2& direction,
                                     const Math::Vec2& position)
{
    if (effect.empty())
        return;
    // Position and direction are flat, so the depth is taken from the creature's own transform.
    // The matrix turns the effect's up axis along the direction.
    const Math::Vec3 at(position.x, position.y, GetTransform().GetPosition().z);
    CreateEffect(effect, MatrixFromUp(Math::Vec3(direction.x, direction.y, 0.0f), at), 0, false);
}

// ---- hits and touches

void Character::Damage(const Math::Vec2& direction, const Math::Vec2& position,
                       const System::TString& fromAbove, const HitTable& upper, const HitTable& lower)
{
    Animated::Damage(direction, position, fromAbove, upper, lower);
    // Added on top of the base reaction, at the same point and along the same direction.
    CreateDirectedEffect(m_BumpEffect, direction, position);
}

void Character::OnCharacterTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!m_Alive)
        return;
    auto* other = static_cast<RigidBody*>(message.GetVoidData());
    // Tested before the scripted and parent checks below, so a deadly piece also kills a creature
    // in the middle of a scripted animation. The death is not forced, so protection still holds.
    if (other && other->GetKills())
    {
        Kill(1, "death_blow", true, Math::Vec2(0.0f, 1.0f), false);
        if (!m_Scores)
            CountTowardAchievement(&ProfileSaveData::m_NumSpikeBallKills, "kill_with_spike_ball");
        return;
    }
    if (IsAnimationScripted() || GetParent() != 0)
        return;
    // A touch without a piece is one with static ground, which names its piece in another field.
    if (other)
        TouchedByPiece(other, message);
    else
        TouchedByGround(message);
}

void Character::TouchedByPiece(RigidBody* other, const Msg::Message& message)
{
    if (!GetUsesObjects() && other->CanBeTouchedBy(this))
        return;
    VornObject* body = GetMainObject();
    VornObject* otherBody = other->GetMainObject();
    // Both bodies must respond to each other; a one-sided answer counts as no touch.
    if (!body || !otherBody || !otherBody->RespondsTo(body) || !body->RespondsTo(otherBody))
        return;
    const float impact = VornObject::ComputeImpact(body, otherBody);
    if (m_MaxDamage >= 0.0f)
    {
        // Hanging counts as flying here, which gives it the higher limit. TouchedByGround makes no
        // such exception.
        const bool flying = IsInMoveState("flying") || IsInMoveState("attached");
        if (impact > (flying ? m_MaxDamageWhenFlying : m_MaxDamage))
        {
            Kill(1, "death_blow", true, Math::Vec2(0.0f, 1.0f), false);
            return;
        }
    }
    // A piece already on the avoided list causes no further hit reaction, though the deadly test
    // above still applies to it.
    if (impact > m_AnimDamage && !GetAvoidedCollisions().Contains(other->GetId()))
    {
        const Math::Vec3 point = message.GetTransformData().GetVector(0);
        Damage(other->GetLinearVelocity().Normalized(), Math::Vec2(point.x, point.y), "hit_top", HeadHits(),
               HeadHits());
    }
    // Reached after every touch that was survived, weak or strong, so lasting contact with one
    // piece does not restart the reaction over and over.
    AvoidCollisionWith(other);
}

void Character::TouchedByGround(const Msg::Message& message)
{
    bool kill = false;
    VornObject* body = GetMainObject();
    if (message.GetBoolData() && body && m_MaxDamage >= 0.0f)
    {
        const Math::Vec3 point = message.GetTransformData().GetVector(0);
        const Math::Vec2 toPoint = (Math::Vec2(point.x, point.y) - body->GetPosition()).Normalized();
        // Only the part of the velocity that points at the contact counts, so sliding along the
        // ground gives about 0 and moving away a negative value. Falling at 60 straight onto the
        // contact with the default factor 3 gives 180, which kills at a limit of 150 but not at
        // 300.
        const float impact = toPoint.Dot(body->GetLinearVelocity()) * m_GroundDamageFactor;
        kill = impact > (IsInMoveState("flying") ? m_MaxDamageWhenFlying : m_MaxDamage);
    }
    // The static piece comes as its entity id, bit for bit in the float.
    const float bits = message.GetVectorData().x;
    std::uint32_t id = 0;
    std::memcpy(&id, &bits, sizeof id);
    // An id of 0 or one that is not a rigid body yields null, and then the impact alone decides.
    const RigidBody* ground = FindRigidBody(static_cast<System::EntityId>(id));
    if ((ground && ground->GetKills()) || kill)
        Kill(1, "death_blow", true, Math::Vec2(0.0f, 1.0f), false);
}

// ---- hanging

void Character::OnAttach(System::EntityId /*sender*/, const Msg::Message& message)
{
    const auto holder = static_cast<System::EntityId>(message.GetIntData());
    if (holder == 0 || !Entities::EntitiesManager::Inst().QueryEntity(holder))
        return;
    auto* attachPoint = static_cast<Flatland::Object*>(message.GetVoidData());
    VornObject* body = GetMainObject();
    IGame* game = GetGame();
    // Only the hanging state lets go of the joint, so without one there is none.
    auto* attached = dynamic_cast<MoveAttached*>(GetMoves() ? GetMoves()->GetState("attached") : nullptr);
    // Everything is checked before the joint is created, so a failed attach leaves neither a joint
    // nor a changed move state behind.
    if (!attachPoint || !body || !game || !attached)
        return;
    dJointID joint = game->GetPhysicsWorld().CreateFixedJoint(body, attachPoint);
    ChangeMoveState("attached", true);
    SetTargetYaw(0.0f);
    // Hands the joint to the hanging state, which has to release it later.
    attached->SetAttachment(joint, attachPoint);
    if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
    {
        pois->Add(m_AttachPoi);
        if (m_AttachPoi)
        {
            m_AttachPoi->SetPosition(m_PoiAttachPositionOffset, GetId());
            m_AttachPoi->SetLookat(m_PoiAttachLookatOffset, GetId());
            m_AttachPoi->SetPriority(static_cast<std::uint32_t>(m_PoiAttachPriority));
            m_AttachPoi->Zoom = m_PoiAttachZoomFactor;
        }
    }
    PlaySound("attached", SG_Last);
}

} // namespace Vorn
