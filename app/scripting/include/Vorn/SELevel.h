// The event of a mini-level: it fires when the zone linked to it as its first relationship is switched on
// (TriggerOnBegin), when the game announces the start of play of that mini-level (TriggerOnPlay), or when
// the zone is switched off (TriggerOnEnd). The mini-level is the first relationship's MiniLevelID at each
// use, -1 without one. The live level pieces are kept in a process-wide list that the zones notify
// through OnMiniLevelChanged: a copy (every piece of a level) joins it, a prototype does not.
#pragma once

#include "Vorn/ScriptEvent.h"
#include "Vorn/ScriptInstanceList.h"

#include <cstdint>

namespace Msg
{
class Message;
}

namespace Vorn
{

class SELevel : public ScriptEvent
{
    CF_DECLARE_CLASS(SELevel, ScriptEvent, 0x5413CE0B)
public:
    static constexpr System::ClassId MiniLevelZoneClassId = 0x00F0A5E3;

    ~SELevel() override;

    // Reserves room for 16 events; the page calls it once, before any level is loaded.
    static void Init();
    // Fires, in creation order, every event on the zone of that id that waits for this change.
    static void OnMiniLevelChanged(std::int32_t miniLevelId, bool begin);
    // The live events, in creation order.
    static const System::TVector<SELevel*>& GetInstances() { return s_Instances.Get(); }

    // Only mini-level zones.
    bool AcceptsRelationship(System::ClassId classId) override;
    // An event made by class (a record without a template) joins the list here.
    void OnGameStart(IPhysicsWorld* world) override;

    // The first relationship's MiniLevelID; -1 without one or when it is no zone.
    std::int32_t GetMiniLevelId();

    const bool& GetTriggerOnBegin() const { return m_TriggerOnBegin; }
    void SetTriggerOnBegin(const bool& on) { m_TriggerOnBegin = on; }
    const bool& GetTriggerOnPlay() const { return m_TriggerOnPlay; }
    void SetTriggerOnPlay(const bool& on) { m_TriggerOnPlay = on; }
    const bool& GetTriggerOnEnd() const { return m_TriggerOnEnd; }
    void SetTriggerOnEnd(const bool& on) { m_TriggerOnEnd = on; }

private:
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);

    static ScriptInstanceList<SELevel> s_Instances;

    bool m_TriggerOnBegin = true;
    bool m_TriggerOnPlay = false;
    bool m_TriggerOnEnd = false;
};

} // namespace Vorn
