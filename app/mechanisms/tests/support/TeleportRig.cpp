/*
 * Builds the swallower and exit that a teleport test plays with, and runs them step by step.
 * TeleportRig registers the classes and writes the models and animation groups; TeleportScene then
 * makes pieces that refer to those by name, so the rig must exist first and outlive its scene.
 * Pieces and creatures sit in two lists of id and raw pointer, and the entities manager tells
 * whether an entry is still alive. Each step therefore drops released entries before and after it
 * updates the rest, while the kills stay in the scene's journal.
 */
#include "support/TeleportRig.h"

#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Swallower.h"
#include "Vorn/TeleporterOut.h"
#include "support/ActorRig.h"
#include "support/PieceCues.h"

namespace MechanismTest
{

namespace
{

// As the creature rig's creatures: they collide with the ground, not with each other.
constexpr std::int32_t CreatureMask = 0x00010002;
// Differs from CreatureMask in bit 0 alone, which crates, swallowers and exits carry and creatures
// do not.
constexpr std::int32_t PieceMask = 0x00010003;

// Lengths and marker times are in frames at 30 a second: 12 frames last 400 ms, and a marker at
// frame 3 falls at 100 ms.
Anim::KeyframedAnimation* Timed(System::EntityId id, const char* name, unsigned frames, bool loop,
                                System::TVector<Anim::KeyframedAnimation::Marker> markers = {})
{
    return new Anim::KeyframedAnimation(
        id, name, frames, 30.0f, Anim::FileFormat::AnimBlending | (loop ? Anim::FileFormat::AnimLoop : 0u),
        std::move(markers), {});
}

// A flat rigid level with one tag, whose matrix is the identity but for the position, so the tag
// adds no turn of its own.
MeshWriter::LevelDesc TaggedAt(const char* tag, const Math::Vec2& at)
{
    MeshWriter::LevelDesc level = EntityTest::RigidLevel(0.0f);
    Math::Mat4 spot = Math::Mat4::Identity;
    spot.SetPosition(Math::Vec3(at.x, at.y, 0.0f));
    level.tags.push_back(New3D::MeshTagRecord{spot, System::FourCC(tag), 0});
    return level;
}

} // namespace

void KillJournalCreature::Kill(int kind, const System::TString& animation, bool remove,
                               const Math::Vec2& direction, bool forced)
{
    // Noted under the id before the base class acts; the first kill of an id creates its list.
    m_Kills[GetId()].push_back(kind);
    JournalCreature::Kill(kind, animation, remove, direction, forced);
}

TeleportRig::TeleportRig()
{
    Vorn::Swallower::RegClass();
    Vorn::TeleporterOut::RegClass();
    // Built after both registrations, so that the table takes in the two new classes.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    WriteLodSet("swallower", {TaggedAt("ATTA", MouthAt)});
    WriteLodSet("exit", {TaggedAt("TELE", ExitSpotAt)});
    Anim::AnimGroup* swallower = Anim::AnimationManager::Inst().QueryGroup("swallower", true);
    // The group and animation names must match those AddSwallower sets. "swallow_right" has the
    // length and markers of "swallow", so the header's timing constants hold for both.
    swallower->Refill({Timed(0x5A110001, "idle", 30, true), Timed(0x5A110002, "open", 3, false),
                       Timed(0x5A110003, "swallow", 12, false,
                             {{3.0f, System::TString("swallow")},
                              {6.0f, System::TString("swallowed")},
                              {9.0f, System::TString("available")}}),
                       Timed(0x5A110004, "swallow_right", 12, false,
                             {{3.0f, System::TString("swallow")},
                              {6.0f, System::TString("swallowed")},
                              {9.0f, System::TString("available")}}),
                       Timed(0x5A110005, "close", 6, false, {{3.0f, System::TString("parts")}})});
    Anim::AnimGroup* exit = Anim::AnimationManager::Inst().QueryGroup("exit", true);
    exit->Refill({Timed(0x5A110011, "idle", 30, true), Timed(0x5A110012, "out", 6, false)});
}

int TeleportRig::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    return GameTest::CountPlays(Sounds(), piece, cue);
}

