/*
 * Plays named animations on an actor by blending leaves in a tree under one root node.
 * PlayAnimation swaps the current leaf for a new one and lets the old one fade; the animation
 * callback evaluates the tree and gives the actor its pose. Fading leaves wait in a list until the
 * tree no longer uses them, and Update then deletes them. Event callbacks are kept by number and
 * go away with the leaf they were set on. The root has to exist first, so playing before
 * initialisation is refused.
 */
#include "Entities/AnimatedActor.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationBuffer.h"
#include "Anim/AnimationManager.h"
#include "Msg/Message.h"
#include "Scripting/ScriptingManager.h"
#include "System/Log.h"

#include <lua.hpp>

namespace Entities
{

CF_IMPLEMENT_CLASS(AnimatedActor, "AnimatedActor", 1)

void AnimatedActor::Describe(CF::ClassBuilder<AnimatedActor>& c)
{
    using A = AnimatedActor;
    c.Property<CF::PRT_String>("AnimGroup", &A::GetAnimGroup, &A::SetAnimGroup, System::TString());
    c.Property<CF::PRT_String>("DefaultAnim", &A::GetDefaultAnim, &A::SetDefaultAnim, System::TString());
    c.Event(OnContainerChangedEvent, "OnContainerChanged");
    c.Response(EventCallbackMessage, &A::onEventCallback_, "onEventCallback_");
}

AnimatedActor::~AnimatedActor()
{
    // Leaves that have finished fading are no longer reached through the root, so they are deleted
    // separately, before it.
    DeleteFinishedNodes();
    // The nodes still fading belong to the root's tree.
    m_FadingNodes.clear();
    if (m_Root)
    {
        RemoveEventCallbacks(m_Root);
        m_Root->Release(true);
        delete m_Root;
    }
}

void AnimatedActor::OnInitialized()
{
    m_Root = new Anim::AnimBlender(Anim::AnimBlender::FillWithBindPose, false, System::TString(), true);
    SetAnimationCallback(&AnimatedActor::Animate);
    if (!m_DefaultAnim.empty())
        PlayAnimation(m_DefaultAnim, 0.3f);
}

void AnimatedActor::Animate(Actor* actor, const System::BitFieldGeneric<256>& bones, float dt, void*)
{
    static_cast<AnimatedActor*>(actor)->EvaluateAnimation(bones, dt);
}

Anim::IAnimLeaf* AnimatedActor::PlayAnimation(const System::TString& name, float blendTime)
{
    if (!m_Root)
    {
        Tprintf("WARNING> AnimatedActor %u: PlayAnimation(\"%s\") before its initialisation\n",
                static_cast<unsigned>(GetId()), name.c_str());
        return nullptr;
    }
    // The old leaf is still blended until its fade ends, so it is listed for later deletion and
    // not deleted here. Playing the current name again takes the same path and starts a fresh
    // leaf.
    if (m_CurrentLeaf)
    {
        m_Root->RemoveChild(m_CurrentLeaf, blendTime);
        m_FadingNodes.push_back(m_CurrentLeaf);
    }
    Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup(m_AnimGroup, false);
    m_CurrentLeaf = new Anim::AnimLeafKeyFramedAnimation(group, name, false);
    m_Root->AddChild(m_CurrentLeaf, blendTime, 1.0f);
    m_Root->Refresh();
    return m_CurrentLeaf;
}

void AnimatedActor::Update(float dt)
{
    DeleteFinishedNodes();
    Actor::Update(dt);
}

void AnimatedActor::ShowBindPose()
{
    SetBind();
    // Raises the moved flag, so the next camera pass rewrites the instance's placement.
    SetTransform(GetTransform());
}

void AnimatedActor::EvaluateAnimation(const System::BitFieldGeneric<256>& bones, float dt)
{
    if (!m_Root)
    {
        Tprintf("WARNING> AnimatedActor %u: animated before its initialisation\n",
                static_cast<unsigned>(GetId()));
        ShowBindPose();
        return;
    }
    m_Root->Update(dt);
    if (!m_Root->IsActive())
    {
        ShowBindPose();
        return;
    }
    m_Root->UpdateActive(dt);
    // The buffer is borrowed until PushBuffer hands it back, after SetAnimation has used it, so no
    // return may be added between the two calls.
    Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    m_Root->Evaluate(buffer, buffer, bones, 0);
    // The root bone keeps its bind pose: the actor's transform places the model.
    buffer->GetQuatsBitField().Clear(0);
    buffer->GetTransBitField().Clear(0);
    buffer->GetScalesBitField().Clear(0);
    SetAnimation(buffer, nullptr, true);
    Anim::AnimationBuffer::PushBuffer();
    SetTransform(GetTransform());
}

// ---- event callbacks

void AnimatedActor::AddEventCallback(Anim::IAnimLeaf* leaf, const System::TString& eventName,
                                     EventDelegate delegate)
{
    // A stale script value must not reach the leaf.
    if (!leaf || !m_Root || !m_Root->Contains(leaf))
    {
        Tprintf("WARNING> AnimatedActor %u: AddEventCallback(\"%s\") on a leaf it does not play\n",
                static_cast<unsigned>(GetId()), eventName.c_str());
        return;
    }
    // The number links the leaf's event to its delegate: the message carries it, and
    // onEventCallback_ uses it as the key. The entry is stored before the event is added, so a
    // message can't arrive without it.
    const int id = m_NextCallbackId++;
    m_EventCallbacks[id] = EventCallback{delegate, leaf};
    Msg::Message message(EventCallbackMessage);
    message.SetIntData(id);
    leaf->AddEvent(GetId(), message, 0.0f, eventName);
}

void AnimatedActor::luahelper_AddEventCallback(Anim::IAnimLeaf* leaf, const System::TString& eventName,
                                               int luaIndex)
{
    EventDelegate delegate;
    const Scripting::ScriptingManager* scripting = Scripting::ScriptingManager::Inst();
    lua_State* state = scripting ? scripting->GetLuaState() : nullptr;
    // Index 0 and values that aren't functions are turned away here, so bindLua_ gets functions
    // alone.
    if (state && luaIndex != 0 && lua_isfunction(state, luaIndex))
        delegate.bindLua_(state, luaIndex, nullptr);
    AddEventCallback(leaf, eventName, delegate);
}

void AnimatedActor::onEventCallback_(System::EntityId, const Msg::Message& message)
{
    const auto found = m_EventCallbacks.find(message.GetIntData());
    if (found == m_EventCallbacks.end())
        return;
    // The call may add callbacks; the copy stays valid whatever it does.
    const EventDelegate delegate = found->second.Delegate;
    delegate();
}

void AnimatedActor::DeleteFinishedNodes()
{
    for (std::size_t i = 0; i < m_FadingNodes.size();)
    {
        Anim::IAnimNode* node = m_FadingNodes[i];
        if (node->IsUsed())
        {
            ++i;
            continue;
        }
        // The callbacks go first because finding them asks the node which leaves it contains,
        // which needs it alive. After the erase the next node has moved to index i, so i isn't
        // advanced.
        RemoveEventCallbacks(node);
        node->Release(true);
        delete node;
        m_FadingNodes.erase(m_FadingNodes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Contains covers the whole subtree, so passing the root removes the callbacks of all the leaves
// below it. An entry left behind would keep a pointer to a deleted leaf.
void AnimatedActor::RemoveEventCallbacks(const Anim::IAnimNode* node)
{
    for (auto entry = m_EventCallbacks.begin(); entry != m_EventCallbacks.end();)
    {
        if (node->Contains(entry->second.Leaf))
            entry = m_EventCallbacks.erase(entry);
        else
            ++entry;
    }
}

} // namespace Entities
