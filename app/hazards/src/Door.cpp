/*
 * Opens and closes a passage by the value of its colour's channel. Each update turns the value
 * into a speed, moves an openness between 0 and 1, poses the opening animation with it and flips
 * the solid state when a threshold is crossed. Contacts then consult that state: pieces able to
 * pass an open door are let through and remembered for a while, so that a door closing behind them
 * does not catch them.
 */
#include "Vorn/Door.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/MetaData.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <algorithm>

namespace Vorn
{

CF_IMPLEMENT_CLASS(Door, "Door", 1)

void Door::Describe(CF::ClassBuilder<Door>& c)
{
    using D = Door;
    c.Property<CF::PRT_Bool>("RestState", &D::GetRestState, &D::SetRestState, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:OPENATRESTNAME"))
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_String>("OpenAnim", &D::GetOpenAnim, &D::SetOpenAnim, System::TString("open"));
    c.Property<CF::PRT_Float>("PassThruTime", &D::GetPassThruTime, &D::SetPassThruTime, 500.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
}

void Door::OnInitialized()
{
    Colored::OnInitialized();
    m_OpenNode = new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_OpenAnim, false);
}

void Door::OnDestructed()
{
    DeleteLeafUnlessHeld(m_OpenNode);
    Colored::OnDestructed();
}

void Door::ApplyFlags()
{
    SetStopForceField(!m_Open);
    SetIsStaticForRaycast(!m_Open);
}

void Door::ShowOpenness()
{
    if (m_OpenNode)
        m_OpenNode->SetNormalizedTime(m_Openness, 0.0f);
}

void Door::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    for (VornObject* object : GetObjects())
    {
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    }
    ApplyFlags();
    m_Openness = m_RestState ? 1.0f : 0.0f;
    if (m_OpenNode)
    {
        PlayAnimation(m_OpenNode, 1.0f, 0.0f);
        ShowOpenness();
    }
}

void Door::Update(float dt)
{
    Triggerable::Update(dt);
    if (!IsInGame())
        return;
    // These times run down before the colour check, so they expire for neutral doors too.
    for (auto it = m_PassThrough.begin(); it != m_PassThrough.end();)
    {
        it->second -= dt;
        it = it->second < 0.0f ? m_PassThrough.erase(it) : std::next(it);
    }
    if (GetColorIndex() < 1)
        return;
    const float v = GetChannelValue();
    // Between LatchOff and LatchOn the latch keeps its state, so a wavering channel does not
    // reverse the door.
    if (m_Latch && v < LatchOff)
        m_Latch = false;
    else if (!m_Latch && v > LatchOn)
        m_Latch = true;
    float rate = 0.0f;
    if (m_Latch)
    {
        // A stronger channel opens faster: 0.55 gives s = 0.6 and a rate of 1.08 per second, and
        // from 0.95 up the rate is 3, a full opening in a third of a second.
        const float s = std::min(v + 0.05f, 1.0f);
        rate = 3.0f * s * s;
    }
    else
    {
        // An idle channel closes at 3 per second, 0.1 at 0.75, and from 0.2 up the door stands
        // still.
        const float s = 1.0f - std::min(5.0f * v, 1.0f);
        rate = -3.0f * s * s;
    }
    // A door that rests open runs the same motion mirrored.
    if (m_RestState)
        rate = -rate;
    m_Openness = std::clamp(m_Openness + rate * dt / 1000.0f, 0.0f, 1.0f);
    ShowOpenness();
    if ((m_Open && m_Openness < CloseBelow) || (!m_Open && m_Openness > OpenAbove))
        Toggle(true);
}

void Door::Toggle(bool playSound)
{
    m_Open = !m_Open;
    SetObjectsEnabled(true);
    ApplyFlags();
    if (playSound)
        PlaySound(System::TString(m_Open ? "opens" : "closes"), SG_Last);
}

bool Door::AcceptsContactWith(RigidBody* other)
{
    if (m_Open && other->GetCanPassThroughOpenDoor())
    {
        // Neutral doors leave Update before the openness moves, so they do not close behind a
        // piece there.
        if (GetColorIndex() > 0)
            RememberPassThrough(other->GetId());
        if (IsAnyObjectEnabled())
            other->SetObjectsEnabled(true);
        return false;
    }
    // A piece still on the list goes through even after the door has closed.
    return !IsPassingThrough(other->GetId());
}

} // namespace Vorn
