// A scripted action: a short timed task that an animated piece runs in place of, or over, its move
// animation (play one animation, switch the move state, release or respawn the piece, or a sequence of
// such steps). A piece holds at most one current action: it sets the owner and starts it, updates it each
// step, hands it its messages, and ends it (Stop, then delete) once it is done or has failed or another
// replaces it. Actions are plain objects, made directly, not through the class factory.
//
// Ownership: the action's animation node is blended into the owner's tree while the action runs; whoever
// ends the action (the piece's slot, or the sequence holding it) fades or deletes that node, never the
// action itself. The leaves the action made are its own: Stop deletes those no blender holds.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{
class AnimLeafKeyFramedAnimation;
class IAnimNode;
} // namespace Anim
namespace Msg
{
class Message;
}

namespace Vorn
{

class Animated;

class IScriptedAction
{
public:
    virtual ~IScriptedAction();
    IScriptedAction(const IScriptedAction&) = delete;
    IScriptedAction& operator=(const IScriptedAction&) = delete;

    // ---- the operations, in slot order

    virtual void Start() = 0;
    // Deletes the leaves no blender holds; those still held stay with their blender.
    virtual void Stop();
    // The timed work; dtMs is the time gathered since the last step.
    virtual void Step(float dtMs) = 0;
    // Steps per second: below 0 never, 0 at every update.
    virtual float GetStepFrequency() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool HasFailed() const = 0;
    virtual void OnAnimEvent(System::EntityId sender, const Msg::Message& message) = 0;
    // Seconds.
    virtual float GetBlendInTime() const = 0;
    virtual float GetBlendOutTime() const = 0;
    // 0 plain, 1 change state, 2 play animation, 3 release, 4 duplicate spawn, 5 sequence.
    virtual int GetType() const = 0;
    // Gathers dtMs and steps at the step frequency.
    virtual void Update(float dtMs);
    // Gives the owner its move animation back when the action suppressed it.
    virtual void RestoreMoveAnimation();
    // The same for this action and every action it holds.
    virtual void RestoreMoveAnimationAll();
    // Stops the owner's move animation (and locks the owner) unless already suppressing.
    virtual void SuppressMoveAnimation();
    virtual bool SuppressesMoveAnimation() const { return m_Suppresses; }

    // Null until the action becomes current.
    Animated* GetOwner() const { return m_Owner; }
    void SetOwner(Animated* owner) { m_Owner = owner; }
    Anim::IAnimNode* GetAnimationNode() const { return m_Node; }

protected:
    // Takes the node the action blends in (not null).
    explicit IScriptedAction(Anim::IAnimNode* node);

    // A leaf of the owner's animation group, kept for Stop; null without an owner.
    Anim::AnimLeafKeyFramedAnimation* CreateLeaf(const System::TString& animation);
    // The suppression flag alone, without telling the owner.
    void SetSuppressionFlag(bool suppresses) { m_Suppresses = suppresses; }

private:
    Animated* m_Owner = nullptr;
    Anim::IAnimNode* m_Node;
    System::TVector<Anim::IAnimNode*> m_Leaves;
    float m_StepTimer = 0.0f;
    bool m_Suppresses = true;
};

} // namespace Vorn