TeleportScene::TeleportScene(TeleportRig& rig) : m_Rig(rig), m_Walking(rig) {}

TeleportScene::~TeleportScene()
{
    // Entries already released must go first, or the loops below would release their ids a second
    // time.
    ForgetReleased();
    Entities::EntitiesManager& entities = m_Rig.Manager();
    for (const auto& [id, piece] : m_Pieces)
    {
        Game().RemovePiece(piece);
        entities.Release(id, true);
    }
    for (const auto& [id, creature] : m_Creatures)
    {
        Game().RemovePiece(creature);
        entities.Release(id, true);
    }
    entities.Flush();
    // The message queue is a singleton that outlives the scene, so leftovers would reach the next
    // one.
    Entities::MessagesManager::Inst().Clear();
}

// The last leg of AddCrate, AddSwallower and AddExit. Shape, size, mask and names must be set
// before it, because OnLevelLoaded runs here, after the piece has its context, its id and its
// place in the game.
void TeleportScene::Start(Vorn::DynamicBody& piece, System::EntityId id, const Math::Vec2& position)
{
    piece.SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    piece.SetInView(true);
    piece.SetContext(&m_Rig.Context());
    m_Rig.Register(&piece, id);
    Game().AddPiece(&piece);
    piece.OnLevelLoaded();
    piece.FeedTransform();
    m_Pieces.emplace_back(id, &piece);
}

Vorn::DynamicBody& TeleportScene::AddCrate(System::EntityId id, const Math::Vec2& position)
{
    auto& crate = *static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
    crate.SetShapeType(Vorn::ST_Rect);
    crate.SetSize(Math::Vec2(2.0f, 2.0f));
    crate.SetGravityApplies(false);
    crate.SetCollisionMask(PieceMask);
    Start(crate, id, position);
    return crate;
}

Vorn::Swallower& TeleportScene::AddSwallower(System::EntityId id, const Math::Vec2& position,
                                             const std::function<void(Vorn::Swallower&)>& setup)
{
    auto& swallower = *static_cast<Vorn::Swallower*>(Vorn::Swallower::Inst());
    swallower.SetShapeType(Vorn::ST_Rect);
    swallower.SetSize(Math::Vec2(6.0f, 6.0f));
    swallower.SetFixed(true);
    swallower.SetGravityApplies(false);
    swallower.SetCollisionMask(PieceMask);
    swallower.SetModel(System::TString("swallower"));
    swallower.SetAnimGroup("swallower");
    swallower.SetIdleAnim("idle");
    swallower.SetSwallowAnim("swallow");
    GameTest::GiveCues(swallower, {"opening", "closing", "swallowed"});
    // Runs after the defaults, so a test can replace any value set above.
    if (setup)
        setup(swallower);
    Start(swallower, id, position);
    return swallower;
}

Vorn::TeleporterOut& TeleportScene::AddExit(System::EntityId id, const Math::Vec2& position,
                                            const std::function<void(Vorn::TeleporterOut&)>& setup)
{
    auto& exit = *static_cast<Vorn::TeleporterOut*>(Vorn::TeleporterOut::Inst());
    exit.SetShapeType(Vorn::ST_Rect);
    exit.SetSize(Math::Vec2(6.0f, 2.0f));
    exit.SetFixed(true);
    exit.SetGravityApplies(false);
    exit.SetCollisionMask(PieceMask);
    exit.SetModel(System::TString("exit"));
    exit.SetAnimGroup("exit");
    exit.SetIdle("idle");
    GameTest::GiveCues(exit, {"teleports"});
    if (setup)
        setup(exit);
    Start(exit, id, position);
    return exit;
}

