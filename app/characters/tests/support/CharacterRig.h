// What the characters' tests share: the pieces' rig, an animation manager, a test game over the physics
// world, a point-of-interest manager, and pieces of the animated and creature classes played in that
// game. A recorder keeps the events a piece emits.
#pragma once

#include "Msg/IMessageListener.h"
#include "Msg/Message.h"
#include "Vorn/Animated.h"
#include "Vorn/Character.h"
#include "support/AnimTestKit.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace CharacterTest
{

using AnimatedPtr = PieceTest::Owned<Vorn::Animated>;

// Takes a played creature out of its game before ending it, as a page clears its level.
struct CharacterDeleter
{
    GameTest::TestGame* Game = nullptr;
    void operator()(Vorn::Character* creature) const;
};
using CharacterPtr = std::unique_ptr<Vorn::Character, CharacterDeleter>;

// Keeps a copy of every message it hears.
class EventRecorder : public Msg::IMessageListener
{
public:
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    // The messages of that type, in order.
    std::vector<Msg::Message> OfType(unsigned type) const;

    std::vector<Msg::Message> Messages;
};

class CharacterRig
{
public:
    // Registers the characters' classes and makes the point-of-interest manager.
    CharacterRig();
    ~CharacterRig();
    CharacterRig(const CharacterRig&) = delete;
    CharacterRig& operator=(const CharacterRig&) = delete;

    // A creature with the move states as pairs of state name and class name, initialised, not in play.
    CharacterPtr NewCharacter(std::initializer_list<const char*> states = {});
    // The same, a 2 by 2 circle at the position, taken into play (its level loaded).
    CharacterPtr PlayCharacter(const Math::Vec2& position, std::initializer_list<const char*> states = {});
    // A plain animated piece, initialised, not in play.
    AnimatedPtr NewAnimated(std::initializer_list<const char*> states = {});

    // Writes a file of the game data ("~").
    void WriteGameFile(const std::string& path, const std::string& text) const;

    GameTest::TestGame& Game() { return m_Game; }
    PieceTest::PieceRig& Pieces() { return m_Pieces; }

private:
    PieceTest::PieceRig m_Pieces;
    AnimTest::ManagerRig m_Animations;
    GameTest::TestGame m_Game;
};

} // namespace CharacterTest
