/*
 * Runs a zone that marks entering creatures as saved and lines up the ones it holds in a row along
 * its width. Level start spawns an optional gate piece at the far end and shows one of two arrows
 * for the direction of arrival. The first creature to enter raises a flag, and Update moves the
 * held creatures step by step towards their slots. A next-mini-level message with the trigger's
 * own id opens the zone and, once the gate has loaded, tells the gate to open. The gate is known
 * by its id alone, stored at level start and matched again when the load callback arrives.
 */
#include "Vorn/MiniLevelTrigger.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "Math/Color.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Character.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(MiniLevelTrigger, "MiniLevelTrigger", 1)
CF_GENERATE_CONSTRUCTORS(MiniLevelTrigger)
CF_GENERATE_COPY_FROM(MiniLevelTrigger)

namespace
{

// The row fills the middle of the width: from this fraction on, over the next.
constexpr float TriggerRowStart = 0.15f;
constexpr float TriggerRowSpan = 0.7f;
// What a creature keeps of its velocity at each step of the row.
constexpr float TriggerRowDamping = 0.98f;
// The saved effect shows between these distances along the trigger's width.
constexpr float TriggerEffectNear = 6.0f;
constexpr float TriggerEffectFar = 15.0f;
const Math::Color TriggerRowColor(1.0f, 0.0f, 0.0f, 1.0f);
constexpr float TriggerRowCrossSize = 5.0f;
const char* const TriggerArrowExtension = "_mirror.emt";
constexpr std::size_t TriggerExtensionLength = 4;

} // namespace

void MiniLevelTrigger::Describe(CF::ClassBuilder<MiniLevelTrigger>& c)
{
    using T = MiniLevelTrigger;
    c.Property<CF::PRT_String>("OutPieceTemplateName", &T::GetOutPieceTemplateName,
                               &T::SetOutPieceTemplateName);
    c.Property<CF::PRT_String>("VornSavedEffect", &T::GetVornSavedEffect, &T::SetVornSavedEffect);
    c.Property<CF::PRT_String>("ArrowEffect", &T::GetArrowEffect, &T::SetArrowEffect);
    c.Property<CF::PRT_Bool>("ArriveFromRight", &T::GetArriveFromRight, &T::SetArriveFromRight, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:MLTrigger/ArriveFromRight"));
    c.Response(NextMiniLevelMessage, &T::OnNextMiniLevel, "OnNextMiniLevel");
}

// Cuts the last four characters, whatever they are, and adds the mirrored ending: "arrow.emt"
// becomes "arrow_mirror.emt". A name shorter than that, the empty one included, comes back
// unchanged, which also keeps the length given to substr from wrapping below zero.
System::TString MiniLevelTrigger::MirroredArrowName(const System::TString& arrow)
{
    if (arrow.size() < TriggerExtensionLength)
        return arrow;
    return arrow.substr(0, arrow.size() - TriggerExtensionLength) + TriggerArrowExtension;
}

// Being mirrored is not enough: the piece must also be rotatable or flippable before Serialize
// takes the shift off.
bool MiniLevelTrigger::StaysMirrored() const
{
    return IsMirrored() && (GetRotatable() || GetFlippableVert() || GetFlippableHoriz());
}

void MiniLevelTrigger::Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback)
{
    // Written at its stored place, so that the next creation's shift brings it back where it is shown.
    const bool shifted = StaysMirrored();
    const Math::Mat4 shown = GetTransform();
    if (shifted)
    {
        Math::Mat4 stored = shown;
        // Exact reverse of the shift in OnInitialized. Moving the position leaves axis 0 as it is,
        // so both steps use the same direction.
        stored.SetPosition(shown.GetPosition() - shown.GetVector(0) * MirrorShift);
        SetTransform(stored);
    }
    VornZone::Serialize(serializer, callback);
    m_Properties->Serialize(this, serializer, callback);
    // The kept copy is put back instead of adding the shift again, so repeated saves build up no
    // rounding error.
    if (shifted)
        SetTransform(shown);
}

