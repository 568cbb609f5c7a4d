/*
 * Mixes the poses of child nodes into one, weighting each channel's rotation, translation and
 * scale separately. Advance and RefreshTree settle the tree from the bottom up, caching in each
 * child its weight times its fade; UpdateActive and Evaluate then work from those cached weights,
 * so one of the two must run before a newly added child shows. Evaluate gathers the children in a
 * scratch buffer and writes the output last. Parent and child links are kept on both sides, the
 * child list here and the holder list in the node, and have to change together.
 */
#include "Anim/AnimBlender.h"

#include "PoseMath.h"

#include "System/Failure.h"

#include <algorithm>

namespace Anim
{

namespace
{

constexpr unsigned Rotations = 0;
constexpr unsigned Translations = 1;
constexpr unsigned Scales = 2;
constexpr unsigned Parts = Scales + 1;

// How much of each channel's parts the children have written so far.
using PartWeights = float[Parts][AnimationBuffer::NumChannels];

// The written bits of one part of a pose.
template <typename Buffer> auto& Bits(Buffer& buffer, unsigned part)
{
    return part == Rotations
               ? buffer.GetQuatsBitField()
               : (part == Translations ? buffer.GetTransBitField() : buffer.GetScalesBitField());
}

// `change` scaled by `weight` (0: none, 1: all of it) and put onto `pose`.
void ComposePart(AnimationBuffer& out, unsigned part, unsigned c, const AnimationBuffer& change, float weight,
                 const AnimationBuffer& pose, bool poseWritten)
{
    switch (part)
    {
    case Rotations:
    {
        // Taken by value because Evaluate passes the same buffer as `out` and `pose` while it
        // gathers children.
        const Math::Quat under = poseWritten ? pose.GetQuats()[c] : Math::Quat::Identity;
        out.GetQuats()[c] =
            QuatProduct(Math::Quat::Slerp(Math::Quat::Identity, change.GetQuats()[c], weight), under);
        break;
    }
    case Translations:
        out.GetTrans()[c] =
            (poseWritten ? pose.GetTrans()[c] : Math::Vec3::Zero) + change.GetTrans()[c] * weight;
        break;
    default:
        // Scale composes by multiplying, so it fades from one rather than zero: a change of 3 at
        // weight 0.5 multiplies the pose by 2.
        out.GetScales()[c] = (poseWritten ? pose.GetScales()[c] : Math::Vec3::One) *
                             Lerp(Math::Vec3::One, change.GetScales()[c], weight);
        break;
    }
}

// A part of `out` moved towards the rotation or the value by `t` (rotations by slerp).
void BlendPart(AnimationBuffer& out, unsigned part, unsigned c, const Math::Quat& rotation,
               const Math::Vec3& value, float t)
{
    switch (part)
    {
    case Rotations:
        out.GetQuats()[c] = Math::Quat::Slerp(out.GetQuats()[c], rotation, t);
        break;
    case Translations:
        out.GetTrans()[c] = Lerp(out.GetTrans()[c], value, t);
        break;
    default:
        out.GetScales()[c] = Lerp(out.GetScales()[c], value, t);
        break;
    }
}

void CopyPart(AnimationBuffer& out, unsigned part, unsigned c, const AnimationBuffer& from)
{
    switch (part)
    {
    case Rotations:
        out.GetQuats()[c] = from.GetQuats()[c];
        break;
    case Translations:
        out.GetTrans()[c] = from.GetTrans()[c];
        break;
    default:
        out.GetScales()[c] = from.GetScales()[c];
        break;
    }
}

const Math::Vec3& PartValue(const AnimationBuffer& buffer, unsigned part, unsigned c)
{
    // For rotations this returns the scale, which BlendPart ignores for that part.
    return part == Translations ? buffer.GetTrans()[c] : buffer.GetScales()[c];
}

} // namespace

AnimBlender::AnimBlender(unsigned equation, bool additive, const System::TString& name, bool normalize)
    : m_Normalize(normalize), m_Equation(equation), m_Additive(additive), m_Name(name)
{
    VORN_ASSERT(equation <= FillWithBindPose && "blend equation 0, 1 or 2");
}

AnimBlender::~AnimBlender()
{
    // Takes this blender out of its children's holder lists, which would otherwise keep a pointer
    // to it; the children themselves are not deleted.
    Release(false);
}

void AnimBlender::AddChild(IAnimNode* node, float seconds, float weight)
{
    // A cycle would make the recursive walks, such as Advance and Contains, run without end. A
    // null node or one that would close a cycle is left unadded.
    VORN_ASSERT(node && !node->Contains(this) && "a blender cannot hold itself or a node above it");
    if (!node || node->Contains(this))
        return;
    const bool held = std::any_of(m_Children.begin(), m_Children.end(),
                                  [node](const Child& child) { return child.Node == node; });
    if (!held)
    {
        // A node new to every blender fades in from nothing; one held elsewhere keeps its fade.
        if (!node->IsUsed())
            node->m_Fade = 0.0f;
        // The cached weight stays 0 until the next Settle, so Evaluate skips the child until then.
        m_Children.push_back({node, 0.0f});
        node->m_Holders.push_back(this);
    }
    // Weight and fade live in the node, so a node held by several blenders changes in all of them.
    // Adding a node already held here only sets its weight and fades it towards 1 again.
    node->m_Weight = weight;
    node->FadeTo(1.0f, seconds, false);
}

void AnimBlender::RemoveChild(IAnimNode* node, float seconds)
{
    if (std::any_of(m_Children.begin(), m_Children.end(),
                    [node](const Child& child) { return child.Node == node; }))
        node->FadeTo(0.0f, seconds, true);
}

void AnimBlender::Erase(IAnimNode* node)
{
    m_Children.erase(std::remove_if(m_Children.begin(), m_Children.end(),
                                    [node](const Child& child) { return child.Node == node; }),
                     m_Children.end());
    System::TVector<AnimBlender*>& holders = node->m_Holders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    // The mark stays until the last holder has let go, since each holder finds it in its own
    // Advance.
    if (holders.empty())
        node->m_DetachDue = false;
}

void AnimBlender::Settle()
{
    m_Active = false;
    for (Child& child : m_Children)
    {
        child.Weight = child.Node->IsActive() ? child.Node->m_Weight * child.Node->m_Fade : 0.0f;
        m_Active = m_Active || child.Weight > 0.0f;
    }
}

void AnimBlender::RefreshTree()
{
    // Children go first because Settle asks IsActive, and a blender answers that from its own last
    // Settle.
    for (const Child& child : m_Children)
        child.Node->RefreshTree();
    Settle();
}

void AnimBlender::Advance(float ms, float speedScale)
{
    AdvanceFade(ms);
    // Speeds multiply on the way down: a blender at speed 2 under a parent scale of 0.5 passes 1
    // to its children.
    if (IsEnabled())
        for (std::size_t i = 0; i < m_Children.size(); ++i)
            m_Children[i].Node->Advance(ms, speedScale * GetSpeed());
    // Children whose detaching fade ended leave now that the walk is over.
    for (std::size_t i = m_Children.size(); i-- > 0;)
        if (m_Children[i].Node->m_DetachDue)
            Erase(m_Children[i].Node);
    Settle();
}

void AnimBlender::UpdateActive(float ms)
{
    for (const Child& child : m_Children)
        if (child.Weight > 0.0f)
            child.Node->UpdateActive(ms);
}

void AnimBlender::Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                           unsigned /*flags*/)
{
    // Children read `base`, which may be the same buffer as `out`, so nothing goes to `out` until
    // all of them have been evaluated.
    AnimationBuffer& result = *AnimationBuffer::PopBuffer();
    // Sums the weight per part and channel, as a child may write only some of them. A sum of 0
    // means that `result` holds nothing there yet.
    PartWeights written = {};
    // When capped, child order matters: weights 0.7 and 0.6 count as 0.7 and 0.3, and later
    // children add nothing to that part.
    const bool capped = m_Equation == FillWithBindPose && !m_Normalize;
    for (const Child& child : m_Children)
    {
        if (!(child.Weight > 0.0f) || !child.Node->IsActive())
            continue;
        AnimationBuffer& pose = *AnimationBuffer::PopBuffer();
        child.Node->Evaluate(&pose, base, mask, 0);
        for (unsigned part = 0; part < Parts; ++part)
        {
            const ChannelMask& bits = Bits(pose, part);
            for (unsigned c = 0; c < AnimationBuffer::NumChannels; ++c)
            {
                if (!bits.IsSet(c))
                    continue;
                float& sum = written[part][c];
                // Without normalizing, a child gets at most what the earlier ones left of 1.
                const float weight = capped ? std::min(child.Weight, 1.0f - sum) : child.Weight;
                if (!(weight > 0.0f))
                    continue;
                // Blending by weight / (sum + weight) keeps a running average: weights 1, 1 and 2
                // use steps of 1/2 and 2/4, giving shares of 1/4, 1/4 and 1/2. Composing instead
                // stacks each scaled change on the earlier ones.
                if (m_Equation == Compose)
                    ComposePart(result, part, c, pose, weight, result, sum > 0.0f);
                else if (sum > 0.0f)
                    BlendPart(result, part, c, pose.GetQuats()[c], PartValue(pose, part, c),
                              weight / (sum + weight));
                else
                    CopyPart(result, part, c, pose);
                sum += weight;
            }
        }
        AnimationBuffer::PushBuffer();
    }

    for (unsigned part = 0; part < Parts; ++part)
    {
        for (unsigned c = 0; c < AnimationBuffer::NumChannels; ++c)
        {
            const float sum = written[part][c];
            if (!(sum > 0.0f))
                continue;
            // Equation 2: the bind pose takes what the children left of 1.
            if (m_Equation == FillWithBindPose && sum < 1.0f)
                BlendPart(result, part, c, Math::Quat::Identity,
                          part == Translations ? Math::Vec3::Zero : Math::Vec3::One, 1.0f - sum);
            // `out` may be `base`: each part is read before it is written.
            if (m_Additive)
                ComposePart(*out, part, c, result, 1.0f, base ? *base : result,
                            base && Bits(*base, part).IsSet(c));
            else
                CopyPart(*out, part, c, result);
            // Set only after ComposePart has looked at the bit in `base`; with a shared buffer,
            // setting it sooner would pass an unwritten value off as a pose.
            Bits(*out, part).Set(c);
        }
    }
    AnimationBuffer::PushBuffer();
}

void AnimBlender::Release(bool children)
{
    System::TVector<Child> former;
    // The list is emptied before any node is deleted, so this blender no longer refers to its
    // former children.
    former.swap(m_Children);
    for (const Child& child : former)
    {
        System::TVector<AnimBlender*>& holders = child.Node->m_Holders;
        holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    }
    if (children)
        for (const Child& child : former)
            if (!child.Node->IsUsed())
            {
                child.Node->Release(true);
                delete child.Node;
            }
    Settle();
}

bool AnimBlender::Contains(const IAnimNode* node) const
{
    return node == this || std::any_of(m_Children.begin(), m_Children.end(),
                                       [node](const Child& child) { return child.Node->Contains(node); });
}

} // namespace Anim
