#include "support/HazardScene.h"

#include "CF/ClassFactory.h"
#include "Vorn/Colored.h"
#include "Vorn/Door.h"
#include "Vorn/DoubleSpring.h"
#include "Vorn/Killer.h"
#include "Vorn/LineKiller.h"
#include "Vorn/Magnet.h"
#include "Vorn/Pickable.h"
#include "Vorn/Piece.h"
#include "support/LevelCreature.h"
#include "support/RecordingSoundManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace HazardTest
{

namespace
{

std::function<void(GameTest::LevelBuilder&)>& Extras()
{
    static std::function<void(GameTest::LevelBuilder&)> extras;
    return extras;
}

} // namespace

void RegisterHazardClasses()
{
    Vorn::Colored::RegClass();
    Vorn::DoubleSpring::RegClass();
    Vorn::Pickable::RegClass();
    Vorn::Magnet::RegClass();
    Vorn::Door::RegClass();
    Vorn::Killer::RegClass();
    Vorn::LineKiller::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

GameTest::LevelCreature& AddFloatingCreature(GameTest::LevelBuilder& builder, System::EntityId id,
                                             const Math::Vec2& at)
{
    GameTest::LevelCreature& creature = builder.AddCreature(id, at, 1);
    creature.SetGravityApplies(false);
    return creature;
}

void GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues)
{
    CF::ArrayOfStrings sounds;
    for (const char* cue : cues)
    {
        sounds.Append(cue);
        sounds.Append((std::string("SOUNDS/") + cue).c_str());
    }
    piece.SetSounds(sounds);
    piece.SetAttenuateOutOfScreenSounds(false);
}

HazardScene::HazardScene() : m_Builder(m_Rig.Page())
{
    if (m_Rig.Ok())
        RegisterHazardClasses();
}

HazardScene::~HazardScene()
{
    SetExtras(nullptr);
    if (m_Rig.Ok())
        m_Rig.ClearLevel();
}

int HazardScene::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    const auto found = piece.GetSoundCues().find(cue);
    if (found == piece.GetSoundCues().end())
        return 0;
    const std::string play = "play(" + std::to_string(found->second.Instance) + ",";
    const std::vector<std::string>& calls = m_Rig.Sounds().Calls;
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&play](const std::string& call) { return call.rfind(play, 0) == 0; }));
}

void BuildWithExtras(GameTest::LevelBuilder& builder)
{
    GameTest::HeadlessLevel::Build(builder);
    if (Extras())
        Extras()(builder);
    builder.Flush();
}

void SetExtras(std::function<void(GameTest::LevelBuilder&)> extras)
{
    Extras() = std::move(extras);
}

} // namespace HazardTest
