#include "Vorn/ScriptedActionDuplicateSpawn.h"

#include "System/Log.h"
#include "Vorn/Animated.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

void ScriptedActionDuplicateSpawn::Step(float dtMs)
{
    Animated* owner = GetOwner();
    if (!owner)
        return;
    if (m_FirstStep)
    {
        m_FirstStep = false;
        HideOwner(*owner);
    }
    m_Delay -= dtMs;
    if (m_Delay <= 0.0f)
    {
        Tprintf("DuplicateSpawn\n");
        owner->SpawnDuplicate();
        m_Done = true;
    }
}

void ScriptedActionDuplicateSpawn::HideOwner(Animated& owner)
{
    Tprintf("Hiding entity before respawn\n");
    for (VornObject* object : owner.GetObjects())
    {
        object->SetActive(false);
        // The sweep would otherwise carry the body back along a move it had not finished.
        object->SetStartPosition(object->GetPosition());
    }
    owner.SetVisible(false);
}

} // namespace Vorn
