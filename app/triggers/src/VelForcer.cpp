/*
 * Pushes pieces that touch it, or takes creatures into a store and lets them out later. A touch
 * enters at OnTouch, which either tries to store the piece or sets its velocity. A stored creature
 * hangs on a fixed joint, and its record is kept under its entity id with the joint, its force
 * feedback and a target offset. Presses and short taps just flag the records; the next Update
 * performs the releases, slides the joints, breaks those pulled too hard and recounts the stored
 * volume. CameraUpdate runs separately and shows blinking hand buttons while creatures wait
 * unflagged.
 */
#include "Vorn/VelForcer.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/FixedJoint.h"
#include "Flatland/Joints.h"
#include "Flatland/World.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "Vorn/Character.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(VelForcer, "VelForcer", 1)
CF_GENERATE_SERIALIZE(VelForcer)
CF_GENERATE_COPY_FROM(VelForcer)

namespace
{

const System::TString ForcerEditable("editable");
constexpr float ForcerPi = 3.14159265358979f;
// Movers with a forced velocity this short (squared) are left alone.
constexpr float ForcerMinForcedSq = 0.0001f;
// Lets a store be filled exactly to its limit despite rounding in the sum.
constexpr float ForcerVolumeSlack = 0.0001f;
// Spacing of held creatures: the spread grows by this per creature up to StoreMaxDistance.
constexpr float ForcerSpreadPerCreature = 1.3f;
// Starting bound of the search for the leftmost joint in Respace; an offset has to be below it to
// be picked.
constexpr float ForcerFirstBest = 1000.0f;
// Joint offsets move this many units a second toward their targets.
constexpr float ForcerSlideSpeed = 10.0f;
constexpr float ForcerForceSmoothing = 0.9f;
// The point of the piece's frame that ejected creatures are pushed away from.
const Math::Vec3 ForcerEjectCentre(0.0f, -10.0f, 0.0f);
constexpr float ForcerEjectMinSq = 0.0001f;
// The running sound: silent up to this speed, full at +40, pitch 0.5 plus up to 1.5 over +75.
constexpr float ForcerRunningSpeed = 10.0f;
constexpr float ForcerRunningVolumeSpan = 40.0f;
constexpr float ForcerRunningPitchSpan = 75.0f;
constexpr float ForcerRunningMaxPitch = 1.5f;
constexpr float ForcerRunningBasePitch = 0.5f;
// Turns milliseconds into the ticks that m_GrabTicks counts, 33 ms to a tick.
constexpr float ForcerTicksPerMs = 1.0f / 33.0f;
constexpr float ForcerRideDamping = 0.95f;
constexpr float ForcerRideStrength = 4.0f;
// The hint buttons: alternation and blink periods, anchors, the screen border and the largest size.
constexpr int HintAlternation = 80;
constexpr int HintBlink = 40;
const Math::Vec3 HintRightAnchor(2.0f, 2.0f, 0.0f);
const Math::Vec3 HintLeftAnchor(-2.0f, 2.0f, 0.0f);
const Math::Vec3 HintScaleProbe(7.0f, 7.0f, 0.0f);
constexpr float HintBorder = 0.05f;
constexpr float HintSize = 0.14f;
constexpr int HintShownType = 4;

// One counter for the hint buttons of every forcer of the process.
int s_HandWidgetCounter = 1;

Math::Vec2 ForcerFlat(const Math::Vec3& v)
{
    return Math::Vec2(v.x, v.y);
}

// The clamp stops at the target instead of stepping past it, so a joint can't swing around its
// goal: from 0.9 toward 1.0 with a step of 0.33 the result is 1.0.
float ForcerMoveToward(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

bool ForcerInBorder(const Math::Vec2& p)
{
    return p.x > HintBorder && p.x < 1.0f - HintBorder && p.y > HintBorder && p.y < 1.0f - HintBorder;
}

} // namespace

VelForcer::VelForcer() : Base()
{
    CF::ClassLevel<VelForcer>::ConstructDefaults(*this);
    // The call is qualified so that it gives the base type and not the value kept in this same
    // field, which ShowHints and HideHints switch later.
    m_InteractionType = RigidBody::GetInteractionType();
}

VelForcer::VelForcer(const VelForcer& source) : Base(source)
{
    CF::ClassLevel<VelForcer>::ConstructCopy(*this, source);
    m_InteractionType = RigidBody::GetInteractionType();
}

void VelForcer::Describe(CF::ClassBuilder<VelForcer>& c)
{
    using F = VelForcer;
    c.Property<CF::PRT_Vec2>("ForcedVelocity", &F::GetForcedVelocity, &F::SetForcedVelocity,
                             Math::Vec2(0.0f, 0.0f))
        .AddMeta<CF::MetaEditable>(ForcerEditable, System::TString("#props:FORCEDVELOCITY"));
    c.Property<CF::PRT_Bool>("ForceOnlyAlongXAxis", &F::GetForceOnlyAlongXAxis, &F::SetForceOnlyAlongXAxis,
                             true);
    // The default 1 is also the switch that lets ForcedVelocity work: with another value, Force
    // scales the current velocity and ignores ForcedVelocity.
    c.Property<CF::PRT_Float>("CurrentVelocityAttenuation", &F::GetCurrentVelocityAttenuation,
                              &F::SetCurrentVelocityAttenuation, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Enum>("VelReason", &F::GetVelReason, &F::SetVelReason, PR_None)
        .AddMeta<CF::MetaEnumId>(PhysReasonEnumId);
    c.Property<CF::PRT_Bool>("Physical", &F::GetPhysical, &F::SetPhysical, true);
    c.Property<CF::PRT_Bool>("StoreCharacters", &F::GetStoreCharacters, &F::SetStoreCharacters, false);
    // Used twice: it caps half the width over which held creatures are spread, and it is the base
    // radius within which a touching creature can be taken in.
    c.Property<CF::PRT_Float>("StoreMaxDistance", &F::GetStoreMaxDistance, &F::SetStoreMaxDistance, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // Releases per second while the eject speed is zero. At 0 the wait becomes infinite after one
    // release, and a grab is what resets it.
    c.Property<CF::PRT_Float>("StoreReleaseFrequency", &F::GetStoreReleaseFrequency,
                              &F::SetStoreReleaseFrequency, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(ForcerEditable, System::TString("#props:STORERELEASEFREQUENCY"));
    c.Property<CF::PRT_Float>("StoreMaxForce", &F::GetStoreMaxForce, &F::SetStoreMaxForce, 300000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000000.0f);
    c.Property<CF::PRT_Float>("StoreMaxReleaseVelocity", &F::GetStoreMaxReleaseVelocity,
                              &F::SetStoreMaxReleaseVelocity, 3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MaxStoreVolume", &F::GetMaxStoreVolume, &F::SetMaxStoreVolume, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 3.0f)
        .AddMeta<CF::MetaEditable>(ForcerEditable, System::TString("#props:MAXSTOREVOLUME"));
    // A released creature must get farther away than this before an ungrabbed piece takes it in
    // again.
    c.Property<CF::PRT_Float>("StoreLeaveDistance", &F::GetStoreLeaveDistance, &F::SetStoreLeaveDistance,
                              6.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 20.0f);
    c.Property<CF::PRT_Bool>("HelpObjectManipulation", &F::GetHelpObjectManipulation,
                             &F::SetHelpObjectManipulation, false);
    c.Property<CF::PRT_String>("AttachedMoveName", &F::GetAttachedMoveName, &F::SetAttachedMoveName,
                               System::TString("idle"));
    c.Property<CF::PRT_PropContainerPtr>("RightHandClick", &F::GetRightHandClick, &F::SetRightHandClick)
        .AddMeta<CF::MetaInheritsFrom>(UI::Button::StaticClassId);
    c.Property<CF::PRT_PropContainerPtr>("LeftHandClick", &F::GetLeftHandClick, &F::SetLeftHandClick)
        .AddMeta<CF::MetaInheritsFrom>(UI::Button::StaticClassId);
    c.Property<CF::PRT_Bool>("ShowBothHand", &F::GetShowBothHand, &F::SetShowBothHand, false);
    c.Response(TouchMessage, &F::OnTouch, "OnTouch");
}

VelForcer::~VelForcer() = default;

// ---- finding holders and held pieces

VelForcer* VelForcer::FindHolder(const Animated& piece)
{
    if (piece.GetHolder() == 0)
        return nullptr;
    Entities::SceneEntity* holder = Entities::EntitiesManager::Inst().QueryEntity(piece.GetHolder());
    if (!holder || !CF::ClassFactory::Inst().InheritsFrom(holder->GetClassId(), StaticClassId))
        return nullptr;
    return static_cast<VelForcer*>(holder);
}

// Lets a creature be freed without its caller knowing the holder. False means no forcer was found,
// and the piece is then left unchanged.
bool VelForcer::ReleaseFromHolder(Animated& piece)
{
    VelForcer* holder = FindHolder(piece);
    if (!holder)
    {
        Tprintf("DEBUG> Missing a VelForcer for a character to be released from it\n");
        return false;
    }
    holder->ReleaseCharacter(piece);
    return true;
}

Animated* VelForcer::FindHeldPiece(System::EntityId id)
{
    Entities::SceneEntity* entity = Entities::EntitiesManager::Inst().QueryEntity(id);
    if (!entity || !CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), Animated::StaticClassId))
        return nullptr;
    return static_cast<Animated*>(entity);
}

// ---- properties

void VelForcer::SetRightHandClick(UI::Button* const& button)
{
    if (button == m_RightHandClick)
        return;
    if (m_RightHandClick)
        m_RightHandClick->Destruct(true);
    m_RightHandClick = button;
}

void VelForcer::SetLeftHandClick(UI::Button* const& button)
{
    if (button == m_LeftHandClick)
        return;
    if (m_LeftHandClick)
        m_LeftHandClick->Destruct(true);
    m_LeftHandClick = button;
}

// ---- life

void VelForcer::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    RegisterHandWidgets();
    // The store's place is read once, as a matrix in the piece's own frame. StoreCharacter and
    // TryTakeIn rely on it, so it has to be set before creatures can be stored.
    if (m_StoreCharacters)
        m_StoreLocation = GetStaticTagMatrix(System::FourCC("SLOC"));
    for (VornObject* object : m_Objects)
    {
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    }
}

// Names are made unique before the buttons join the widget tree. The counter is shared by both
// sides, so the first piece with two buttons gets RightHandClick1 and LeftHandClick2.
void VelForcer::RegisterHandWidgets()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    const auto name = [](UI::Button* button, const char* pattern)
    {
        char text[64];
        std::snprintf(text, sizeof(text), pattern, s_HandWidgetCounter++);
        button->SetName(text);
    };
    if (m_RightHandClick)
    {
        name(m_RightHandClick, "RightHandClick%d");
        if (widgets)
            widgets->AddWidget(m_RightHandClick);
    }
    if (m_LeftHandClick)
    {
        name(m_LeftHandClick, "LeftHandClick%d");
        if (widgets)
            widgets->AddWidget(m_LeftHandClick);
    }
}

void VelForcer::OnDestructed()
{
    // Creatures still held would keep naming a holder that is gone, and their feedback records stay taken.
    while (!m_Held.empty())
    {
        const auto first = m_Held.begin();
        if (Animated* creature = FindHeldPiece(first->first))
            ReleaseCharacter(*creature);
        else
        {
            DropJoint(first->second);
            m_Held.erase(first);
        }
    }
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
    {
        for (UI::Button* button : {m_RightHandClick, m_LeftHandClick})
        {
            if (widgets->IsInTree(button))
                widgets->RemoveWidget(button, false);
        }
    }
    Animated::OnDestructed();
}

// A creature held by this piece passes through it, since its joint slides it through the piece's
// own shape. Creatures that are free or held by another forcer still collide.
bool VelForcer::AcceptsContactWith(RigidBody* other)
{
    if (!m_Physical)
        return false;
    if (!m_StoreCharacters || !other || !other->UsesStoreVolume())
        return true;
    const auto* animated = dynamic_cast<Animated*>(other);
    return !animated || animated->GetHolder() != GetId();
}

// ---- the game

Game* VelForcer::GetRunningGame() const
{
    IGame* game = GetGame();
    return game ? game->GetGame() : nullptr;
}

// Without a running game the factor is 1, which leaves the tap limit unscaled and doesn't block
// the hints.
float VelForcer::GetSpeedFactor() const
{
    const Game* game = GetRunningGame();
    return game ? game->GetSpeedFactor() : 1.0f;
}

// Gives the point as fractions of the interface size, so a raw x of 400 in a width of 800 becomes
// 0.5. On false, out is not written and must not be used.
bool VelForcer::ProjectToInterface(const Math::Vec3& point, Math::Vec2& out) const
{
    const Game* game = GetRunningGame();
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!game || !widgets)
        return false;
    unsigned screenWidth = 0, screenHeight = 0;
    if (New3D::DX8RenderManager* render = New3D::DX8RenderManager::Inst())
        render->GetDisplayDim(&screenWidth, &screenHeight);
    Math::Vec2 pixel = game->WorldToScreen(point, true);
    // The height is flipped because the projected point and the widgets count y from opposite
    // edges.
    pixel.y = static_cast<float>(screenHeight) - pixel.y;
    const Math::Vec2 raw = widgets->GetRawPosition(pixel);
    unsigned width = 0, height = 0;
    widgets->GetDim(&width, &height);
    if (width == 0 || height == 0)
        return false;
    out = Math::Vec2(raw.x / static_cast<float>(width), raw.y / static_cast<float>(height));
    return true;
}

