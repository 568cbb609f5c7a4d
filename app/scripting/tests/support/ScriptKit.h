// What the scripting tests and benchmark share: the script classes and the kit's own registered, and the
// kit's pieces. A recording action keeps what each Execute saw and answers IsRunning as told; a firing
// action fires its targets from Execute, as relays and counters do; an event fires with originators the
// test sets; a creator under the spawner's class id hands each piece it is given to its callbacks; a launcher
// under the bouncer's id keeps its target helpers. The creator and the launcher take the real classes' ids,
// so only a program without those classes registers the kit.
#pragma once

#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "System/TVector.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/IPieceCreator.h"
#include "Vorn/ITargetLauncher.h"
#include "Vorn/ScriptAction.h"
#include "Vorn/ScriptEvent.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"
#include "support/TestGame.h"

#include <utility>
#include <vector>

namespace ScriptTest
{

// Registers the script classes (the level scripts' too) and this kit's, and builds the inheritance table.
void RegisterScriptKit();

class RecordingAction : public Vorn::ScriptAction
{
    CF_DECLARE_CLASS(RecordingAction, Vorn::ScriptAction, 0x7E57C501)
public:
    // What one Execute saw.
    struct Run
    {
        Vorn::ScriptPiece* Source = nullptr;
        std::vector<System::EntityId> Relationships;
        std::vector<System::EntityId> Originators;
    };

    bool IsRunning() override { return Running; }
    void Execute(Vorn::ScriptPiece* source) override;
    // Counts the update, then the action's.
    void Update(float dt) override;
    // Refuses the class RefusedClass and what derives from it (0: none).
    bool AcceptsRelationship(System::ClassId classId) override;
    int GetMaxRelationships() override { return MaxRelationships; }

    bool Running = false;
    System::ClassId RefusedClass = 0;
    int MaxRelationships = -1;
    int Updates = 0;
    std::vector<Run> Runs;
};

class FiringAction : public Vorn::ScriptAction
{
    CF_DECLARE_CLASS(FiringAction, Vorn::ScriptAction, 0x7E57C502)
public:
    // Runs, then fires the targets at once with itself as the source.
    void Execute(Vorn::ScriptPiece* source) override;

    int Executions = 0;
};

class OriginatorEvent : public Vorn::ScriptEvent
{
    CF_DECLARE_CLASS(OriginatorEvent, Vorn::ScriptEvent, 0x7E57C503)
public:
    // The live pieces of Originators.
    void GetOriginators(PieceList& out) override;
    // Fires the targets as an event does.
    void Fire() { TriggerTargets(nullptr); }

    IdList Originators;
};

// A dynamic body under the spawner's class id that creates nothing of its own: Create hands the piece to
// every callback.
class TestCreator : public Vorn::DynamicBody, public Vorn::IPieceCreator
{
    CF_DECLARE_CLASS(TestCreator, Vorn::DynamicBody, Vorn::IPieceCreator::SpawnerClassId)
public:
    void AddCreationCallback(Vorn::PieceCreatedCallback callback, System::EntityId listener) override;
    void Create(Vorn::Piece* created);
    bool CanBeGrabbed() override { return Grabbable; }

    bool Grabbable = false;
    std::vector<std::pair<Vorn::PieceCreatedCallback, System::EntityId>> Callbacks;
};

// A dynamic body under the bouncer's class id whose helper list is its only launcher part.
class TestLauncher : public Vorn::DynamicBody, public Vorn::ITargetLauncher
{
    CF_DECLARE_CLASS(TestLauncher, Vorn::DynamicBody, Vorn::ITargetLauncher::BouncerClassId)
public:
    System::TVector<Vorn::TargetHelper*>& GetTargetHelpers() override { return Targets; }

    System::TVector<Vorn::TargetHelper*> Targets;
};

// The level rig with the kit registered, pieces placed on its page, and a test game that the script pieces
// can be started in (bodies stay out of play). The pieces go before the game.
class ScriptScene
{
public:
    ScriptScene();
    ~ScriptScene();
    ScriptScene(const ScriptScene&) = delete;
    ScriptScene& operator=(const ScriptScene&) = delete;

    bool Ok() const { return m_Rig.Ok(); }
    GameTest::LevelRig& Rig() { return m_Rig; }
    GameTest::TestGame& Game() { return m_Game; }

    // A new piece of the class, placed under the id, initialised and registered.
    template <class T> T& Add(System::EntityId id, const Math::Vec2& position = Math::Vec2(0.0f, 0.0f))
    {
        auto* piece = static_cast<T*>(T::Inst());
        m_Builder.AddPiece(piece, id, position);
        m_Builder.Flush();
        return *piece;
    }
    // The same with its properties set by `setup` before it is initialised.
    template <class T, class Setup> T& Add(System::EntityId id, const Math::Vec2& position, Setup setup)
    {
        auto* piece = static_cast<T*>(T::Inst());
        setup(*piece);
        m_Builder.AddPiece(piece, id, position);
        m_Builder.Flush();
        return *piece;
    }
    // A copy of a new piece of the class, as a level's pieces are made from their templates, placed and
    // registered as Add does; the prototype is ended.
    template <class T> T& AddCopy(System::EntityId id, const Math::Vec2& position = Math::Vec2(0.0f, 0.0f))
    {
        auto* prototype = static_cast<T*>(T::Inst());
        auto* piece = static_cast<T*>(prototype->Clone());
        prototype->Destruct(true);
        m_Builder.AddPiece(piece, id, position);
        m_Builder.Flush();
        return *piece;
    }
    // A 2 by 2 crate.
    Vorn::DynamicBody& AddCrate(System::EntityId id, const Math::Vec2& position = Math::Vec2(0.0f, 0.0f));
    // A male creature of the level kit: a creature to save.
    Vorn::Piece& AddCreature(System::EntityId id, const Math::Vec2& position = Math::Vec2(0.0f, 0.0f));
    // Hands the script piece the test game, as play starts it.
    void Start(Vorn::ScriptPiece& piece);
    // Releases the entity at once.
    void Release(System::EntityId id);

private:
    GameTest::LevelRig m_Rig;
    GameTest::TestGame m_Game;
    GameTest::LevelBuilder m_Builder;
};

} // namespace ScriptTest
