// What the teleport pair's tests share: the creature rig with the swallower and the teleporter exit
// registered, their models (the swallower's mouth "ATTA", the exit's spot "TELE") and their animation
// groups with the markers that drive them, and a scene on the real physics layer whose step runs the
// physics, the creatures, the teleport pieces and the message queue as a game step does.
#pragma once

#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "Vorn/Character.h"
#include "support/CreatureScene.h"
#include "support/PieceRig.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Vorn
{
class Animated;
class DynamicBody;
class Swallower;
class TeleporterOut;
} // namespace Vorn

namespace MechanismTest
{

// The mouth of the swallower's model, and the exit's spot, in their own frames.
const Math::Vec2 MouthAt(0.0f, 2.0f);
const Math::Vec2 ExitSpotAt(0.0f, 3.0f);
// The swallower's animations: "open" 100 ms; "swallow" 400 ms, its markers "swallow", "swallowed" and
// "available" at 100, 200 and 300 ms; "close" 200 ms with "parts" at 100 ms; "idle" looping.
constexpr float SwallowMs = 400.0f;
constexpr float SwallowTakenMs = 100.0f;
constexpr float SwallowHiddenMs = 200.0f;
constexpr float SwallowDoneMs = 300.0f;

// The kinds of the kills of each creature, by id; a killed creature may be released long before the
// journal is read.
using KillJournal = std::map<System::EntityId, std::vector<int>>;

// A creature that writes the kind of every kill it is given into its scene's journal.
class KillJournalCreature : public CharacterTest::JournalCreature
{
public:
    explicit KillJournalCreature(KillJournal& kills) : m_Kills(kills) {}
    void Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
              bool forced) override;

private:
    KillJournal& m_Kills;
};

class TeleportRig : public CharacterTest::CreatureRig
{
public:
    TeleportRig();

    // How many times the piece's cue was played.
    int CountPlays(const Vorn::Piece& piece, const char* cue);
};

class TeleportScene
{
public:
    explicit TeleportScene(TeleportRig& rig);
    ~TeleportScene();
    TeleportScene(const TeleportScene&) = delete;
    TeleportScene& operator=(const TeleportScene&) = delete;

    // A fixed, weightless 6 by 6 swallower with the rig's model and animations at the position, set up
    // by `setup` before it is initialised, in play.
    Vorn::Swallower& AddSwallower(System::EntityId id, const Math::Vec2& position,
                                  const std::function<void(Vorn::Swallower&)>& setup = nullptr);
    Vorn::TeleporterOut& AddExit(System::EntityId id, const Math::Vec2& position,
                                 const std::function<void(Vorn::TeleporterOut&)>& setup = nullptr);
    // A weightless dynamic box 2 by 2 at the position, in play: no creature.
    Vorn::DynamicBody& AddCrate(System::EntityId id, const Math::Vec2& position);
    // A weightless creature at the position, in play.
    KillJournalCreature& AddCreature(System::EntityId id, const Math::Vec2& position);
    // A creature that falls, in play.
    KillJournalCreature& AddWalker(System::EntityId id, const Math::Vec2& position);

    // The "Touch" a contact with the toucher sends the piece, handled.
    static void Touch(Vorn::Animated& piece, Vorn::RigidBody& toucher);
    // One step (ms): the scene's driver, the physics, the creatures, the teleport pieces, then the messages.
    void Step(float dt = 20.0f);
    void Steps(int count, float dt = 20.0f);

    // The kinds of the creature's kills, in order.
    std::vector<int> KillsOf(System::EntityId id) const;
    CharacterTest::WalkingScene& Walking() { return m_Walking; }
    GameTest::TestGame& Game() { return m_Walking.Game(); }

private:
    void Start(Vorn::DynamicBody& piece, System::EntityId id, const Math::Vec2& position);
    KillJournalCreature& PlaceCreature(System::EntityId id, const Math::Vec2& position, bool floating);
    // Takes the pieces that were released out of the game and the scene.
    void ForgetReleased();

    TeleportRig& m_Rig;
    CharacterTest::WalkingScene m_Walking;
    // By id: a piece released in play is found gone by its id.
    std::vector<std::pair<System::EntityId, Vorn::DynamicBody*>> m_Pieces;
    std::vector<std::pair<System::EntityId, KillJournalCreature*>> m_Creatures;
    KillJournal m_Kills;
};

} // namespace MechanismTest