// ---- the store

void VelForcer::StoreCharacter(Animated& creature)
{
    VornObject* own = GetMainObject();
    VornObject* body = creature.GetMainObject();
    IPhysicsWorld* world = GetPhysicsWorld();
    if (!own || !body || !world)
        return;
    m_StoredVolume += creature.GetStoreVolume();
    const Math::Mat4& m = GetConcatTransform();
    float angle = std::atan2(m(0, 1), m(0, 0));
    // Mirroring turns the x axis around, so half a turn is added to undo it. An upright mirrored
    // piece has the axis (-1, 0), whose angle is pi; adding pi gives a full turn, and the creature
    // stands upright too.
    if (IsMirrored())
        angle += ForcerPi;
    // The angle is set before the joint is made, so that the two bodies are joined already
    // aligned.
    body->SetAngle(angle);
    dJointID joint = world->GetPhysicsWorld().CreateFixedJoint(own, body);
    Flatland::SetJointData(joint, this);
    creature.SetHolder(GetId());
    HeldRecord record;
    record.Joint = joint;
    // UpdateHeld reads the joint's force from this record to decide when the creature tears loose.
    // It is a separate allocation that DropJoint has to give back.
    record.Feedback = world->AllocateJointFeedback(joint);
    const float height = m_StoreLocation(3, 1) + GetModelOffset().y - creature.GetModelOffset().y;
    // The x target starts at the middle, where a lone creature stays. The sign of y follows the
    // mirroring, because the aligned creature's frame is turned against that of a mirrored piece.
    record.TargetOffset = Math::Vec2(0.0f, IsMirrored() ? height : -height);
    m_Held[creature.GetId()] = record;
    // Respace divides by the count minus one, so it must not run for a single creature.
    if (m_Held.size() > 1)
        Respace();
}

