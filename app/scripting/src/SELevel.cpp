/*
 * Triggers its targets when the linked mini level begins, starts to play or ends, depending on
 * three flags. Begin and end come through the static OnMiniLevelChanged, which visits the
 * registered instances; the start of play comes as a game message to each piece. Both paths
 * compare the id they are given with that of the linked zone.
 */
#include "Vorn/SELevel.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Msg/Message.h"
#include "Vorn/Game.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/PieceRoles.h"

namespace Vorn
{

namespace
{

constexpr std::size_t ReservedEvents = 16;

} // namespace

CF_IMPLEMENT_CLASS_CUSTOM(SELevel, "SELevel", 1)
CF_GENERATE_SERIALIZE(SELevel)
CF_GENERATE_COPY_FROM(SELevel)

ScriptInstanceList<SELevel> SELevel::s_Instances;

void SELevel::Describe(CF::ClassBuilder<SELevel>& c)
{
    using L = SELevel;
    c.Property<CF::PRT_Bool>("TriggerOnBegin", &L::GetTriggerOnBegin, &L::SetTriggerOnBegin, true)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptLevelTriggerOnBegin"));
    c.Property<CF::PRT_Bool>("TriggerOnPlay", &L::GetTriggerOnPlay, &L::SetTriggerOnPlay, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptLevelTriggerOnPlay"));
    c.Property<CF::PRT_Bool>("TriggerOnEnd", &L::GetTriggerOnEnd, &L::SetTriggerOnEnd, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptLevelTriggerOnEnd"));
    c.Response(Game::StartMiniLevelMessage, &L::OnStartMiniLevel, "onStartMiniLevel_");
    RegisterContainerChangedMessage(*m_EventTable);
}

SELevel::SELevel() : ScriptEvent()
{
    CF::ClassLevel<SELevel>::ConstructDefaults(*this);
}

// Every piece of a level is a copy of its template.
SELevel::SELevel(const SELevel& source) : ScriptEvent(source)
{
    CF::ClassLevel<SELevel>::ConstructCopy(*this, source);
    s_Instances.Add(this);
}

SELevel::~SELevel()
{
    s_Instances.Remove(this);
}

void SELevel::Init()
{
    // Room set aside in advance; it is not a limit that this code enforces.
    s_Instances.Reserve(ReservedEvents);
}

void SELevel::OnMiniLevelChanged(std::int32_t miniLevelId, bool begin)
{
    s_Instances.ForEach(
        [miniLevelId, begin](SELevel& event)
        {
            // One call serves both moments, and begin selects the flag that counts. A call with
            // begin false thus reaches only events with TriggerOnEnd set.
            const bool waits = begin ? event.m_TriggerOnBegin : event.m_TriggerOnEnd;
            if (waits && event.GetMiniLevelId() == miniLevelId)
                event.TriggerTargets(nullptr);
        });
}

bool SELevel::AcceptsRelationship(System::ClassId classId)
{
    // Only mini level zones may be linked, since GetMiniLevelId takes the zone from the
    // relationships.
    return CF::ClassFactory::Inst().InheritsFrom(classId, MiniLevelZoneClassId);
}

void SELevel::OnGameStart(IPhysicsWorld* world)
{
    ScriptEvent::OnGameStart(world);
    // An instance made by the default constructor is not in the list until now; a copied one
    // already is and is not added twice.
    s_Instances.AddIfAbsent(this);
}

// The zone is looked up anew on each call, so a changed link takes effect at once. Only the first
// relationship counts; -1 stands for no link or for a piece that offers no zone interface.
std::int32_t SELevel::GetMiniLevelId()
{
    PieceList zones;
    GetRelationships(zones);
    if (zones.empty())
        return -1;
    const IMiniLevelZone* zone = AsMiniLevelZone(zones.front());
    return zone ? zone->GetZoneId() : -1;
}

void SELevel::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    // The flag is tested first, which spares resolving the links when the event does not wait for
    // play.
    if (m_TriggerOnPlay && message.GetIntData() == GetMiniLevelId())
        TriggerTargets(nullptr);
}

} // namespace Vorn
