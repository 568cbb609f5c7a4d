/*
 * Plays one animation and finishes when that animation's end event comes back. Start creates the
 * leaf, puts it in the action's blender and attaches a numbered end event addressed to the owner.
 * That event must then be handed to OnAnimEvent, which marks the action done when type, label and
 * number match and the leaf has stopped. AddAnimEvent takes effect only after Start has made the
 * leaf.
 */
#include "Vorn/ScriptedActionPlayAnim.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimConstraints.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Msg/Message.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "Vorn/Animated.h"

namespace Vorn
{

namespace
{

// Every play action of the program numbers its end event from one counter, so an end event of an
// earlier play of the same animation is never taken for this one's.
std::int32_t s_LastEventNumber = 0;

} // namespace

const char* const ScriptedActionPlayAnim::AnimEndLabel = "AnimEnd";

ScriptedActionPlayAnim::ScriptedActionPlayAnim(const System::TString& animation, bool rootOffset, float speed)
    : m_Animation(animation), m_RootOffset(rootOffset), m_Speed(speed)
{
}

void ScriptedActionPlayAnim::Start()
{
    m_BlendInTime = 0.1f;
    m_BlendOutTime = 0.1f;
    Animated* owner = GetOwner();
    if (!owner)
        return;
    // CreateLeaf gives null only without an owner, which is ruled out above.
    m_Leaf = CreateLeaf(m_Animation);
    m_Leaf->SetSpeed(m_Speed);
    if (m_RootOffset)
        ExtractRootOffset(*owner);
    static_cast<Anim::AnimBlender*>(GetAnimationNode())->AddChild(m_Leaf, 0.0f, 1.0f);

    Msg::Message end;
    end.SetType(AnimEndMessage);
    end.SetScriptLabel(AnimEndLabel);
    end.SetStringData(m_Animation);
    // If two plays of one animation get 7 and 8, a late event 7 leaves the second one running.
    m_EventNumber = ++s_LastEventNumber;
    end.SetIntData(m_EventNumber);
    m_Leaf->AddEvent(owner->GetId(), end, 0.0f, Anim::IAnimNode::EventAnimationEnd);
}

void ScriptedActionPlayAnim::ExtractRootOffset(Animated& owner)
{
    // A model, its current lod and its constraints are all needed; if one is lacking, the
    // animation plays with no root offset extraction.
    New3D::MeshInstance* model = owner.GetModel().Get();
    if (!model)
        return;
    const New3D::Mesh* lod = model->GetCurrentLod();
    const Anim::AnimConstraints* constraints = model->GetConstraints();
    if (!lod || !constraints)
        return;
    m_Leaf->SetRootOffsetExtraction(true, lod->GetSkeleton(), constraints->GetRootOffsetMin(),
                                    constraints->GetRootOffsetMax(), Math::Vec3(1.0f, 0.0f, 0.0f));
}

void ScriptedActionPlayAnim::OnAnimEvent(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetType() == AnimEndMessage && message.GetScriptLabel() == AnimEndLabel &&
        message.GetIntData() == m_EventNumber && m_Leaf && !m_Leaf->IsPlaying())
        m_Done = true;
}

void ScriptedActionPlayAnim::AddAnimEvent(System::EntityId listener, const Msg::Message& message,
                                          float delayMs, const System::TString& name)
{
    // A call before Start is dropped without notice.
    if (m_Leaf)
        m_Leaf->AddEvent(listener, message, delayMs, name);
}

} // namespace Vorn