// Spreads the targets evenly from -half to +half. Two creatures get half = 2.6 and the targets
// -2.6 and 2.6; four would need 5.2, are capped at the default 5, and stand at -5, -1.67, 1.67 and
// 5.
void VelForcer::Respace()
{
    const float n = static_cast<float>(m_Held.size());
    const float half = std::min(ForcerSpreadPerCreature * n, m_StoreMaxDistance);
    const float step = 2.0f * half / (n - 1.0f);
    for (auto& [id, record] : m_Held)
        record.Placed = false;
    // Slots are handed out from left to right in the order of the present joint offsets, not in
    // map order, so creatures don't have to slide past one another to reach their places.
    for (std::size_t k = 0; k < m_Held.size(); ++k)
    {
        HeldRecord* best = nullptr;
        float bestX = ForcerFirstBest;
        for (auto& [id, record] : m_Held)
        {
            const float x = Flatland::GetFixedJointOffset(record.Joint).x;
            if (!record.Placed && x < bestX)
            {
                best = &record;
                bestX = x;
            }
        }
        // Happens when no unplaced offset lies below the starting bound; the remaining records
        // keep their old targets.
        if (!best)
            break;
        best->TargetOffset.x = -half + static_cast<float>(k) * step;
        best->Placed = true;
    }
}

