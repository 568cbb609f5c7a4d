// What the tests of the mini-level pieces share: the creature rig with the classes of the triggers
// registered, zone pieces taken into a test game the way the game takes them (initialised, started, level
// loaded, then fed back onto their corner as the first frame of play does), and the touch a piece's
// contact processing sends.
#pragma once

#include "Math/Vec2.h"
#include "Msg/Message.h"
#include "support/CreatureScene.h"
#include "support/TestGame.h"

#include <initializer_list>
#include <memory>

namespace Vorn
{
class Piece;
class RigidBody;
class VornZone;
} // namespace Vorn

namespace TriggerTest
{

// Takes a piece out of its game (when it has one) before ending it.
struct InGameDeleter
{
    GameTest::TestGame* Game = nullptr;
    void operator()(Vorn::Piece* piece) const;
};
template <class T> using InGame = std::unique_ptr<T, InGameDeleter>;

class ZoneRig : public CharacterTest::CreatureRig
{
public:
    // Registers the trigger classes over the creature rig's.
    ZoneRig();

    // Fixed, weightless, initialised at the position (its lower-left corner, or lower-right with
    // OffsetZoneToLeft), in play in the game with its level loaded, back on its corner.
    template <class T> InGame<T> Play(GameTest::TestGame& game, T* zone, const Math::Vec2& position)
    {
        PlayZone(game, *zone, position);
        return InGame<T>(zone, InGameDeleter{&game});
    }

    // The "Touch" event a contact with the toucher sends.
    static Msg::Message Touch(Vorn::RigidBody* toucher);
    // Gives the piece the cues, each from a file of its name, in the rig's level context, heard anywhere.
    void GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues);
    // How many times the piece's cue was played.
    int CountPlays(const Vorn::Piece& piece, const char* cue);

private:
    void PlayZone(GameTest::TestGame& game, Vorn::VornZone& zone, const Math::Vec2& position);
};

} // namespace TriggerTest
