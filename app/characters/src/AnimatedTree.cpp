// The animated piece's animation tree: the scripted action slot, the move animation's cross-fades, the
// animation pass and the placement after it, and the effects kept on the skeleton's tags.
#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationBuffer.h"
#include "Anim/Skeleton.h"
#include "CF/ClassFactory.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "System/IDDispenser.h"
#include "System/Log.h"
#include "Vorn/Animated.h"
#include "Vorn/IScriptedAction.h"
#include "Vorn/LevelContext.h"
#include "Vorn/MoveState.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/ScriptedActionChangeState.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

namespace
{

const System::FourCC NullTag("NULL");

// A node no blender holds any more goes with its children.
void DeleteNode(Anim::IAnimNode* node)
{
    node->Release(true);
    delete node;
}

} // namespace

// ---- the scripted action slot

void Animated::SetScriptedAction(IScriptedAction* action, bool onMainBlender)
{
    // Covers null on an empty slot too, in which case the move animation and the lock stay as they
    // are.
    if (action == m_ScriptedAction)
        return;
    if (IScriptedAction* old = m_ScriptedAction)
    {
        // Emptied before the hook and Stop are called, so that a call from either back into the
        // slot can't end the same action twice.
        m_ScriptedAction = nullptr;
        OnScriptedActionEnded(old);
        // Stopped before its node goes: Stop deletes the leaves no blender holds, and releasing the node
        // deletes the ones it held.
        old->Stop();
        Anim::IAnimNode* node = old->GetAnimationNode();
        node->SetEnabled(false);
        // A node still in a blender fades out and outlives its action: the list keeps it until
        // DeleteUnusedFadingNodes finds it released. The blend-out time is asked after Stop, so an
        // action must still know it then.
        if (node->IsUsed())
        {
            node->FadeTo(0.0f, old->GetBlendOutTime(), true);
            m_FadingNodes.push_back(node);
        }
        else
            DeleteNode(node);
        delete old;
    }
    m_ScriptedAction = action;
    if (!action)
    {
        // Only reached when an action was ended with no successor; a change from one action to the
        // next doesn't bring the move animation back in between.
        RestoreMoveAnimation();
        return;
    }
    OnScriptedActionStarted(action);
    // The owner has to be set before Start, which may act on it at once, as a change of move state
    // does.
    action->SetOwner(this);
    action->Start();
    // An action that ends within Start never enters the tree. It stays in the slot until the next
    // UpdateMoves clears it.
    if (action->IsDone() || action->HasFailed() || !m_MainBlender)
        return;
    Anim::IAnimNode* node = action->GetAnimationNode();
    // On the main blender the action plays beside the sequential blender and the move animation
    // stays in the tree. On the sequential blender it cross-fades with the move animation, which
    // is taken out if the action suppresses it.
    if (onMainBlender)
        m_MainBlender->AddChild(node, action->GetBlendInTime(), 1.0f);
    else
    {
        m_SequentialBlender->AddChild(node, action->GetBlendInTime(), 1.0f);
        if (action->SuppressesMoveAnimation())
            StopMoveAnimation();
    }
    m_MainBlender->Refresh();
}

void Animated::StopMoveAnimation()
{
    MoveState* state = GetCurrentMoveState();
    if (state && state->GetBlender() && state->GetBlender()->IsUsed() && m_SequentialBlender)
    {
        m_SequentialBlender->RemoveChild(state->GetBlender(), state->GetBlendOutTime());
        m_SequentialBlender->Refresh();
    }
    // Set even if no blender had to be removed, so IsAnimationScripted answers true either way.
    m_Locked = true;
}

void Animated::RestoreMoveAnimation()
{
    // Looked up afresh: if the machine changed state during the action, the new state's blender
    // comes in and not the one that was removed.
    MoveState* state = GetCurrentMoveState();
    if (state && state->GetBlender() && m_SequentialBlender)
    {
        m_SequentialBlender->AddChild(state->GetBlender(), state->GetBlendInTime(), 1.0f);
        m_SequentialBlender->Refresh();
    }
    // OnLock writes the same flag, so a lock set by message ends here too.
    m_Locked = false;
}

