/*
 * Runs a whole tree's update inside the event queue's bracket, and moves a node's own fade
 * linearly towards its target. FadeTo sets the fade up or finishes it at once, and AdvanceFade
 * steps it by elapsed milliseconds.
 */
#include "Anim/IAnimNode.h"

#include "EventQueue.h"

#include "Anim/AnimBlender.h"

namespace Anim
{

const char* const IAnimNode::EventAnimationEnd = "end";

IAnimNode::~IAnimNode()
{
    Detach();
}

void IAnimNode::Update(float ms)
{
    EventQueue::Enter();
    Advance(ms, 1.0f);
    // The node may be gone once the events are out: nothing of it is touched after Leave.
    EventQueue::Leave();
}

void IAnimNode::FadeTo(float weight, float seconds, bool detach)
{
    m_FadeTarget = weight;
    m_DetachDue = false;
    if (seconds > 0.0f)
    {
        m_FadeLeft = seconds;
        m_DetachWhenFaded = detach;
        return;
    }
    m_Fade = weight;
    m_FadeLeft = 0.0f;
    m_DetachWhenFaded = false;
    if (detach)
        Detach();
}

void IAnimNode::SetWeights(float weight, float fade)
{
    m_Weight = weight;
    m_Fade = fade;
}

void IAnimNode::Release(bool /*children*/) {}

void IAnimNode::AdvanceFade(float ms)
{
    // Written as a negated test so that a NaN step is turned away too.
    if (m_FadeLeft <= 0.0f || !(ms > 0.0f))
        return;
    const float seconds = ms / 1000.0f;
    if (seconds >= m_FadeLeft)
    {
        m_Fade = m_FadeTarget;
        m_FadeLeft = 0.0f;
        // Detaching is only flagged here, whereas FadeTo without a duration detaches on the spot.
        m_DetachDue = m_DetachWhenFaded;
        m_DetachWhenFaded = false;
        return;
    }
    // Dividing by the time left keeps the speed even: from 0 to 1 over 2 s, the first 500 ms give
    // 0.25, the next 0.25 + 0.75 * 0.5 / 1.5 = 0.5.
    m_Fade += (m_FadeTarget - m_Fade) * seconds / m_FadeLeft;
    m_FadeLeft -= seconds;
}

void IAnimNode::Detach()
{
    // The loop ends only because Erase takes its holder out of m_Holders.
    while (!m_Holders.empty())
        m_Holders.back()->Erase(this);
}

} // namespace Anim
