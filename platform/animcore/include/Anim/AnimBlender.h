// The node that mixes its children's poses. Per channel, each child counts with w = weight x fade:
// - equation 1 (CrossFade): sum(w x pose) / sum(w); a sum of 0 writes nothing;
// - equation 2 (FillWithBindPose): the same, but the bind pose takes 1 - sum(w) when the sum is below 1, and
//   a sum above 1 is divided only with m_Normalize (else each child takes at most what the earlier ones
//   left of 1);
// - equation 0 (Compose): each child's pose is a change that composes onto what the earlier ones made,
//   scaled by its w (rotation change x rotation, translations added, scales multiplied).
// Rotations accumulate by slerp at the running weight. An additive blender composes its result onto the
// `base` pose in the same way; another writes it as the pose.
#pragma once

#include "Anim/IAnimNode.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{

class AnimBlender : public IAnimNode
{
public:
    enum Equation : unsigned
    {
        Compose = 0,
        CrossFade = 1,
        FillWithBindPose = 2,
    };

    AnimBlender(unsigned equation, bool additive, const System::TString& name, bool normalize);
    ~AnimBlender() override;

    // Adds `node` (or takes it back when it is leaving) with `weight`, fading it in over `seconds`. A node
    // cannot hold itself or a node above it.
    void AddChild(IAnimNode* node, float seconds, float weight);
    // Fades the child out over `seconds`; it leaves when the fade ends. A node that is no child: nothing.
    void RemoveChild(IAnimNode* node, float seconds);
    // Settles the activity and the children's weights now, for this blender and every blender below it
    // (Update does it too).
    void Refresh() { RefreshTree(); }

    bool IsActive() const override { return m_Active; }
    void UpdateActive(float ms) override;
    void Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                  unsigned flags) override;
    void Release(bool children) override;
    bool Contains(const IAnimNode* node) const override;

    unsigned GetEquation() const { return m_Equation; }
    bool IsAdditive() const { return m_Additive; }
    const System::TString& GetName() const { return m_Name; }
    std::size_t GetNumChildren() const { return m_Children.size(); }
    IAnimNode* GetChild(std::size_t index) const { return m_Children[index].Node; }

    // Equation 2 only: a sum of weights above 1 is divided out.
    bool m_Normalize;

protected:
    void Advance(float ms, float speedScale) override;
    void RefreshTree() override;

private:
    friend class IAnimNode;

    struct Child
    {
        IAnimNode* Node;
        float Weight; // weight x fade when last settled; 0 for an inactive child
    };

    void Settle();
    void Erase(IAnimNode* node);

    unsigned m_Equation;
    bool m_Additive;
    System::TString m_Name;
    System::TVector<Child> m_Children;
    bool m_Active = false;
};

} // namespace Anim
