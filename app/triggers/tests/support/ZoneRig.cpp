/*
 * Puts zone pieces into play in a test game and takes them out again. The constructor registers
 * the trigger classes on top of the base rig's; PlayZone then walks a zone through initialising,
 * joining the game and level loading, and InGameDeleter takes it back out when the owning pointer
 * lets go. Cues and play counts go through shared helpers, using the rig's own context and sounds.
 */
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
#include "support/PieceCues.h"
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
    // The lookup must give back this very piece, so an entity listed under the same id but not
    // this piece stays listed.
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
    // Built last so that the table covers the four classes just registered.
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
    GameTest::GiveCues(piece, cues);
    piece.SetContext(&Context());
}

int ZoneRig::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    return GameTest::CountPlays(Sounds(), piece, cue);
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