// Follows the order of Start, but files the creature in its own list, because Step updates
// creatures ahead of the other pieces. Floating turns gravity off.
KillJournalCreature& TeleportScene::PlaceCreature(System::EntityId id, const Math::Vec2& position,
                                                  bool floating)
{
    // The creature keeps a reference to the scene's journal, so it must not be used after the
    // scene is gone.
    auto* creature = new KillJournalCreature(m_Kills);
    creature->SetAnimGroup("creature");
    creature->SetStates(CharacterTest::CreatureStateList());
    creature->SetShapeType(Vorn::ST_Circle);
    creature->SetSize(Math::Vec2(2.0f, 2.0f));
    creature->SetDensity(1.0f);
    creature->SetCollisionMask(CreatureMask);
    creature->SetGravityApplies(!floating);
    creature->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    creature->SetInView(true);
    creature->SetContext(&m_Rig.Context());
    m_Rig.Register(creature, id);
    Game().AddPiece(creature);
    creature->OnLevelLoaded();
    creature->FeedTransform();
    m_Creatures.emplace_back(id, creature);
    return *creature;
}

KillJournalCreature& TeleportScene::AddCreature(System::EntityId id, const Math::Vec2& position)
{
    return PlaceCreature(id, position, true);
}

KillJournalCreature& TeleportScene::AddWalker(System::EntityId id, const Math::Vec2& position)
{
    return PlaceCreature(id, position, false);
}

std::vector<int> TeleportScene::KillsOf(System::EntityId id) const
{
    // Looks the id up without adding it; a creature that was never killed gives an empty list.
    const auto found = m_Kills.find(id);
    return found == m_Kills.end() ? std::vector<int>() : found->second;
}

// Calls the handler directly instead of queueing, so the touch has been handled when this returns.
// The message carries the toucher's bare address.
void TeleportScene::Touch(Vorn::Animated& piece, Vorn::RigidBody& toucher)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetScriptLabel("Touch");
    touch.SetEvent(true);
    touch.SetVoidData(&toucher);
    piece.OnTouch(0, touch);
}

namespace
{

// A released piece is gone: only its address is left to take out of the game's lists.
template <class T>
void ForgetReleasedOf(std::vector<std::pair<System::EntityId, T*>>& pieces, GameTest::TestGame& game)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (std::size_t i = 0; i < pieces.size();)
    {
        // Comparing the address as well as finding the id means that an entry also counts as gone
        // when its id now belongs to another piece.
        if (entities.QueryEntity(pieces[i].first) == pieces[i].second)
        {
            ++i;
            continue;
        }
        game.RemovePiece(pieces[i].second);
        // Erasing moves the next entry into slot i, so the index advances only past entries that
        // are kept.
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace

void TeleportScene::ForgetReleased()
{
    ForgetReleasedOf(m_Pieces, Game());
    ForgetReleasedOf(m_Creatures, Game());
}

void TeleportScene::Step(float dt)
{
    // A test may have released pieces since the last step, and updating one of those would use a
    // dead pointer.
    ForgetReleased();
    m_Walking.Step(dt);
    for (const auto& [id, creature] : m_Creatures)
    {
        creature->Update(dt);
        creature->FeedTransform();
    }
    for (const auto& [id, piece] : m_Pieces)
    {
        piece->Update(dt);
        piece->FeedTransform();
    }
    // Runs after the updates, so messages they queue get their turn within the same step.
    Entities::MessagesManager::Inst().Execute(dt);
    // Releases made during the step are carried out here; the lists are then pruned again so that
    // no dead pointer is left for the caller.
    m_Rig.Manager().Flush();
    ForgetReleased();
}

// At the default 20 ms, 20 steps cover the 400 ms of "swallow". A count of zero or less does
// nothing.
void TeleportScene::Steps(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Step(dt);
}

} // namespace MechanismTest