bool Animated::IsAnimationScripted()
{
    if (m_Locked)
        return true;
    if (!m_ScriptedAction || !m_ScriptedAction->SuppressesMoveAnimation())
        return false;
    Tprintf("DEBUG> ???\n");
    return true;
}

void Animated::PlayAnimThenState(const System::TString& animation, bool rootOffset, bool onMainBlender,
                                 const System::TString& state, bool keepMoveAnimationSuppressed)
{
    // The sequence owns both actions and the slot will own the sequence, so nothing has to be
    // deleted here. With a state name the change follows the end of the animation; with an empty
    // one the sequence ends with the animation.
    auto* sequence = new ScriptedSequence();
    sequence->AddAction(new ScriptedActionPlayAnim(animation, rootOffset, 1.0f));
    if (!state.empty())
        sequence->AddAction(new ScriptedActionChangeState(state));
    if (!keepMoveAnimationSuppressed)
        sequence->RestoreMoveAnimationAll();
    SetScriptedAction(sequence, onMainBlender);
}

void Animated::PlayOnMainBlender(Anim::IAnimNode* node, float seconds)
{
    if (!m_MainBlender || !node)
        return;
    m_MainBlender->AddChild(node, seconds, 1.0f);
    m_MainBlender->Refresh();
}

void Animated::DeleteUnusedFadingNodes()
{
    for (std::size_t i = 0; i < m_FadingNodes.size();)
    {
        // The index moves on only past nodes that stay. Erasing shifts the next node into the same
        // place, and advancing then would skip it.
        if (m_FadingNodes[i]->IsUsed())
        {
            ++i;
            continue;
        }
        DeleteNode(m_FadingNodes[i]);
        m_FadingNodes.erase(m_FadingNodes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- the move animation

void Animated::PlayAnimation(Anim::AnimLeafKeyFramedAnimation* node, float blendSpeed, float playSpeed)
{
    // Asking again for the current node is cheap and doesn't disturb it: it is rewound only if it
    // has stopped, and both speeds are ignored. This lets a caller repeat the request every frame.
    if (node == m_CurrentMoveNode)
    {
        if (node && !node->IsPlaying())
            node->SetNormalizedTime(0.0f, 0.0f);
        return;
    }
    if (!m_SequentialBlender)
        return;
    // The duration is in milliseconds and the blender takes seconds: 250 at blend speed 1 gives
    // 0.25, at 2 it gives 0.125. blendSpeed must not be zero.
    const float seconds = m_SequencialBlendDuration / blendSpeed / 1000.0f;
    if (m_CurrentMoveNode)
        m_SequentialBlender->RemoveChild(m_CurrentMoveNode, seconds);
    if (node)
    {
        if (!node->IsPlaying())
            node->SetNormalizedTime(0.0f, 0.0f);
        // Only a leaf still at speed 1 takes playSpeed. Once set to 2, a later call with 3 leaves
        // it at 2.
        if (node->GetSpeed() == 1.0f)
            node->SetSpeed(playSpeed);
        m_SequentialBlender->AddChild(node, seconds, 1.0f);
    }
    // Null is a valid current node: the old one fades out and nothing takes its place.
    m_CurrentMoveNode = node;
    m_MainBlender->Refresh();
}

void Animated::OnMoveChanged(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!m_Moves || !m_SequentialBlender)
        return;
    // "new:previous"; the states are looked up by name rather than through the message's pointer.
    const System::TString& text = message.GetStringData();
    // "run:idle" gives "run" and "idle"; plain "run" gives "run" and an empty previous name.
    const std::size_t colon = text.find(':');
    const System::TString newName = text.substr(0, colon);
    const System::TString previousName =
        colon == System::TString::npos ? System::TString() : text.substr(colon + 1);
    auto* entered = static_cast<MoveState*>(m_Moves->GetState(newName));
    auto* previous =
        previousName.empty() ? nullptr : static_cast<MoveState*>(m_Moves->GetState(previousName));
    if (previous && previous->GetBlender())
        m_SequentialBlender->RemoveChild(previous->GetBlender(), previous->GetBlendOutTime());
    // With no previous state to fade from, the first blender comes in at once instead of blending
    // up from nothing.
    if (entered && entered->GetBlender())
        m_SequentialBlender->AddChild(entered->GetBlender(), previous ? entered->GetBlendInTime() : 0.0f,
                                      1.0f);
    m_MainBlender->Refresh();
}

// ---- the animation pass

void Animated::AnimationCallback(Entities::Actor* actor, const JointMask& mask, float dt, void* /*userData*/)
{
    static_cast<Animated*>(actor)->ProcessAnimation(mask, dt);
}

void Animated::PoseWithoutTree(const JointMask& mask, float dt)
{
    // Without a bone hook the bind pose is all there is to show. With one, the hook works on a
    // pooled pose that never went through the tree.
    if (!NeedsBoneHook())
    {
        SetBind();
        return;
    }
    // Each PopBuffer needs its PushBuffer, and the pose may be used only between the two.
    Anim::AnimationBuffer* pose = Anim::AnimationBuffer::PopBuffer();
    ProcessBones(pose, mask, dt);
    SetAnimation(pose, nullptr, true);
    SetTransform(GetTransform());
    Anim::AnimationBuffer::PushBuffer();
}

void Animated::ProcessAnimation(const JointMask& mask, float dt)
{
    if (!m_MainBlender)
    {
        SetBind();
        return;
    }
    // The tree's time runs on even when the level isn't loaded or nothing is active; those cases
    // skip only the evaluation.
    m_MainBlender->Update(dt);
    if (!m_LevelLoaded)
    {
        PoseWithoutTree(mask, dt);
        return;
    }
    // Nothing to evaluate, but a free piece must still follow its body and the effects still need
    // their update, here with no pose for the tags.
    if (!m_MainBlender->IsActive())
    {
        PoseWithoutTree(mask, dt);
        if (GetParent() == 0)
            AfterAnimation();
        UpdateEffects(nullptr);
        return;
    }
    m_MainBlender->UpdateActive(dt);
    Anim::AnimationBuffer* pose = Anim::AnimationBuffer::PopBuffer();
    m_MainBlender->Evaluate(pose, pose, mask, 0);
    if (NeedsBoneHook())
        ProcessBones(pose, mask, dt);
    if (UsesRootMotion())
    {
        // Joint 0 is the root. A channel that the animation didn't write holds no usable value, so
        // identity or zero stands in.
        const Math::Quat rotation =
            pose->GetQuatsBitField().IsSet(0) ? pose->GetQuats()[0] : Math::Quat::Identity;
        const Math::Vec3 translation =
            pose->GetTransBitField().IsSet(0) ? pose->GetTrans()[0] : Math::Vec3(0.0f, 0.0f, 0.0f);
        m_RootMotion = Math::Mat4(Math::Mat3::FromQuat(rotation), translation);
        const New3D::MeshInstance* model = GetModel().Get();
        const New3D::Mesh* lod = model ? model->GetCurrentLod() : nullptr;
        // Taking out the root's bind pose leaves only the movement away from it: a root that rests
        // in its bind pose gives the identity.
        if (lod && lod->GetSkeleton())
            m_RootMotion = m_RootMotion * lod->GetSkeleton()->GetBindPoseLocal(0).Inversed();
    }
    // The root's channels are taken out of the pose because its movement goes into the piece's
    // transform; left in, it would be applied twice. A piece without root motion loses them as
    // well.
    for (JointMask* channels :
         {&pose->GetQuatsBitField(), &pose->GetTransBitField(), &pose->GetScalesBitField()})
        channels->Clear(0);
    SetAnimation(pose, nullptr, true);
    // A parented piece builds on the transform it has, while a free one is placed anew from its
    // body.
    if (GetParent() != 0)
        SetTransform(GetTransform() * m_RootMotion);
    else
        AfterAnimation();
    // Must come before the buffer goes back to the pool, since the tags are evaluated on this
    // pose.
    UpdateEffects(pose);
    Anim::AnimationBuffer::PushBuffer();
}

void Animated::AfterAnimation()
{
    VornObject* body = GetMainObject();
    if (!body)
        return;
    // The body moves in the plane, so the depth is taken from the piece's present transform and
    // handed to it.
    const float z = GetTransform().GetPosition().z;
    SetTransform(m_RootMotion * GetModelOffsetMatrix() * m_Residual * body->GetTransform(z));
}

// ---- effects

std::uint32_t Animated::AddEffect(const System::TString& effect, System::FourCC tag, const Math::Mat4& offset,
                                  bool visible)
{
    // The id is the caller's handle for SetEffectMatrix and SetEffectVisible. Only a record is
    // stored here; UpdateEffects creates the entity in the first pass that finds it visible.
    const std::uint32_t id = System::IDDispenser::Inst().GetDynamicId(0);
    AttachedEffect record;
    record.Name = effect;
    record.Tag = tag;
    record.CreationTime = Entities::EntitiesManager::Inst().GetTime();
    record.Visible = visible;
    record.Offset = offset;
    m_Effects[id] = record;
    return id;
}

void Animated::SetEffectMatrix(std::uint32_t id, const Math::Mat4& offset)
{
    auto found = m_Effects.find(id);
    if (found == m_Effects.end())
        return;
    found->second.Offset = offset;
    // Makes the next UpdateEffects that finds the effect visible apply the new offset.
    found->second.Positioned = false;
}

void Animated::SetEffectVisible(std::uint32_t id, bool visible)
{
    auto found = m_Effects.find(id);
    if (found == m_Effects.end())
        return;
    AttachedEffect& record = found->second;
    // Before the first visible pass there is no entity yet, and the flag alone decides whether one
    // gets made.
    if (record.Entity)
    {
        record.Entity->SetVisible(visible);
        record.Entity->SetActive(visible);
    }
    record.Visible = visible;
}

void Animated::QueueOneShotEffect(const System::TString& effect, System::FourCC tag)
{
    m_OneShotEffects.push_back({effect, tag, Entities::EntitiesManager::Inst().GetTime()});
}

void Animated::UpdateEffects(const Anim::AnimationBuffer* pose)
{
    const New3D::MeshInstance* model = GetModel().Get();
    for (const OneShotEffect& effect : m_OneShotEffects)
    {
        // The piece's own place serves when there is no model to find the tag on. One-shot effects
        // are created with parent 0, in world space, so they don't travel with the piece.
        Math::Mat4 world = GetConcatTransform();
        if (model)
            model->EvaluateTagBeforePrepare(effect.Tag, pose, GetConcatTransform(), &world);
        CreateEffect(effect.Name, world, 0, false);
    }
    m_OneShotEffects.clear();
    for (auto& [id, record] : m_Effects)
    {
        // A hidden effect is neither created nor moved. An offset changed meanwhile stays pending
        // until it is shown again.
        if (!record.Visible)
            continue;
        Math::Mat4 place = record.Offset;
        // With the null tag the offset is relative to the piece itself.
        if (!(record.Tag == NullTag) && model)
        {
            // The tag in the model's space: evaluated against the identity.
            Math::Mat4 tag;
            model->EvaluateTagBeforePrepare(record.Tag, pose, Math::Mat4::Identity, &tag);
            place = record.Offset * tag;
        }
        // The place is used on creation and once after each SetEffectMatrix, not in every pass. If
        // creation gave null, the next pass tries again.
        if (!record.Entity)
            record.Entity = CreateEffect(record.Name, place, GetId(), false);
        else if (!record.Positioned)
            record.Entity->SetTransform(place);
        record.Positioned = true;
    }
}

// ---- duplicates

void Animated::SpawnDuplicate()
{
    // The copy is handed over through a callback, so nothing about it is known when this returns.
    // Without a context the owner passed is null.
    DuplicatePiece(GetContext() ? GetContext()->PieceOwner : nullptr, this, m_StartTransform,
                   &DuplicateLoaded);
}

void Animated::DuplicateLoaded(System::EntityId id, void* /*data*/)
{
    Entities::SceneEntity* copy = Entities::EntitiesManager::Inst().QueryEntity(id);
    // The entity is looked up by id and its class checked before the cast; one that is gone or of
    // another class is passed over.
    if (copy && CF::ClassFactory::Inst().InheritsFrom(copy->GetClassId(), StaticClassId))
        static_cast<Animated*>(copy)->OnDuplicateLoaded();
}

} // namespace Vorn
