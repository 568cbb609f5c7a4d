/*
 * Triggers its targets when a linked body passes from one side of a line to the other. The line is
 * the local y axis, centred on the piece, and the sign of a body's local x tells its side. Each
 * Update in play compares that side with the one remembered in m_Sides, and the crossing piece is
 * offered as originator while the targets run.
 */
#include "Vorn/SELineTrigger.h"

#include "CF/MetaData.h"
#include "Math/AABB.h"
#include "Math/Color.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/RigidBody.h"

namespace Vorn
{

namespace
{

const Math::Color LineColour(1.0f, 0.0f, 1.0f, 1.0f);
// The arrow's end in the local frame, on the positive side.
const Math::Vec3 PositiveArrowEnd(3.0f, 0.0f, 0.0f);

} // namespace

CF_IMPLEMENT_CLASS(SELineTrigger, "SELineTrigger", 1)

void SELineTrigger::Describe(CF::ClassBuilder<SELineTrigger>& c)
{
    using T = SELineTrigger;
    c.Property<CF::PRT_Float>("Height", &T::GetHeight, &T::SetHeight, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(2.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:SELineTriggerHeight"));
    c.Property<CF::PRT_Bool>("TriggerOnEnter", &T::GetTriggerOnEnter, &T::SetTriggerOnEnter, true)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:SELineTriggerOnEnter"));
    c.Property<CF::PRT_Bool>("TriggerOnExit", &T::GetTriggerOnExit, &T::SetTriggerOnExit, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:SELineTriggerOnExit"));
    c.Property<CF::PRT_Bool>("TriggerOnce", &T::GetTriggerOnce, &T::SetTriggerOnce, true)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:SELineTriggerOnce"));
    RegisterContainerChangedMessage(*m_EventTable);
}

void SELineTrigger::Update(float dt)
{
    ScriptEvent::Update(dt);
    if (!m_Game)
    {
        // Outside play the box is rebuilt on each update, so a change of Height shows at once; for
        // play OnGameStart sets it.
        UpdateStaticBBox();
        return;
    }
    TestCrossings();
}

void SELineTrigger::TestCrossings()
{
    PieceList pieces;
    GetRelationships(pieces);
    for (Piece* piece : pieces)
    {
        // Ids read from files come unchecked: only bodies have an origin to test.
        if (!IsOfClass(piece, RigidBodyClassId))
            continue;
        const Math::Vec3 p = m_InverseWorld.TransformPoint(static_cast<RigidBody*>(piece)->GetBodyOrigin());
        const bool side = p.x > 0.0f;
        // The whole distance from the centre counts, not just the part along the line: with Height
        // 5 the body's origin must lie within 2.5 in any direction.
        const bool inRange = p.Length() <= m_Height * 0.5f;
        // insert leaves an existing entry alone, so seen.first still holds the previous side. A
        // piece met for the first time is only recorded and cannot count as crossing.
        const auto seen = m_Sides.insert({piece->GetId(), side});
        const bool crossed = !seen.second && seen.first->second != side;
        // Stored before the range test. A body that goes round the end of the line out of range
        // therefore does not fire on coming back into range.
        seen.first->second = side;
        if (!inRange || !crossed)
            continue;
        // Going from x = -0.2 to 0.3 is an enter, the way back is an exit. Exactly 0 belongs to
        // the negative side.
        if (!(side ? m_TriggerOnEnter : m_TriggerOnExit))
            continue;
        if (m_TriggerOnce && m_Fired)
            continue;
        // Set only around the call, because the triggered actions ask GetOriginators for the piece
        // at that moment.
        m_CrossingPiece = piece;
        TriggerTargets(nullptr);
        m_CrossingPiece = nullptr;
        m_Fired = true;
    }
}

void SELineTrigger::GetOriginators(PieceList& out)
{
    if (m_CrossingPiece)
        out.push_back(m_CrossingPiece);
}

void SELineTrigger::TransformUpdated()
{
    ScriptEvent::TransformUpdated();
    // Kept ready so that the crossing test need not invert the matrix for each piece.
    m_InverseWorld = GetConcatTransform().Inversed();
}

void SELineTrigger::OnGameStart(IPhysicsWorld* world)
{
    UpdateStaticBBox();
    ScriptEvent::OnGameStart(world);
}

void SELineTrigger::UpdateStaticBBox()
{
    const float half = m_Height * 0.5f;
    SetStaticBBox(Math::AABB(Math::Vec3(-0.5f, -half, -0.5f), Math::Vec3(0.5f, half, 0.5f)));
}

void SELineTrigger::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    ScriptEvent::CameraUpdate(camera, flags);
    const Math::Mat4& world = GetConcatTransform();
    const float half = m_Height * 0.5f;
    Utilities::GizmoDrawer::Inst().DrawLine(world.TransformPoint(Math::Vec3(0.0f, -half, 0.0f)),
                                            world.TransformPoint(Math::Vec3(0.0f, half, 0.0f)), LineColour,
                                            0.0f);
    DrawLinkArrow(GetWorldPosition(), world.TransformPoint(PositiveArrowEnd), LineColour, false);
}

} // namespace Vorn
