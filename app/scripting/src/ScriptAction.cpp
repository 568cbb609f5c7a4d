/*
 * Runs an action when it is triggered and triggers its own targets once the action has finished.
 * Trigger checks nesting and activators, notes the originators and calls the virtual Execute,
 * which sets m_Running. Update later sees IsRunning turn false and passes control on. Originators
 * are kept as ids from Trigger until that end, so that targets can ask for them through
 * GetOriginators.
 */
#include "Vorn/ScriptAction.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/IController.h"
#include "Entities/SceneEntity.h"
#include "System/Log.h"
#include "Vorn/AIController.h"
#include "Vorn/SAActivator.h"

#include <algorithm>

namespace Vorn
{

namespace
{

const Math::Color ActivatorColour(0.8f, 0.6f, 0.0f, 1.0f);

} // namespace

// Depth of the Trigger calls now on the stack, over all actions together; each way out of Trigger
// has to lower it again.
int ScriptAction::s_TriggerCounter = 0;

CF_IMPLEMENT_CLASS(ScriptAction, "ScriptAction", 1)

void ScriptAction::Describe(CF::ClassBuilder<ScriptAction>& c)
{
    using A = ScriptAction;
    c.Property<CF::PRT_Bool>("RunOnOriginators", &A::GetRunOnOriginators, &A::SetRunOnOriginators, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptActionRunOnOriginators"));
    RegisterContainerChangedMessage(*m_EventTable);
}

void ScriptAction::Execute(ScriptPiece* /*source*/)
{
    m_Running = true;
}

void ScriptAction::Trigger(ScriptPiece* source)
{
    // Targets triggered directly from Execute nest inside this call, so a loop of such actions
    // would exhaust the stack without this limit.
    if (++s_TriggerCounter > MaxNesting)
    {
        Tprintf(
            "ERROR> ScriptAction check counter has reach its maximum value. Please ensure you do not have a "
            "loop between actions.\n");
        --s_TriggerCounter;
        return;
    }
    PieceList guards;
    ResolveLinks(m_ActivatorIds, guards);
    for (Piece* guard : guards)
    {
        // All linked activators must agree; the first refusal ends the trigger before any state
        // has changed. Linked pieces of another class are ignored.
        if (IsOfClass(guard, SAActivator::StaticClassId) && !static_cast<SAActivator*>(guard)->Check())
        {
            --s_TriggerCounter;
            return;
        }
    }
    m_Source = source;
    // Replaced on each trigger. Ids are stored instead of pointers because an originator may be
    // gone before the action ends.
    m_OriginatorIds.clear();
    if (source)
    {
        PieceList originators;
        source->GetOriginators(originators);
        for (Piece* originator : originators)
            m_OriginatorIds.push_back(originator->GetId());
    }
    Execute(source);
    --s_TriggerCounter;
    // Cleared last, so that GetRelationships adds the originators only while Execute runs.
    m_Source = nullptr;
}

void ScriptAction::GetActivators(PieceList& out)
{
    out.clear();
    ResolveLinks(m_ActivatorIds, out);
}

void ScriptAction::AddActivator(SAActivator* activator)
{
    const System::EntityId id = activator->GetId();
    if (std::find(m_ActivatorIds.begin(), m_ActivatorIds.end(), id) != m_ActivatorIds.end())
    {
        Tprintf("WARNING> ScriptAction is already linked to this ScriptActivator\n");
        return;
    }
    m_ActivatorIds.push_back(id);
}

void ScriptAction::Unlink(Piece* other)
{
    if (other)
    {
        // Activators are looked up first; an id not found there is left to the base class, which
        // handles targets and relationships.
        const auto found = std::find(m_ActivatorIds.begin(), m_ActivatorIds.end(), other->GetId());
        if (found != m_ActivatorIds.end())
        {
            m_ActivatorIds.erase(found);
            return;
        }
    }
    ScriptPiece::Unlink(other);
}

void ScriptAction::GetRelationships(PieceList& out)
{
    ScriptPiece::GetRelationships(out);
    // Has to follow the base call, which empties the list before filling it.
    if (m_Source && m_RunOnOriginators)
        m_Source->GetOriginators(out);
}

void ScriptAction::GetAllLinks(PieceList& out)
{
    ScriptPiece::GetAllLinks(out);
    ResolveLinks(m_ActivatorIds, out);
}

void ScriptAction::GetOriginators(PieceList& out)
{
    ResolveLinks(m_OriginatorIds, out);
}

void ScriptAction::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    // Both blocks end where the custom data ends; the piece's block is read here so that a damaged one
    // stops the reading.
    const std::uint64_t end = BlockEnd(stream, size);
    Piece::FinalizeDeserialization(stream, size);
    m_ActivatorIds.clear();
    // The activator block follows the links block, so if the first cannot be read, the position of
    // the second is unknown and m_ActivatorIds stays empty.
    if (!ReadLinks(stream, size, end))
        return;
    IdList* const lists[] = {&m_ActivatorIds};
    ReadBlock(stream, size, end, BlockOpenTag, lists, 1);
}

void ScriptAction::FinalizeSerialization(System::IDataStream& stream)
{
    // The order of writing must match FinalizeDeserialization: relationships and targets first,
    // then the activators in a block of their own.
    ScriptPiece::FinalizeSerialization(stream);
    const IdList* const lists[] = {&m_ActivatorIds};
    WriteBlock(stream, BlockOpenTag, BlockCloseTag, lists, 1);
}

void ScriptAction::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    ScriptPiece::CameraUpdate(camera, flags);
    PieceList activators;
    ResolveLinks(m_ActivatorIds, activators);
    for (Piece* activator : activators)
        DrawLinkArrow(activator->GetPosition(), GetPosition(), ActivatorColour, true);
}

void ScriptAction::Update(float dt)
{
    if (!m_Game)
        return;
    ScriptPiece::Update(dt);
    if (m_Running && !IsRunning())
    {
        // The targets get this action as their source and read its originators during the call, so
        // the ids may be cleared only afterwards.
        TriggerTargets(nullptr);
        m_Running = false;
        m_OriginatorIds.clear();
    }
}

void ScriptAction::RemapIds(const IdMap& ids)
{
    // Activator ids are known only to this class; the base call handles the other two lists.
    RemapList(m_ActivatorIds, ids);
    ScriptPiece::RemapIds(ids);
}

AIController* FindAIController(Entities::SceneEntity* entity)
{
    if (!entity)
        return nullptr;
    AIController* found = nullptr;
    // The search does not stop at a match, so with several AI controllers the last one is
    // returned; null when there is none.
    for (Entities::IController* controller : entity->GetControllers())
    {
        if (controller &&
            CF::ClassFactory::Inst().InheritsFrom(controller->GetClassId(), AIController::StaticClassId))
            found = static_cast<AIController*>(controller);
    }
    return found;
}

} // namespace Vorn