void VelForcer::DropJoint(HeldRecord& record)
{
    // The feedback is looked up by its joint, so it must be given back while the joint still
    // exists.
    if (IPhysicsWorld* world = GetPhysicsWorld())
        world->ReleaseJointFeedback(record.Joint);
    Flatland::DestroyJoint(record.Joint);
    record.Joint = nullptr;
    record.Feedback = nullptr;
}

// The common end of a release: joint, holder id, volume and record go together, so that none of
// them outlives the others. The passed iterator is dead afterwards; the result points to the next
// record.
VelForcer::HeldMap::iterator VelForcer::ReleaseRecord(Animated& creature, HeldMap::iterator record,
                                                      bool listAsReleased)
{
    DropJoint(record->second);
    creature.SetHolder(0);
    m_StoredVolume -= creature.GetStoreVolume();
    if (listAsReleased)
        m_RecentlyReleased.push_back(creature.GetId());
    return m_Held.erase(record);
}

void VelForcer::ReleaseCharacter(Animated& creature)
{
    const auto record = m_Held.find(creature.GetId());
    // Not listed as recently released, so a creature freed this way can be taken in again at its
    // next touch.
    if (record != m_Held.end())
        ReleaseRecord(creature, record, false);
}

// Flags are a request, not the release itself. UpdateHeld carries them out when the release timer
// allows, and creatures stored afterwards start without this request.
void VelForcer::FlagAllForRelease()
{
    for (auto& [id, record] : m_Held)
        record.Release = true;
}

// ---- the update

