/*
 * Brings the mechanism classes in once the level rig is up, and on destruction drops the extras
 * before clearing the level.
 */
#include "support/MechanismRig.h"

#include "CF/ClassFactory.h"
#include "Vorn/Rocker.h"
#include "Vorn/Rope.h"
#include "support/RecordingSoundManager.h"

namespace MechanismTest
{

void RegisterMechanismClasses()
{
    Vorn::Rope::RegClass();
    Vorn::Rocker::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

MechanismRig::MechanismRig() : m_Builder(m_Rig.Page())
{
    if (m_Rig.Ok())
        RegisterMechanismClasses();
}

MechanismRig::~MechanismRig()
{
    // The extras are set through a free function, not held in this rig, so they are reset even
    // when it is not Ok.
    SetExtras(nullptr);
    if (m_Rig.Ok())
        m_Rig.ClearLevel();
}

int MechanismRig::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    return GameTest::CountPlays(m_Rig.Sounds(), piece, cue);
}

} // namespace MechanismTest
