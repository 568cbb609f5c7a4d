/*
 * Prepares the level rig for hazard tests and clears up after them. Construction registers the
 * piece classes if the rig came up, and destruction removes the extras and the level.
 */
#include "support/HazardScene.h"

#include "CF/ClassFactory.h"
#include "Vorn/Bouncer.h"
#include "Vorn/Canon.h"
#include "Vorn/Colored.h"
#include "Vorn/Door.h"
#include "Vorn/DoubleSpring.h"
#include "Vorn/Explosive.h"
#include "Vorn/ForceField.h"
#include "Vorn/Killer.h"
#include "Vorn/LineKiller.h"
#include "Vorn/Magnet.h"
#include "Vorn/Pickable.h"
#include "Vorn/Piece.h"
#include "support/LevelCreature.h"
#include "support/RecordingSoundManager.h"

namespace HazardTest
{

void RegisterHazardClasses()
{
    Vorn::Colored::RegClass();
    Vorn::DoubleSpring::RegClass();
    Vorn::Pickable::RegClass();
    Vorn::Magnet::RegClass();
    Vorn::Door::RegClass();
    Vorn::Killer::RegClass();
    Vorn::LineKiller::RegClass();
    Vorn::Bouncer::RegClass();
    Vorn::Canon::RegClass();
    Vorn::ForceField::RegClass();
    Vorn::Explosive::RegClass();
    // Built last, so that the table takes in every class registered above.
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

GameTest::LevelCreature& AddFloatingCreature(GameTest::LevelBuilder& builder, System::EntityId id,
                                             const Math::Vec2& at)
{
    GameTest::LevelCreature& creature = builder.AddCreature(id, at, 1);
    creature.SetGravityApplies(false);
    return creature;
}

// The builder takes its page from the rig, so the rig must stay declared before it.
HazardScene::HazardScene() : m_Builder(m_Rig.Page())
{
    if (m_Rig.Ok())
        RegisterHazardClasses();
}

HazardScene::~HazardScene()
{
    // The extras are kept outside the scene, so without this they would be added to the next
    // test's level.
    SetExtras(nullptr);
    if (m_Rig.Ok())
        m_Rig.ClearLevel();
}

int HazardScene::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    return GameTest::CountPlays(m_Rig.Sounds(), piece, cue);
}

} // namespace HazardTest