void VelForcer::Update(float dt)
{
    Animated::Update(dt);
    // At least one tick is counted per update, so short frames still advance the press: 16 ms
    // rounds to 0 and counts as 1, while 50 ms counts as 2.
    m_GrabTicks += std::max(1, static_cast<int>(std::floor(dt * ForcerTicksPerMs + 0.5f)));
    if (IsGrabbed())
        m_ReleaseTimer = 0.0f;
    else
        m_ReleaseTimer -= dt;
    if (IsInGame())
        UpdateRunningSound();
    ForgetFarReleased();
    UpdateHeld(dt);
}

void VelForcer::UpdateRunningSound()
{
    const float speed = GetMainObject() ? GetLinearVelocity().Length() : 0.0f;
    if (speed <= ForcerRunningSpeed)
    {
        StopLoopSound();
        return;
    }
    const float over = speed - ForcerRunningSpeed;
    // At speed 30 the excess is 20, which gives volume 0.5 and pitch 0.77. Volume is full at speed
    // 50, while pitch goes on rising to 2.0 at 122.5.
    PlayLoopSound(System::TString("running"), std::min(over / ForcerRunningVolumeSpan, 1.0f),
                  std::min(over / ForcerRunningPitchSpan, ForcerRunningMaxPitch) + ForcerRunningBasePitch);
}

// While a creature is on this list an ungrabbed piece won't take it back, which keeps it from
// being caught again right after it leaves. Ids whose piece no longer exists are dropped as well.
void VelForcer::ForgetFarReleased()
{
    const Math::Vec2 origin = GetBodyOrigin2D();
    const float limitSq = m_StoreLeaveDistance * m_StoreLeaveDistance;
    m_RecentlyReleased.erase(
        std::remove_if(m_RecentlyReleased.begin(), m_RecentlyReleased.end(),
                       [&](System::EntityId id)
                       {
                           const RigidBody* piece = Character::FindRigidBody(id);
                           return !piece || (piece->GetBodyOrigin2D() - origin).LengthSq() > limitSq;
                       }),
        m_RecentlyReleased.end());
}

// Steps through the records while some are being erased, so each path either advances the iterator
// itself or takes the following one beforehand. Releases come first, then the joint's force and
// offset, then the creature's move and weight.
void VelForcer::UpdateHeld(float dt)
{
    float sum = 0.0f;
    bool ejectSounded = false;
    const float slide = ForcerSlideSpeed * dt / 1000.0f;
    const Math::Vec2& centre = GetGravityCenterOffset();
    auto record = m_Held.begin();
    while (record != m_Held.end())
    {
        Animated* creature = FindHeldPiece(record->first);
        // The creature is gone, so there is no holder to clear and no volume to ask for; the
        // recount at the end removes its share.
        if (!creature)
        {
            DropJoint(record->second);
            record = m_Held.erase(record);
            continue;
        }
        HeldRecord& held = record->second;
        if (m_ReleaseTimer <= 0.0f && held.Release)
        {
            // Taken before the call because Eject erases this record.
            const auto next = std::next(record);
            Eject(*creature, record, ejectSounded);
            record = next;
            continue;
        }
        // Each update keeps nine tenths of the old value, so a single jolt doesn't break the
        // joint. With the default limit of 300000, one reading of 1000000 from rest gives 100000
        // and holds, while a steady 600000 passes the limit at the seventh update.
        held.SmoothedForce = ForcerForceSmoothing * held.SmoothedForce +
                             (1.0f - ForcerForceSmoothing) * Flatland::GetFeedbackForce(held.Feedback);
        Math::Vec3 offset = Flatland::GetFixedJointOffset(held.Joint);
        // The targets are relative to the gravity centre, so its offset is added here. A 33 ms
        // update moves each axis by at most 0.33.
        offset.x = ForcerMoveToward(offset.x, held.TargetOffset.x + centre.x, slide);
        offset.y = ForcerMoveToward(offset.y, held.TargetOffset.y + centre.y, slide);
        Flatland::SetFixedJointOffset(held.Joint, offset);
        if (held.SmoothedForce > m_StoreMaxForce)
        {
            const auto next = std::next(record);
            BreakOut(*creature, record);
            record = next;
            continue;
        }
        if (creature->IsGoodCreature() && creature->GetMoveStateName() != m_AttachedMoveName)
            creature->ChangeMoveState(m_AttachedMoveName, true);
        // When gravity doesn't apply to this piece, the creature's weight on the joint would still
        // drag it down, so an equal and opposite force is put on the piece.
        if (!GetGravityApplies())
            AddForce(GetLevelGravity() * -creature->GetMass(), 0);
        sum += creature->GetStoreVolume();
        ++record;
    }
    // The sum over the creatures still held replaces the running value, which also removes
    // rounding drift and the volume of vanished creatures.
    m_StoredVolume = sum;
}

