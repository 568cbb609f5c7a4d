/*
 * Decides whether an activator lets the actions it guards through. Check asks the activator's own
 * guards first, which may have guards in turn, and then its own IsActive; the box drawn around the
 * piece is coloured by the same answer.
 */
#include "Vorn/SAActivator.h"

#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"

namespace Vorn
{

namespace
{

const Math::Color PassingColour(0.0f, 1.0f, 0.0f, 1.0f);
const Math::Color FailingColour(1.0f, 0.0f, 0.0f, 1.0f);

} // namespace

int SAActivator::s_CheckCounter = 0;

CF_IMPLEMENT_CLASS(SAActivator, "SAActivator", 1)

void SAActivator::Describe(CF::ClassBuilder<SAActivator>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SAActivator::Check()
{
    // Counts the nesting depth across all activators, so each exit below has to take its step
    // back. A loop of guards ends here as a failed check.
    if (++s_CheckCounter > MaxNesting)
    {
        Tprintf(
            "ERROR> ScriptActivator check counter has reach its maximum value. Please ensure you do not have "
            "a loop between activators.\n");
        --s_CheckCounter;
        return false;
    }
    if (!EvaluatesAlone())
    {
        PieceList guards;
        GetActivators(guards);
        for (Piece* guard : guards)
        {
            if (IsOfClass(guard, SAActivator::StaticClassId) && !static_cast<SAActivator*>(guard)->Check())
            {
                --s_CheckCounter;
                return false;
            }
        }
    }
    const bool active = IsActive();
    --s_CheckCounter;
    return active;
}

void SAActivator::Link(Piece* other)
{
    // Linking to an action makes this activator a guard of that action instead of taking the
    // base's link; a link to itself goes to the base.
    if (other && other != this && IsOfClass(other, ScriptActionClassId))
    {
        static_cast<ScriptAction*>(other)->AddActivator(this);
        return;
    }
    ScriptAction::Link(other);
}

void SAActivator::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    ScriptAction::CameraUpdate(camera, flags);
    if (m_Game)
        Utilities::GizmoDrawer::Inst().DrawBox(GetPickBBox(), Check() ? PassingColour : FailingColour, 0.0f);
}

} // namespace Vorn
