// An actor whose model is animated by a small tree of the animation library: a blender at the root and
// one key-framed leaf per started animation, the animations taken from the group "AnimGroup". Scripts
// attach functions to named events of a playing animation; when the animation passes the event, the
// leaf sends the actor a message that runs the function.
//
// Ownership: the actor owns the tree. A leaf replaced by PlayAnimation fades out and is deleted, with
// the callbacks registered on it, at the first update after the animation library stops using it.
//
// Rule of use: the tree exists from OnInitialized on; PlayAnimation and EvaluateAnimation before it are
// refused with a WARNING (no leaf, the bind pose).
#pragma once

#include "Entities/Actor.h"
#include "KWZDelegate/Delegate.h"
#include "System/BitFieldGeneric.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{
class AnimBlender;
class IAnimLeaf;
class IAnimNode;
} // namespace Anim

namespace Msg
{
class Message;
}

namespace Entities
{

class AnimatedActor : public Actor
{
    CF_DECLARE_CLASS(AnimatedActor, Actor, 0x610A04DF)
public:
    // The message a leaf sends for an event callback; its integer data is the callback id.
    static constexpr unsigned EventCallbackMessage = 0x32E15C21;
    using EventDelegate = KWZDelegate::KWZDelegate0<void>;

    // Deletes the faded-out nodes, then the tree with the callbacks still registered.
    ~AnimatedActor() override;

    // The animation group PlayAnimation starts animations of.
    const System::TString& GetAnimGroup() const { return m_AnimGroup; }
    void SetAnimGroup(const System::TString& group) { m_AnimGroup = group; }
    // Started by OnInitialized when not empty; setting it later starts nothing.
    const System::TString& GetDefaultAnim() const { return m_DefaultAnim; }
    void SetDefaultAnim(const System::TString& name) { m_DefaultAnim = name; }

    // Fades the current leaf out and a new leaf of the named animation in over blendTime seconds; the new
    // leaf, owned by the actor. Null before OnInitialized (WARNING).
    Anim::IAnimLeaf* PlayAnimation(const System::TString& name, float blendTime);
    // Calls the delegate each time the leaf passes the event; the leaf must lie in the actor's tree (else
    // a WARNING and nothing).
    void AddEventCallback(Anim::IAnimLeaf* leaf, const System::TString& eventName, EventDelegate delegate);
    // The Lua function at that stack index of the scripting host's state; index 0 or a value that is not
    // a function binds nothing.
    void luahelper_AddEventCallback(Anim::IAnimLeaf* leaf, const System::TString& eventName, int luaIndex);

    // Poses the model from the tree, or puts it into its bind pose when nothing plays; dt in ms.
    virtual void EvaluateAnimation(const System::BitFieldGeneric<256>& bones, float dt);

    // Makes the tree and installs the animation callback, then plays "DefaultAnim"; the scene entity's
    // own initialisation does not run.
    void OnInitialized() override;
    // Deletes the finished nodes, then the actor's update.
    void Update(float dt) override;
    // Runs the callback the message's id names; an unknown id does nothing.
    void onEventCallback_(System::EntityId sender, const Msg::Message& message);

    // What tests read back.
    const Anim::AnimBlender* GetRoot() const { return m_Root; }
    Anim::IAnimLeaf* GetCurrentLeaf() const { return m_CurrentLeaf; }
    const System::TVector<Anim::IAnimNode*>& GetFadingNodes() const { return m_FadingNodes; }
    std::size_t GetEventCallbackCount() const { return m_EventCallbacks.size(); }
    int GetNextCallbackId() const { return m_NextCallbackId; }

private:
    struct EventCallback
    {
        EventDelegate Delegate;
        Anim::IAnimLeaf* Leaf;
    };

    static void Animate(Actor* actor, const System::BitFieldGeneric<256>& bones, float dt, void* userData);
    // Poses the model at its bind pose and raises the moved flag.
    void ShowBindPose();
    // Deletes the fading nodes the animation library no longer uses, with their callbacks.
    void DeleteFinishedNodes();
    // Drops the callbacks of the leaves the node's tree contains.
    void RemoveEventCallbacks(const Anim::IAnimNode* node);

    System::TString m_AnimGroup;
    System::TString m_DefaultAnim;
    Anim::AnimBlender* m_Root = nullptr;
    Anim::IAnimLeaf* m_CurrentLeaf = nullptr;
    System::TVector<Anim::IAnimNode*> m_FadingNodes;
    int m_NextCallbackId = 1;
    System::TMap<int, EventCallback> m_EventCallbacks;
};

} // namespace Entities