// With no eject speed, each release restarts the timer, so the other flagged creatures wait: 1000
// ms at a frequency of 1. With an eject speed the timer is left alone, so the flagged creatures
// leave in one pass and the sound plays once for them.
void VelForcer::Eject(Animated& creature, HeldMap::iterator record, bool& sounded)
{
    if (m_EjectSpeed == 0.0f)
        m_ReleaseTimer = m_StoreReleaseFrequency > 0.0f ? 1000.0f / m_StoreReleaseFrequency
                                                        : std::numeric_limits<float>::infinity();
    else if (!sounded)
    {
        PlaySound(System::TString("eject"), SG_Last);
        sounded = true;
    }
    const Math::Vec2 centre = ForcerFlat(GetConcatTransform().TransformPoint(ForcerEjectCentre));
    Math::Vec2 push = ForcerFlat(creature.GetWorldPosition()) - centre;
    const float length = push.Length();
    // A creature exactly at the centre has no direction to be pushed in, so it gets no push and
    // the division by zero is avoided.
    push = length > 0.0f ? push * (m_EjectSpeed / length) : Math::Vec2(0.0f, 0.0f);
    creature.ChangeMoveState(push.LengthSq() > ForcerEjectMinSq ? "flying" : "normal", true);
    // The piece's own velocity is added, so a creature leaving a moving piece keeps up with it.
    // This needs the creature alive but not its record, which is erased last.
    creature.SetLinearVelocity(GetLinearVelocity() + push, PR_None);
    ReleaseRecord(creature, record, true);
}

// The creature's speed relative to the piece is capped, because a strained joint can leave it very
// fast, and half the piece's velocity is added. With the piece at 4 and the creature at 10 along
// x, the difference 6 is cut to the default 3, and it leaves at 3 + 2 = 5.
void VelForcer::BreakOut(Animated& creature, HeldMap::iterator record)
{
    const Math::Vec2 velocity = GetLinearVelocity();
    Math::Vec2 relative = creature.GetLinearVelocity() - velocity;
    const float length = relative.Length();
    if (length > m_StoreMaxReleaseVelocity)
        relative = relative * (m_StoreMaxReleaseVelocity / length);
    creature.SetLinearVelocity(relative + velocity * 0.5f, PR_None);
    creature.ChangeMoveState("flying", true);
    ReleaseRecord(creature, record, true);
}

// ---- touches

float VelForcer::GetForcingSpeed(RigidBody* other)
{
    if (m_EjectSpeed != 0.0f || !other)
        return -1.0f;
    const float speed = other->GetMoveSpeed();
    return speed != 0.0f ? speed : -1.0f;
}

void VelForcer::OnTouch(System::EntityId sender, const Msg::Message& message)
{
    Animated::OnTouch(sender, message);
    auto* other = static_cast<RigidBody*>(message.GetVoidData());
    if (!other)
        return;
    const float speed = GetForcingSpeed(other);
    const bool takesIn = GetIsAnchored() && m_StoreCharacters && other->UsesStoreVolume() && speed > 0.0f;
    if (takesIn)
    {
        // True means the touch is dealt with, even when the creature wasn't stored. On false it is
        // forced like an ordinary piece, but without the help of PushAlong.
        if (TryTakeIn(*other, speed))
            return;
    }
    else if (m_HelpObjectManipulation)
        PushAlong(*other);
    Force(*other, speed);
}

// False is returned for a creature that is refused or doesn't fit, so that it gets pushed on. True
// is returned for one that was stored, is already held or is not yet in position, and its velocity
// is then left alone.
bool VelForcer::TryTakeIn(RigidBody& other, float /*speed*/)
{
    auto* piece = dynamic_cast<Animated*>(&other);
    if (!piece || piece->GetHolder() != 0)
        return true;
    bool mayTake = true;
    if (!IsGrabbed() && std::find(m_RecentlyReleased.begin(), m_RecentlyReleased.end(), other.GetId()) !=
                            m_RecentlyReleased.end())
    {
        mayTake = false;
        // The refused creature rests on a piece without gravity, so its weight is cancelled on the
        // piece.
        if (!GetGravityApplies())
            AddForce(GetLevelGravity() * -other.GetMass(), 0);
    }
    const auto* creature = dynamic_cast<Character*>(&other);
    if (creature && creature->IsProtected())
        mayTake = false;
    // With a limit of 1 and creatures of 0.25, the fourth brings the sum to 1.0 and fits under
    // 1.0001; the fifth would make 1.25 and is refused.
    if (!mayTake || m_StoredVolume + piece->GetStoreVolume() >= m_MaxStoreVolume + ForcerVolumeSlack)
        return false;
    const Math::Mat4& m = GetConcatTransform();
    const Math::Vec3 store = m.TransformPoint(m_StoreLocation.GetPosition());
    // The offset from the store is turned into the piece's frame, with the transpose serving as
    // the inverse of the rotation. The height limit is thus measured along the piece's own up
    // axis.
    const Math::Vec3 p = m.Transposed().TransformVector(other.GetWorldPosition() - store);
    // The last test refuses a piece lying on its side or upside down, whose up axis no longer
    // points upward.
    if (p.Length() > m_StoreMaxDistance + m_ExtraTakeInDistance || p.y >= m_TakeInHeightLimit ||
        m(1, 1) <= 0.0f)
        return true;
    StoreCharacter(*piece);
    return true;
}

