/*
 * Triggers its targets when a watched piece dies or, with OnlyCharDeath off, when it drops out of
 * the relationships. m_Watched holds the ids still waited for; it is filled when the level is
 * loaded and by links made during play. Deaths arrive through the static OnCharacterDied, which
 * asks each registered instance, while disappearances are found by polling in Update.
 */
#include "Vorn/SEDeath.h"

#include "CF/MetaData.h"
#include "Vorn/Character.h"

#include <algorithm>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(SEDeath, "SEDeath", 1)
CF_GENERATE_SERIALIZE(SEDeath)
CF_GENERATE_COPY_FROM(SEDeath)

ScriptInstanceList<SEDeath> SEDeath::s_Instances;

void SEDeath::Describe(CF::ClassBuilder<SEDeath>& c)
{
    using D = SEDeath;
    c.Property<CF::PRT_Bool>("OnlyCharDeath", &D::GetOnlyCharDeath, &D::SetOnlyCharDeath, true)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptDeathOnlyChar"));
    RegisterContainerChangedMessage(*m_EventTable);
}

SEDeath::SEDeath() : ScriptEvent()
{
    CF::ClassLevel<SEDeath>::ConstructDefaults(*this);
}

// Every piece of a level is a copy of its template.
SEDeath::SEDeath(const SEDeath& source) : ScriptEvent(source)
{
    CF::ClassLevel<SEDeath>::ConstructCopy(*this, source);
    s_Instances.Add(this);
}

SEDeath::~SEDeath()
{
    s_Instances.Remove(this);
}

void SEDeath::OnCharacterDied(Character* creature)
{
    if (!creature)
        return;
    const System::EntityId id = creature->GetId();
    s_Instances.ForEach(
        [id](SEDeath& event)
        {
            const auto found = std::find(event.m_Watched.begin(), event.m_Watched.end(), id);
            if (found == event.m_Watched.end())
                return;
            // Erased before triggering, so a death reported again from within the targets does not
            // find this entry.
            event.m_Watched.erase(found);
            event.TriggerTargets(nullptr);
        });
}

void SEDeath::Update(float dt)
{
    ScriptEvent::Update(dt);
    if (m_OnlyCharDeath)
        return;
    PieceList relationships;
    GetRelationships(relationships);
    // The index moves on only past entries that are kept. With {5, 7, 9} watched and 7 gone, 7 is
    // erased at index 1 and 9 is tested there next.
    for (std::size_t i = 0; i < m_Watched.size();)
    {
        const System::EntityId id = m_Watched[i];
        const bool present = std::any_of(relationships.begin(), relationships.end(),
                                         [id](const Piece* piece) { return piece->GetId() == id; });
        if (present)
        {
            ++i;
            continue;
        }
        m_Watched.erase(m_Watched.begin() + static_cast<std::ptrdiff_t>(i));
        TriggerTargets(nullptr);
    }
}

void SEDeath::OnLevelLoaded()
{
    // The base call comes first because it unlinks spawners and factories, whose ids would
    // otherwise be watched as well.
    ScriptEvent::OnLevelLoaded();
    PieceList relationships;
    GetRelationships(relationships);
    m_Watched.reserve(m_Watched.size() + relationships.size());
    for (const Piece* piece : relationships)
        m_Watched.push_back(piece->GetId());
}

void SEDeath::Link(Piece* other)
{
    // Before play nothing is added here, since OnLevelLoaded collects the links. IsOfClass is
    // false for null, which protects the GetId call after it.
    if (m_Game && IsOfClass(other, RigidBodyClassId) &&
        std::find(m_Watched.begin(), m_Watched.end(), other->GetId()) == m_Watched.end())
        m_Watched.push_back(other->GetId());
    ScriptEvent::Link(other);
}

void SEDeath::OnGameStart(IPhysicsWorld* world)
{
    ScriptEvent::OnGameStart(world);
    // Catches an instance that was not made by the copy constructor and so is not registered yet.
    s_Instances.AddIfAbsent(this);
}

} // namespace Vorn