void MiniLevelTrigger::SetArriveFromRight(const bool& fromRight)
{
    m_ArriveFromRight = fromRight;
    // While both handles are 0 there is no arrow to switch, and the value waits for OnGameStart to
    // show the matching one.
    if (m_LeftArrow != 0 || m_RightArrow != 0)
        ShowArrows(fromRight);
}

void MiniLevelTrigger::ShowArrows(bool fromRight)
{
    SetEffectVisible(m_LeftArrow, !fromRight);
    SetEffectVisible(m_RightArrow, fromRight);
}

void MiniLevelTrigger::OnInitialized()
{
    if (IsMirrored())
    {
        Tprintf("WARNING> a MiniLevelTrigger is mirrored, using hack to display it correctly\n");
        Math::Mat4 transform = GetTransform();
        transform.SetPosition(transform.GetPosition() + transform.GetVector(0) * MirrorShift);
        SetTransform(transform);
        // A mirrored trigger overrides the property's value here. The arrows are made just below,
        // so none has to be switched yet.
        m_ArriveFromRight = true;
    }
    m_LeftArrow = AddEffect(m_ArrowEffect, System::FourCC("LEAR"), Math::Mat4::Identity, true);
    m_RightArrow =
        AddEffect(MirroredArrowName(m_ArrowEffect), System::FourCC("RIAR"), Math::Mat4::Identity, true);
    VornZone::OnInitialized();
}

void MiniLevelTrigger::OnGameStart(IPhysicsWorld* world)
{
    // Taken before the base starts, so the gate is placed from the transform as it was at that
    // moment.
    const Math::Mat4 start = GetConcatTransform();
    VornZone::OnGameStart(world);
    if (!m_OutPieceTemplateName.empty())
    {
        Math::Mat4 place = start;
        // The far end lies along the trigger's own x axis: unrotated and unscaled at x = 200 with
        // a max distance of 100, the gate goes to x = 300. The rest of the transform is the
        // trigger's.
        place.SetPosition(start.TransformPoint(Math::Vec3(GetMaxDistance(), 0.0f, 0.0f)));
        LevelContext* context = GetContext();
        Piece* gate =
            SpawnFromTemplate(context ? context->PieceOwner : nullptr, m_OutPieceTemplateName, place, context,
                              &OnGateLoaded, reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetId())));
        // OnGateLoaded compares with this id, so a load counts when it is reported after this
        // assignment; 0 stands for no gate.
        m_GateId = gate ? gate->GetId() : 0;
    }
    m_FlagRaised = false;
    ShowArrows(m_ArriveFromRight);
}

// The datum is the trigger's id, not its address: the trigger may be gone before its gate loads.
void MiniLevelTrigger::OnGateLoaded(System::EntityId id, void* data)
{
    const auto triggerId = static_cast<System::EntityId>(reinterpret_cast<std::uintptr_t>(data));
    auto* trigger = dynamic_cast<MiniLevelTrigger*>(Entities::EntitiesManager::Inst().QueryEntity(triggerId));
    if (trigger && trigger->m_GateId == id)
        trigger->m_GateLoaded = true;
}

