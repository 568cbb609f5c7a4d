#include "support/ZoneRig.h"

#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Math/Vec3.h"
#include "Vorn/Animated.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "Vorn/VornZone.h"
#include "support/RecordingSoundManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TriggerTest
{

void InGameDeleter::operator()(Vorn::Piece* piece) const
{
    if (Game)
        Game->RemovePiece(piece);
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    if (piece->GetId() != 0 && entities.QueryEntity(piece->GetId()) == piece)
    {
        entities.RemoveFromList(piece->GetId());
        entities.Flush();
    }
    piece->Destruct(true);
}

ZoneRig::ZoneRig()
{
    Vorn::VornZone::RegClass();
    Vorn::MiniLevelCheckPoint::RegClass();
    Vorn::MiniLevelTrigger::RegClass();
    Vorn::MiniLevelTriggerOut::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

void ZoneRig::PlayZone(GameTest::TestGame& game, Vorn::VornZone& zone, const Math::Vec2& position)
{
    zone.SetFixed(true);
    zone.SetGravityApplies(false);
    zone.SetSize(Math::Vec2(1.0f, 1.0f));
    zone.SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    zone.OnInitialized();
    game.AddPiece(&zone);
    zone.OnLevelLoaded();
    zone.FeedTransform();
}

void ZoneRig::GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues)
{
    CF::ArrayOfStrings sounds;
    for (const char* cue : cues)
    {
        sounds.Append(cue);
        sounds.Append((std::string("SOUNDS/") + cue).c_str());
    }
    piece.SetSounds(sounds);
    piece.SetAttenuateOutOfScreenSounds(false);
    piece.SetContext(&Context());
}

int ZoneRig::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    const auto found = piece.GetSoundCues().find(cue);
    if (found == piece.GetSoundCues().end())
        return 0;
    const std::string play = "play(" + std::to_string(found->second.Instance) + ",";
    const std::vector<std::string>& calls = Sounds().Calls;
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&play](const std::string& call) { return call.rfind(play, 0) == 0; }));
}

Msg::Message ZoneRig::Touch(Vorn::RigidBody* toucher)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetScriptLabel("Touch");
    touch.SetEvent(true);
    touch.SetVoidData(toucher);
    return touch;
}

} // namespace TriggerTest
