// A node of an animation tree. Leaves play an animation; blenders mix their children into one pose.
// Blenders hold their children without owning them: whoever made a node deletes it, after Release, once
// IsUsed says no blender holds it any more. Deleting a node that is still held takes it out of its holders
// first, so no blender keeps a dangling child.
//
// Steps are milliseconds, fades seconds. Each frame: Update(ms) on the root, then, while IsActive,
// UpdateActive(ms) and Evaluate into a pose buffer. Events raised during Update reach their listeners as
// messages when the outermost Update returns, so a handler may change the tree.
#pragma once

#include "Anim/AnimationBuffer.h"
#include "System/TVector.h"

namespace Anim
{

class AnimBlender;

class IAnimNode
{
public:
    // The event a leaf raises at the end of each cycle of its animation.
    static const char* const EventAnimationEnd;

    virtual ~IAnimNode();
    IAnimNode(const IAnimNode&) = delete;
    IAnimNode& operator=(const IAnimNode&) = delete;

    // Advances fades (by `ms`) and play time (by `ms` times this node's and its parents' speeds).
    void Update(float ms);
    // A leaf: enabled and playing an animation. A blender: as of its last Update or Refresh, an active child
    // of weight above 0.
    virtual bool IsActive() const = 0;
    // Readies an active tree for Evaluate (the aim blender asks its callback here).
    virtual void UpdateActive(float ms) = 0;
    // Writes the pose for the channels of `mask` into `out`; channels the node has nothing for are left as
    // they are. `base` is the pose additive blenders compose onto; it may be `out`. `flags` is reserved:
    // callers pass 0.
    virtual void Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                          unsigned flags) = 0;

    // Fades towards `weight` over `seconds` (at once for 0); with `detach` the node leaves its blenders when
    // the fade ends.
    void FadeTo(float weight, float seconds, bool detach);
    float GetWeight() const { return m_Weight; }
    float GetFade() const { return m_Fade; }
    // Sets the weight and the fade (a fade under way goes on from there).
    void SetWeights(float weight, float fade);

    // 1 by default; multiplies the play time of the node and all below it.
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    // A disabled node stops its play time (fades go on); a disabled leaf is not active.
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }

    // Lets go of the node's children; with `children`, deletes those no other blender holds (and theirs).
    virtual void Release(bool children);
    // True while a blender holds the node.
    bool IsUsed() const { return !m_Holders.empty(); }
    // True for this node and every node below it.
    virtual bool Contains(const IAnimNode* node) const { return node == this; }

protected:
    IAnimNode() = default;

    // Update's work; `speedScale` is the product of the parents' speeds.
    virtual void Advance(float ms, float speedScale) = 0;
    // Settles a blender's activity and weights, below it first; nothing for a leaf.
    virtual void RefreshTree() {}
    // Moves the fade on by `ms`; marks the node to leave its blenders when a detaching fade ends.
    void AdvanceFade(float ms);

private:
    friend class AnimBlender;

    // Leaves every holder now.
    void Detach();

    System::TVector<AnimBlender*> m_Holders;
    float m_Weight = 1.0f;
    float m_Fade = 1.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeLeft = 0.0f; // seconds
    bool m_DetachWhenFaded = false;
    bool m_DetachDue = false;
    float m_Speed = 1.0f;
    bool m_Enabled = true;
};

} // namespace Anim
