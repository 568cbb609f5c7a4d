/*
 * Holds what the move states share: a blender, the leaves made for it, access to the owning piece
 * and the announcement of a change. OnInitialized must run before a derived state uses the
 * blender. OnEnter posts the piece a message naming the new and previous states. Without a machine
 * the accessors return null and no message is posted.
 */
#include "Vorn/MoveState.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Entities/FSM.h"
#include "Entities/MessagesManager.h"
#include "Msg/Message.h"
#include "Vorn/Animated.h"
#include "Vorn/Character.h"

#include <cfloat>

namespace Vorn
{

namespace
{

// Releases and deletes the node unless a blender still holds it; the holder then disposes of it.
void DeleteUnlessHeld(Anim::IAnimNode* node)
{
    if (node && !node->IsUsed())
    {
        node->Release(true);
        delete node;
    }
}

} // namespace

CF_IMPLEMENT_CLASS(MoveState, "MoveState", 1)

void MoveState::Describe(CF::ClassBuilder<MoveState>& /*c*/) {}

void MoveState::OnInitialized()
{
    Base::OnInitialized();
    m_Blender = new Anim::AnimBlender(Anim::AnimBlender::FillWithBindPose, false, "", false);
    m_BlendInTime = 0.1f;
    m_BlendOutTime = 0.1f;
}

void MoveState::OnDestructed()
{
    // Leaves go before the blender: one it still holds is skipped here and goes with it. In the
    // other order this loop could read leaves the blender had already deleted.
    for (Anim::IAnimNode* node : m_Nodes)
        DeleteUnlessHeld(node);
    m_Nodes.clear();
    DeleteUnlessHeld(m_Blender);
    m_Blender = nullptr;
    Base::OnDestructed();
}

void MoveState::OnEnter(const System::TString& previous)
{
    Animated* piece = GetAnimated();
    if (!piece)
        return;
    // Delivered at once, and deleted by the messages manager afterwards.
    auto* announcement = new Msg::Message;
    announcement->SetType(MsgMoveChanged);
    // A state named idle entered from normal gives "idle:normal".
    announcement->SetStringData(GetName() + ":" + previous);
    announcement->SetVoidData(this);
    announcement->SetScriptLabel("OnMoveChanged");
    const System::EntityId id = piece->GetId();
    Entities::MessagesManager::Inst().PostMessage(id, id, announcement, 0.0f, 0.0f, true, FLT_MAX, false);
}

Animated* MoveState::GetAnimated() const
{
    Entities::FSM* machine = GetFSM();
    // The cast is unchecked, so the machine's owner must be an Animated.
    return machine ? static_cast<Animated*>(machine->GetOwner()) : nullptr;
}

Character* MoveState::GetCharacter() const
{
    return dynamic_cast<Character*>(GetAnimated());
}

Anim::AnimLeafKeyFramedAnimation* MoveState::AddAnimationLeaf(const System::TString& name)
{
    Animated* piece = GetAnimated();
    auto* leaf = new Anim::AnimLeafKeyFramedAnimation(piece ? piece->GetAnimGroupPtr() : nullptr, name, true);
    // Listed so that OnDestructed can delete a leaf that was not put in a blender.
    m_Nodes.push_back(leaf);
    return leaf;
}

void MoveState::ChangeTo(const System::TString& name)
{
    if (Entities::FSM* machine = GetFSM())
        machine->ChangeCurrentState(name, true);
}

} // namespace Vorn
