/*
 * Gives a scripted action its own blender, which fills with the bind pose.
 */
#include "Vorn/ScriptedAction.h"

#include "Anim/AnimBlender.h"

namespace Vorn
{

ScriptedAction::ScriptedAction()
    : IScriptedAction(new Anim::AnimBlender(Anim::AnimBlender::FillWithBindPose, false, "", true))
{
}

} // namespace Vorn
