/*
 * Turns a creature's saving and dying into events that carry its kind, so that a listener can keep
 * score from the messages alone. An incoming kill message passes through OnKill into Kill, which
 * emits a death if the base class has ended the creature's life. A mini-level id given from
 * outside takes over from the one the base class finds.
 */
#include "support/LevelCreature.h"

#include "Msg/Message.h"

#include <cstring>

namespace GameTest
{

CF_IMPLEMENT_CLASS(LevelCreature, "LevelCreature", 1)

void LevelCreature::Describe(CF::ClassBuilder<LevelCreature>& c)
{
    c.Event(DiedEvent, "Died");
    c.Event(SavedEvent, "Saved");
    c.Event(MiniLevelSavedEvent, "MiniLevelSaved");
    c.Event(KilledWhileSavedEvent, "KilledWhileSaved");
    c.Response(OnKillMessage, &LevelCreature::OnKill, "OnKill");
}

void LevelCreature::SaveForMiniLevel()
{
    // In mini-level 0 the destination becomes 1. Alive stays as it is, so the creature can still
    // be killed or saved for good later.
    DestinationMiniLevelId = GetMiniLevelId() + 1;
    Emit(MiniLevelSavedEvent, true);
}

void LevelCreature::SaveForGood()
{
    // Cleared before the event goes out, so a listener already sees the creature as gone, and a
    // later Kill emits no death for it.
    Alive = false;
    Emit(SavedEvent, true);
}

void LevelCreature::Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
                         bool forced)
{
    // The base class decides whether the kill takes effect. Comparing Alive before and after gives
    // one event for a death and none for a creature that was already dead.
    const bool wasAlive = Alive;
    TestCreature::Kill(kind, animation, remove, direction, forced);
    if (wasAlive && !Alive)
        Emit(DiedEvent, DeathCounts);
}

void LevelCreature::SetMiniLevelId(std::int32_t id)
{
    m_HasAssignedMiniLevel = true;
    m_AssignedMiniLevelId = id;
    DestinationMiniLevelId = id;
}

int LevelCreature::GetMiniLevelId()
{
    // A flag, not a special id, marks the assignment, so even an assigned -1 is returned as it is.
    return m_HasAssignedMiniLevel ? m_AssignedMiniLevelId : TestCreature::GetMiniLevelId();
}

void LevelCreature::OnKill(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!Alive)
        return;
    const Math::Vec3& direction = message.GetVectorData();
    Kill(message.GetIntData(), message.GetStringData(), message.GetBoolData(),
         Math::Vec2(direction.x, direction.y), message.GetFloatData() > 0.0f);
}

void LevelCreature::Emit(unsigned eventId, bool flag)
{
    Msg::Message message(eventId);
    // The kind travels as raw bits, not as a converted number: kind 1 becomes the float with the
    // bits 0x00000001, about 1.4e-45, not 1.0. A receiver has to copy the bits back into an
    // integer.
    float kindBits = 0.0f;
    const std::int32_t kind = ScoreKind;
    std::memcpy(&kindBits, &kind, sizeof(kindBits));
    message.SetFloatData(kindBits);
    message.SetBoolData(flag);
    // An event without a label is still sent, with neither string nor script label set here.
    if (const System::TString* label = GetEventLabel(eventId))
    {
        message.SetStringData(*label);
        message.SetScriptLabel(*label);
    }
    message.SetEvent(true);
    EmitEvent(message, true);
}

} // namespace GameTest