// Helps a piece ride along on top by drawing its x velocity toward this one's. The pull fades from
// the middle to the edge: with a width of 4 and a piece 1 off centre, k is 0.5 and the force is 2
// times its mass times the velocity difference.
void VelForcer::PushAlong(RigidBody& other)
{
    const Math::Vec3 own = GetBodyOrigin();
    const Math::Vec3 theirs = other.GetBodyOrigin();
    const float halfWidth = 0.5f * GetSize().x;
    if (halfWidth <= 0.0f)
        return;
    const float k = std::fabs(theirs.x - own.x) / halfWidth;
    if (theirs.y <= own.y || k >= 1.0f)
        return;
    // Damps the spin a little at each touch, so the rider tends to stay level.
    other.SetAngularVelocity(other.GetAngularVelocity() * ForcerRideDamping);
    const float pull = (1.0f - k) * ForcerRideStrength * other.GetMass() *
                       (GetLinearVelocity().x - other.GetLinearVelocity().x);
    other.AddForce(Math::Vec2(pull, 0.0f), 0);
}

void VelForcer::Force(RigidBody& other, float speed)
{
    if (speed < 0.0f)
        return;
    if (m_CurrentVelocityAttenuation != 1.0f)
    {
        other.SetLinearVelocity(other.GetLinearVelocity() * m_CurrentVelocityAttenuation, PR_None);
        return;
    }
    if (m_ForcedVelocity.LengthSq() <= ForcerMinForcedSq)
        return;
    const Math::Mat4& m = GetConcatTransform();
    // The forced velocity is a factor on the piece's own move speed: 2 along x with a move speed
    // of 3 gives 6.
    Math::Vec3 v(m_ForcedVelocity.x * speed, m_ForcedVelocity.y * speed, 0.0f);
    if (m_ForceOnlyAlongXAxis)
    {
        const Math::Vec2 velocity = other.GetLinearVelocity();
        // Setting a velocity replaces both components, so the part across the forcer is first
        // measured along its y axis and put back. Without this, a falling or jumping piece would
        // stop in the air.
        v.y = m.GetVector(1).Dot(Math::Vec3(velocity.x, velocity.y, 0.0f));
    }
    Math::Vec3 world = m.RotateVector(v);
    if (m_DriveDirection < 0)
        world.x = -world.x;
    other.SetLinearVelocity(ForcerFlat(world), m_VelReason);
}

// ---- input

Math::Vec2 VelForcer::ComputeDragMove(const Math::Vec2& target, const Math::Vec2& cursorMovement,
                                      const Math::Vec2& dragReference)
{
    // While the press may still be a tap the piece stays put, so tapping to release creatures
    // doesn't also drag it.
    if (IsShortPress())
        return Math::Vec2(0.0f, 0.0f);
    return Animated::ComputeDragMove(target, cursorMovement, dragReference);
}

// The tick count runs on after the grab ends, so the answer means something just during a grab or
// at the moment it ends.
bool VelForcer::IsShortPress() const
{
    return static_cast<float>(m_GrabTicks) <= static_cast<float>(TapTicks) * GetSpeedFactor();
}

void VelForcer::OnGrabbed(int cursor)
{
    Animated::OnGrabbed(cursor);
    SetGrabCursor(cursor);
    // Restarts the count that tells a tap from a drag.
    m_GrabTicks = 0;
}

void VelForcer::OnGrabReleased()
{
    Animated::OnGrabReleased();
    if (IsShortPress())
        FlagAllForRelease();
    // A negative cursor means not grabbed, which lets HandHintsHidden show the hints again.
    SetGrabCursor(-1);
}

void VelForcer::OnPress(int cursor)
{
    FlagAllForRelease();
    Animated::OnPress(cursor);
}

// ---- hand hints

bool VelForcer::HandHintsHidden()
{
    const bool waiting =
        std::any_of(m_Held.begin(), m_Held.end(), [](const auto& entry) { return !entry.second.Release; });
    return !waiting || GetGrabCursor() >= 0;
}

