/*
 * Paces a scripted action, keeps its animation leaves and suspends its owner's move animation.
 * Update gathers milliseconds until a step is due, and Stop disposes of the leaves that nothing
 * else holds. The suppression flag pairs a stop of the move animation with one restore.
 */
#include "Vorn/IScriptedAction.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Vorn/Animated.h"

namespace Vorn
{

IScriptedAction::IScriptedAction(Anim::IAnimNode* node) : m_Node(node) {}

IScriptedAction::~IScriptedAction() = default;

void IScriptedAction::Stop()
{
    // A leaf still in use is left to its holder; deleting it here would leave that holder a
    // dangling pointer.
    for (Anim::IAnimNode* leaf : m_Leaves)
        if (!leaf->IsUsed())
        {
            leaf->Release(false);
            delete leaf;
        }
    m_Leaves.clear();
}

void IScriptedAction::Update(float dtMs)
{
    m_StepTimer += dtMs;
    const float frequency = GetStepFrequency();
    // A negative frequency switches stepping off, though time keeps gathering.
    if (frequency < 0.0f)
        return;
    if (frequency == 0.0f)
    {
        m_StepTimer = 0.0f;
        Step(dtMs);
        return;
    }
    // At 50 steps a second the period is 20 ms: updates of 16 and 16 give one step of 32, with no
    // remainder carried over.
    if (m_StepTimer >= 1000.0f / frequency)
    {
        const float gathered = m_StepTimer;
        m_StepTimer = 0.0f;
        Step(gathered);
    }
}

void IScriptedAction::RestoreMoveAnimation()
{
    if (!m_Suppresses)
        return;
    m_Suppresses = false;
    if (m_Owner)
        m_Owner->RestoreMoveAnimation();
}

void IScriptedAction::RestoreMoveAnimationAll()
{
    RestoreMoveAnimation();
}

void IScriptedAction::SuppressMoveAnimation()
{
    if (m_Suppresses)
        return;
    m_Suppresses = true;
    if (m_Owner)
        m_Owner->StopMoveAnimation();
}

Anim::AnimLeafKeyFramedAnimation* IScriptedAction::CreateLeaf(const System::TString& animation)
{
    if (!m_Owner)
        return nullptr;
    auto* leaf = new Anim::AnimLeafKeyFramedAnimation(m_Owner->GetAnimGroupPtr(), animation, true);
    m_Leaves.push_back(leaf);
    return leaf;
}

} // namespace Vorn
