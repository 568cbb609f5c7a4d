#include "Vorn/ScriptedSequence.h"

#include "Anim/AnimBlender.h"

namespace Vorn
{

ScriptedSequence::ScriptedSequence()
    : IScriptedAction(new Anim::AnimBlender(Anim::AnimBlender::CrossFade, false, "", true))
{
}

ScriptedSequence::~ScriptedSequence()
{
    DeleteActions();
}

void ScriptedSequence::AddAction(IScriptedAction* action)
{
    if (action)
        m_Actions.push_back(action);
}

void ScriptedSequence::Start()
{
    m_CurrentIndex = 0;
    m_Started = true;
    for (IScriptedAction* action : m_Actions)
        action->SetOwner(GetOwner());
    if (m_Actions.empty())
    {
        // Nothing to play: a kill without animation and without removal builds one.
        m_Done = true;
        return;
    }
    SetCurrent(m_Actions.front());
}

void ScriptedSequence::Step(float dtMs)
{
    if (m_Done || m_Failed || !m_Current)
        return;
    m_Current->Update(dtMs);
    if (m_Current->IsDone())
    {
        ++m_CurrentIndex;
        if (m_CurrentIndex >= static_cast<int>(m_Actions.size()))
        {
            m_Done = true;
            SetCurrent(nullptr);
        }
        else
            SetCurrent(m_Actions[m_CurrentIndex]);
    }
    else if (m_Current->HasFailed())
    {
        m_Failed = true;
        SetCurrent(nullptr);
    }
}

void ScriptedSequence::SetCurrent(IScriptedAction* next)
{
    auto* blender = static_cast<Anim::AnimBlender*>(GetAnimationNode());
    if (IScriptedAction* current = m_Current)
    {
        current->Stop();
        SetSuppressionFlag(current->SuppressesMoveAnimation());
        Anim::IAnimNode* node = current->GetAnimationNode();
        node->SetEnabled(false);
        // The last action's pose stays while the sequence itself blends out. A faded node stays in the
        // sequence's blender, which disposes of it when it is released: detached, it would outlive the
        // action that made it with nobody left to delete it.
        if (node->IsUsed() && current != m_Actions.back())
            node->FadeTo(0.0f, current->GetBlendOutTime(), false);
    }
    m_Current = next;
    if (next)
    {
        next->Start();
        if (next->SuppressesMoveAnimation())
            SuppressMoveAnimation();
        if (!next->HasFailed() && !next->IsDone())
            blender->AddChild(next->GetAnimationNode(), next->GetBlendInTime(), 1.0f);
    }
    if (blender->IsUsed())
        blender->Refresh();
}

void ScriptedSequence::OnAnimEvent(System::EntityId sender, const Msg::Message& message)
{
    if (!m_Done && !m_Failed && m_Current)
        m_Current->OnAnimEvent(sender, message);
}

float ScriptedSequence::GetBlendInTime() const
{
    return m_Actions.empty() ? 0.0f : m_Actions.front()->GetBlendInTime();
}

float ScriptedSequence::GetBlendOutTime() const
{
    return m_Actions.empty() ? m_StoppedBlendOutTime : m_Actions.back()->GetBlendOutTime();
}

void ScriptedSequence::RestoreMoveAnimationAll()
{
    for (IScriptedAction* action : m_Actions)
        action->RestoreMoveAnimation();
    RestoreMoveAnimation();
}

bool ScriptedSequence::SuppressesMoveAnimation() const
{
    return m_Current ? m_Current->SuppressesMoveAnimation() : IScriptedAction::SuppressesMoveAnimation();
}

void ScriptedSequence::Stop()
{
    m_StoppedBlendOutTime = GetBlendOutTime();
    SetCurrent(nullptr);
    DeleteActions();
    IScriptedAction::Stop();
}

void ScriptedSequence::DeleteActions()
{
    for (IScriptedAction* action : m_Actions)
    {
        Anim::IAnimNode* node = action->GetAnimationNode();
        // A node still held goes with the sequence's blender when the piece releases it.
        if (!node->IsUsed())
        {
            node->Release(true);
            delete node;
        }
        delete action;
    }
    m_Actions.clear();
}

} // namespace Vorn
