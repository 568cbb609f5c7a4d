/*
 * Plays the named animation on each animated piece it is related to. It keeps no timer: it counts
 * as running while any of those pieces still reports a scripted action.
 */
#include "Vorn/SAPlayAnim.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Vorn/Animated.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAPlayAnim, "SAPlayAnim", 1)

void SAPlayAnim::Describe(CF::ClassBuilder<SAPlayAnim>& c)
{
    using A = SAPlayAnim;
    c.Property<CF::PRT_String>("AnimName", &A::GetAnimName, &A::SetAnimName)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptPlayAnimAnimName"));
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SAPlayAnim::AcceptsRelationship(System::ClassId classId)
{
    return CF::ClassFactory::Inst().InheritsFrom(classId, AnimatedClassId);
}

// The test does not ask who started the scripted action, so one begun elsewhere on a related piece
// also holds this action running. With no animated piece it is not running.
bool SAPlayAnim::IsRunning()
{
    PieceList pieces;
    GetRelationships(pieces);
    for (Piece* piece : pieces)
        if (IsOfClass(piece, AnimatedClassId) && static_cast<Animated*>(piece)->GetScriptedAction())
            return true;
    return false;
}

void SAPlayAnim::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    PieceList pieces;
    GetRelationships(pieces);
    for (Piece* piece : pieces)
    {
        // Originators come unchecked.
        if (!IsOfClass(piece, AnimatedClassId))
            continue;
        // No root offset, the sequential blender, no state, the move animation kept suppressed.
        static_cast<Animated*>(piece)->PlayAnimThenState(m_AnimName, false, false, System::TString(), true);
    }
}

} // namespace Vorn
