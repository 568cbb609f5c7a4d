#include "support/ScriptKit.h"

#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Vorn/SAAInverter.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/SAActivator.h"
#include "Vorn/SACounter.h"
#include "Vorn/SAPlayAnim.h"
#include "Vorn/SAPlayerControl.h"
#include "Vorn/SARandomAction.h"
#include "Vorn/SARelay.h"
#include "Vorn/SAShowTuto.h"
#include "Vorn/SAStop.h"
#include "Vorn/SATalk.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SATimer.h"
#include "Vorn/SAVornCounter.h"
#include "Vorn/SAWalk.h"
#include "Vorn/SEDeath.h"
#include "Vorn/SELevel.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptRelGroup.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/TargetHelper.h"
#include "Vorn/VelocityActions.h"
#include "support/LevelCreature.h"

namespace ScriptTest
{

void RegisterScriptKit()
{
    Vorn::SACLookat::RegClass();
    Vorn::SADisableCamera::RegClass();
    Vorn::SASetVelocity::RegClass();
    Vorn::SAEnableSpecialCamera::RegClass();
    Vorn::SATimeScale::RegClass();
    Vorn::SAAInverter::RegClass();
    Vorn::SAAToggle::RegClass();
    Vorn::ScriptAction::RegClass();
    Vorn::ScriptPiece::RegClass();
    Vorn::ScriptEvent::RegClass();
    Vorn::SELineTrigger::RegClass();
    Vorn::ScriptRelGroup::RegClass();
    Vorn::SAActivator::RegClass();
    Vorn::SACounter::RegClass();
    Vorn::SAVornCounter::RegClass();
    Vorn::SAPlayAnim::RegClass();
    Vorn::SAStop::RegClass();
    Vorn::SATalk::RegClass();
    Vorn::SATalkGlobal::RegClass();
    Vorn::SAWalk::RegClass();
    Vorn::SAPlayerControl::RegClass();
    Vorn::SARelay::RegClass();
    Vorn::SARandomAction::RegClass();
    Vorn::SAShowTuto::RegClass();
    Vorn::SATimer::RegClass();
    Vorn::SEDeath::RegClass();
    Vorn::SELevel::RegClass();
    Vorn::TargetHelper::RegClass();
    RecordingAction::RegClass();
    FiringAction::RegClass();
    OriginatorEvent::RegClass();
    TestCreator::RegClass();
    TestLauncher::RegClass();
    // Built after the registrations above so that it covers them;
    // RecordingAction::AcceptsRelationship relies on it through InheritsFrom.
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

CF_IMPLEMENT_CLASS(RecordingAction, "RecordingAction", 1)

void RecordingAction::Describe(CF::ClassBuilder<RecordingAction>&) {}

// Runs the base action first, then records what it can see. Related pieces and originators are
// kept as ids, so those entries stay usable after the pieces are released; the source stays a raw
// pointer.
void RecordingAction::Execute(Vorn::ScriptPiece* source)
{
    Vorn::ScriptAction::Execute(source);
    Run run;
    run.Source = source;
    PieceList pieces;
    GetRelationships(pieces);
    for (Vorn::Piece* piece : pieces)
        run.Relationships.push_back(piece->GetId());
    // The list is reused, so it is emptied to keep relationships out of the originators.
    pieces.clear();
    GetOriginators(pieces);
    for (Vorn::Piece* piece : pieces)
        run.Originators.push_back(piece->GetId());
    Runs.push_back(run);
}

void RecordingAction::Update(float dt)
{
    ++Updates;
    Vorn::ScriptAction::Update(dt);
}

bool RecordingAction::AcceptsRelationship(System::ClassId classId)
{
    // With RefusedClass at 0 the factory is not asked and any class is accepted.
    return RefusedClass == 0 || !CF::ClassFactory::Inst().InheritsFrom(classId, RefusedClass);
}

CF_IMPLEMENT_CLASS(FiringAction, "FiringAction", 1)

void FiringAction::Describe(CF::ClassBuilder<FiringAction>&) {}

void FiringAction::Execute(Vorn::ScriptPiece* source)
{
    Vorn::ScriptAction::Execute(source);
    // Counted before firing, so a target that looks at Executions already sees this run.
    ++Executions;
    TriggerTargets(nullptr);
}

CF_IMPLEMENT_CLASS(OriginatorEvent, "OriginatorEvent", 1)

void OriginatorEvent::Describe(CF::ClassBuilder<OriginatorEvent>&) {}

void OriginatorEvent::GetOriginators(PieceList& out)
{
    // Ids are resolved at each call, so a piece released since it was listed is left out.
    ResolveLinks(Originators, out);
}

CF_IMPLEMENT_CLASS(TestCreator, "TestCreator", 1)

void TestCreator::Describe(CF::ClassBuilder<TestCreator>&) {}

void TestCreator::AddCreationCallback(Vorn::PieceCreatedCallback callback, System::EntityId listener)
{
    // Duplicates are kept: the same callback and listener added twice are called twice.
    Callbacks.emplace_back(callback, listener);
}

void TestCreator::Create(Vorn::Piece* created)
{
    // A callback must not add another to this creator, since growing the vector would invalidate
    // the loop.
    for (const auto& entry : Callbacks)
        entry.first(this, created, entry.second);
}

CF_IMPLEMENT_CLASS(TestLauncher, "TestLauncher", 1)

void TestLauncher::Describe(CF::ClassBuilder<TestLauncher>&) {}

// The builder takes the rig's page, so m_Rig has to stay declared before m_Builder.
ScriptScene::ScriptScene() : m_Builder(m_Rig.Page())
{
    if (m_Rig.Ok())
        RegisterScriptKit();
}

ScriptScene::~ScriptScene()
{
    // Clears the level while the game and builder members still exist; they are destroyed after
    // this body.
    if (m_Rig.Ok())
        m_Rig.ClearLevel();
}

Vorn::DynamicBody& ScriptScene::AddCrate(System::EntityId id, const Math::Vec2& position)
{
    Vorn::DynamicBody& crate = m_Builder.AddCrate(id, position, Math::Vec2(2.0f, 2.0f));
    // Flushed here so that the crate is registered by the time the caller gets it.
    m_Builder.Flush();
    return crate;
}

Vorn::Piece& ScriptScene::AddCreature(System::EntityId id, const Math::Vec2& position)
{
    Vorn::Piece& creature = m_Builder.AddCreature(id, position, 1);
    m_Builder.Flush();
    return creature;
}

void ScriptScene::Start(Vorn::ScriptPiece& piece)
{
    piece.OnGameStart(&m_Game);
}

void ScriptScene::Release(System::EntityId id)
{
    m_Rig.Manager().Release(id, true);
    // Without the flush the release could still be pending on return; tests add a new piece under
    // the same id straight away.
    m_Rig.Manager().Flush();
}

} // namespace ScriptTest