int VelForcer::GetBaseInteractionType()
{
    return RigidBody::GetInteractionType();
}

void VelForcer::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Animated::CameraUpdate(camera, flags);
    UpdateHandHints();
}

void VelForcer::UpdateHandHints()
{
    if (!GetMainObject())
        return;
    const bool hidden = HandHintsHidden();
    if (hidden || m_HoldOff > 0 || GetSpeedFactor() != 1.0f)
    {
        HideHints();
        // HideHints has just lowered the count, so it is set again afterwards. It therefore stays
        // full while the hints are hidden and runs down once they are wanted, which delays their
        // return.
        if (hidden)
            m_HoldOff = HintHoldOff;
        return;
    }
    ShowHints();
}

void VelForcer::HideHints()
{
    for (UI::Button* button : {m_RightHandClick, m_LeftHandClick})
    {
        if (!button)
            continue;
        button->SetVisible(false);
        // Blinking works through the enabled state, so it is restored here and the next showing
        // starts in the normal phase.
        button->SetEnabled(true);
    }
    m_BlinkCounter = 0;
    m_AlternationCounter = 0;
    m_ShownHint = 0;
    m_InteractionType = GetBaseInteractionType();
    --m_HoldOff;
}

void VelForcer::ShowHints()
{
    m_InteractionType = HintShownType;
    const float xAxis = GetConcatTransform()(0, 0);
    // Without ShowBothHand, a hint appears for a forcer that pushes along its positive x axis, on
    // the side to which that axis points in the world.
    const bool rightWanted = m_ShowBothHand || (m_ForcedVelocity.x > 0.0f && xAxis > 0.0f);
    const bool leftWanted = m_ShowBothHand || (m_ForcedVelocity.x > 0.0f && xAxis < 0.0f);
    const auto show = [&](bool enable)
    {
        if (m_RightHandClick)
        {
            m_RightHandClick->SetVisible(m_ShownHint == 0 && rightWanted);
            if (enable)
                m_RightHandClick->SetEnabled(true);
        }
        if (m_LeftHandClick)
        {
            m_LeftHandClick->SetVisible(m_ShownHint == 1 && leftWanted);
            if (enable)
                m_LeftHandClick->SetEnabled(true);
        }
    };
    show(false);
    ++m_BlinkCounter;
    ++m_AlternationCounter;
    if (m_AlternationCounter > HintAlternation)
    {
        // Moves to the other hand, then steps back if that side isn't wanted, so a single wanted
        // hint doesn't alternate with an empty turn.
        m_ShownHint = (m_ShownHint + 1) % 2;
        // Restarted with the switch, so a newly shown hand begins enabled. It stays so for 40
        // calls, is disabled at the 41st, and at the 81st the next switch comes.
        m_BlinkCounter = 0;
        m_AlternationCounter = 0;
        if (m_ShownHint == 1 && !leftWanted)
            m_ShownHint = 0;
        if (m_ShownHint == 0 && !rightWanted)
            m_ShownHint = 1;
        show(true);
    }
    if (m_BlinkCounter > HintBlink)
    {
        m_BlinkCounter = 0;
        for (UI::Button* button : {m_RightHandClick, m_LeftHandClick})
        {
            if (button)
                button->SetEnabled(!button->GetEnabled());
        }
    }
    const Math::Vec3 origin = GetBodyOrigin();
    if (m_RightHandClick)
        PlaceHint(*m_RightHandClick, origin + HintRightAnchor, true);
    if (m_LeftHandClick)
        PlaceHint(*m_LeftHandClick, origin + HintLeftAnchor, false);
}

void VelForcer::PlaceHint(UI::Button& button, const Math::Vec3& anchor, bool right)
{
    Math::Vec2 at, probe;
    if (!ProjectToInterface(anchor, at))
        return;
    // Near the screen's edge the hint is hidden rather than moved. This overrides the visibility
    // set earlier in the same call, so placing must come after it.
    if (!ForcerInBorder(at))
    {
        button.SetVisible(false);
        return;
    }
    if (!ProjectToInterface(anchor + HintScaleProbe, probe))
        return;
    // The size follows the distance on screen between the anchor and a point 7 units off on both
    // axes, so hints shrink as the camera moves away. A distance of 0.07 gives size 0.07, and from
    // 0.14 on it stays at 0.14.
    const float sc = std::min((probe - at).Length() / HintSize, 1.0f);
    const float size = HintSize * sc;
    button.SetSize(Math::Vec2(size, size));
    // The left button is moved back by its own width and the right one isn't, so that the two are
    // placed as mirror images beside the piece at whatever size they have.
    button.SetScreenPosition(at - Math::Vec2(right ? 0.0f : size, size));
}

} // namespace Vorn