float MiniLevelTrigger::GetRowTarget(std::size_t index, std::size_t count) const
{
    // Each creature gets the middle of its share of the row. With two creatures and a max distance
    // of 100 the slots are 32.5 and 67.5. The count must not be 0, which holds because Update
    // calls this from its loop over the held creatures.
    float f =
        TriggerRowStart + TriggerRowSpan * (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
    // Arriving from the left turns the row round, so index 0 takes the slot furthest from the
    // entrance: 67.5 in the example above.
    if (!m_ArriveFromRight)
        f = 1.0f - f;
    return f * GetMaxDistance();
}

void MiniLevelTrigger::Update(float dt)
{
    // The holding limits are always those of the trigger's own size; the body kept the size at level start.
    SetMaxDistance(Width);
    SetMaxHeight(Height);
    VornZone::Update(dt);
    const HeldList& held = GetHeld();
    const float x = GetWorldPosition().x;
    const float step = dt * RowSpeed / 1000.0f;
    for (std::size_t i = 0; i < held.size(); ++i)
    {
        Character* creature = FindCharacter(held[i]);
        VornObject* body = creature ? creature->GetMainObject() : nullptr;
        // A creature passed over here still counts in held.size(), so the others keep their slots.
        if (!body || creature->GetWinAnimationCountdown() > 0.0f)
            continue;
        const float dx = body->GetPosition().x - x;
        const float target = GetRowTarget(i, held.size());
        // The max and min stop the step at the target: from 40 towards 32.5 with a step of 5 the
        // creature goes to 35, then to 32.5, and does not swing around it.
        const float placed = dx > target ? std::max(dx - step, target) : std::min(dx + step, target);
        const float y = body->GetPosition().y;
        body->SetPosition(Math::Vec2(x + placed, y));
        body->SetLinearVelocity(body->GetLinearVelocity() * TriggerRowDamping);
        creature->SetYaw(0.0f);
        creature->SetTargetYaw(0.0f);
        Utilities::GizmoDrawer::Inst().DrawCross2D(Math::Vec2(x + target, y), TriggerRowCrossSize,
                                                   TriggerRowColor, 0.0f);
    }
}

void MiniLevelTrigger::OnCharacterEntered(Character& creature)
{
    SetEffectVisible(m_LeftArrow, false);
    SetEffectVisible(m_RightArrow, false);
    creature.SetSavedForMiniLevel();
    creature.EnterZone();
    if (!m_VornSavedEffect.empty())
    {
        const Math::Vec3 trigger = GetWorldPosition();
        // The x part of the trigger's x axis, negative when it points left. The min and max below
        // keep low under high, as std::clamp needs: at x = 100 a value of 1 gives 106 to 115, and
        // -1 gives 85 to 94.
        const float a = GetConcatTransform()(0, 0);
        const float low = trigger.x + std::min(TriggerEffectNear * a, TriggerEffectFar * a);
        const float high = trigger.x + std::max(TriggerEffectNear * a, TriggerEffectFar * a);
        const Math::Vec3 at = creature.GetWorldPosition();
        Math::Mat4 place = Math::Mat4::Identity;
        place.SetPosition(Math::Vec3(std::clamp(at.x, low, high), trigger.y, at.z));
        CreateEffect(m_VornSavedEffect, place, 0, false);
    }
    // Later creatures find the flag up: they get another sound, and the raise animation is not
    // started again.
    if (m_FlagRaised)
    {
        PlaySound(System::TString("raise_flag"), SG_Last);
        return;
    }
    PlaySound(System::TString("vorn_saved"), SG_Last);
    m_FlagRaised = true;
    auto* sequence = new ScriptedSequence();
    sequence->AddAction(new ScriptedActionPlayAnim(System::TString("raise"), false, 1.0f));
    sequence->AddAction(new ScriptedActionPlayAnim(System::TString("idle"), false, 1.0f));
    SetScriptedAction(sequence, false);
}

void MiniLevelTrigger::OnCharacterLeft(Character& creature)
{
    creature.LeaveZone();
}

void MiniLevelTrigger::OnNextMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetIntData() != GetMiniLevelId())
        return;
    // The zone opens even when there is no loaded gate to tell.
    Open();
    if (!m_GateLoaded)
        return;
    auto* open = new Msg::Message(Animated::SpecialMessage);
    open->SetScriptLabel(MiniLevelTriggerOut::OpenText);
    Entities::MessagesManager::Inst().PostMessage(GetId(), m_GateId, open, 0.0f, 0.0f, true, FLT_MAX, false);
}

} // namespace Vorn
