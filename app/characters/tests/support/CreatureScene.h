// What the characters' tests and the benchmark share: a rig with the character classes and one animation
// group "creature" holding every animation the creatures and their move states play, creatures built
// from it, and a walking scene on the real physics layer: ground pieces made of closed outlines, creatures
// in play, and a step that runs the physics and the creatures as the game does. A driver given to the
// scene pushes its creatures along the way the creature AI would.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "Vorn/Character.h"
#include "Vorn/LevelContext.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/StaticBody.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Anim
{
class AnimGroup;
}

namespace CharacterTest
{

// The target yaw of a creature facing left (its negation: right), radians.
constexpr float SideOn = 1.5707964f;

// A creature that keeps the "new:previous" string of every move announcement it receives, in order.
class JournalCreature : public Vorn::Character
{
    CF_DECLARE_CLASS(JournalCreature, Vorn::Character, 0x7E57C881)
public:
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;

    std::vector<std::string> Moves;
};

// The move states of a creature, in "States" order (name, class).
extern const std::vector<std::pair<std::string, std::string>> CreatureStates;
// The same as the "States" property.
CF::ArrayOfStrings CreatureStateList();

// The journal creature, the ground boxes and the move-state classes, with the inheritance table.
void RegisterCreatureClasses();
// The animation group "creature" of the animation manager, filled with every animation the creatures and
// their move states play: looping cycles for the move states and the idle, one-shot animations (100 ms)
// for landing, hits, deaths and wins, and the eating animations "eat" and "eat2" (400 ms) with the
// markers "fart", "burp" and "kill" at 100, 200 and 300 ms.
Anim::AnimGroup& FillCreatureGroup();

class CreatureRig : public PieceTest::PieceRig
{
public:
    // Registers the character classes and fills the creatures' animation group.
    CreatureRig();
    ~CreatureRig();

    Anim::AnimGroup& Group() const { return *m_Group; }
    // The level context of the rig's creatures, with a sound player, so that their cues play.
    Vorn::LevelContext& Context() { return m_Context; }

    // A creature of the group with the states above, a circle of diameter 2 at the position, the sound
    // cues "land", "detached", "attached" and "flies", and the skinned model "hero" when asked; not yet
    // registered. It plays in the rig's level context.
    JournalCreature* NewCreature(const Math::Vec2& position, bool withModel = false);
    // Registers the piece under the id, which initialises it, and flushes.
    template <class T> T* Register(T* piece, System::EntityId id)
    {
        RegisterPiece(piece, id);
        return piece;
    }

private:
    void RegisterPiece(Vorn::Piece* piece, System::EntityId id);

    Anim::AnimGroup* m_Group = nullptr;
    Vorn::SoundPlayer m_Player;
    Vorn::LevelContext m_Context;
};

// A level in play: its game, its ground and its creatures, owned by the scene and ended before the game.
class WalkingScene
{
public:
    // Sets the velocity of one creature before each step, as a creature's AI would.
    using Driver = std::function<void(Vorn::Character& creature)>;

    explicit WalkingScene(CreatureRig& rig, const Math::Vec2& levelSize = Math::Vec2(512.0f, 512.0f));
    ~WalkingScene();
    WalkingScene(const WalkingScene&) = delete;
    WalkingScene& operator=(const WalkingScene&) = delete;

    // A static box from min to max (one closed outline), in play.
    Vorn::StaticBody& AddGround(const Math::Vec2& min, const Math::Vec2& max);
    // A creature registered under the id and in play, its level loaded.
    JournalCreature& AddCreature(const Math::Vec2& position, System::EntityId id, bool withModel = false);
    void SetDriver(Driver driver) { m_Driver = std::move(driver); }

    // One fixed step (milliseconds): the driver, the physics, then each creature's update and transform.
    void Step(float dt);

    GameTest::TestGame& Game() { return m_Game; }
    const std::vector<JournalCreature*>& Creatures() const { return m_Creatures; }

private:
    CreatureRig& m_Rig;
    GameTest::TestGame m_Game;
    std::vector<std::unique_ptr<Vorn::StaticBody, PieceTest::PieceDeleter>> m_Ground;
    std::vector<JournalCreature*> m_Creatures;
    Driver m_Driver;
};

// Walks a creature at its walking speed in its direction (+1 or -1), turning it round when the side it
// walks toward is blocked; it leaves the creature alone while airborne.
class WalkDriver
{
public:
    explicit WalkDriver(float direction = 1.0f) : m_Direction(direction) {}
    void operator()(Vorn::Character& creature);
    float GetDirection() const { return m_Direction; }
    int GetTurns() const { return m_Turns; }

private:
    float m_Direction;
    int m_Turns = 0;
};

} // namespace CharacterTest
