/*
 * Free functions that turn a piece's aim into world space, hook animation ends, post kill
 * messages, pass on hits and draw a reach arrow. Callers hand in the piece, leaf or look to work
 * on. The only data kept between calls are the two constant hit tables, which ReactToImpact passes
 * to Damage.
 */
#include "Vorn/KillerParts.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Entities/MessagesManager.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Vorn/Character.h"
#include "Vorn/Colored.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/LevelContext.h"
#include "Vorn/VornObject.h"

#include <cfloat>

namespace Vorn
{

namespace
{

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const Animated::HitTable& HeadHits()
{
    static const Animated::HitTable hits = {
        {{"hit_head_right", false}, {"hit_high", false}, {"hit_head_left", false}, {"hit_low", false}}};
    return hits;
}

const Animated::HitTable& BodyHits()
{
    static const Animated::HitTable hits = {
        {{"hit_stomack_right", false}, {"hit_low", false}, {"hit_stomack_left", false}, {"hit_high", false}}};
    return hits;
}

} // namespace

Math::Vec2 WorldDirectionOf(const Math::Mat4& world, const Math::Vec2& direction)
{
    // A tilted transform can turn part of the direction into z. Dropping that part shortens the
    // vector, hence the normalising afterwards.
    const Math::Vec3 turned = world.RotateVector(Math::Vec3(direction.x, direction.y, 0.0f));
    return Math::Vec2(turned.x, turned.y).Normalized();
}

// Makes the listener receive a SpecialMessage with this label when the leaf's animation ends; a
// null leaf is skipped.
void AddEndEvent(Anim::AnimLeafKeyFramedAnimation* leaf, System::EntityId listener, const char* label)
{
    if (!leaf)
        return;
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    leaf->AddEvent(listener, message, 0.0f, Anim::IAnimNode::EventAnimationEnd);
}

void PostKillMessage(System::EntityId sender, System::EntityId victim, int kind,
                     const System::TString& animation, const Math::Vec3& direction)
{
    Msg::Message kill(Character::KillMessage);
    kill.SetEvent(false);
    kill.SetIntData(kind);
    kill.SetStringData(animation);
    kill.SetBoolData(true);
    kill.SetVectorData(direction);
    kill.SetFloatData(0.0f);
    Entities::MessagesManager::Inst().PostMessage(sender, victim, &kill, 0.0f, 0.0f, false, FLT_MAX, false);
}

void ReactToImpact(Animated& piece, RigidBody& touching, const Math::Vec2& contact, float threshold)
{
    VornObject* a = touching.GetMainObject();
    VornObject* b = piece.GetMainObject();
    // Both objects must accept each other; a refusal from either side means no damage.
    if (!a || !b || !a->RespondsTo(b) || !b->RespondsTo(a))
        return;
    // The touching piece's hit: a waiting piece is held still, so its own impact would be nothing.
    if (!(VornObject::ComputeImpact(a, b) > threshold))
        return;
    piece.Damage(a->GetLinearVelocity().Normalized(), contact, System::TString("hit_high"), HeadHits(),
                 BodyHits());
}

void DrawReachArrow(Colored& piece, const Math::Vec3& origin, const Math::Vec2& direction, float length,
                    const ReachArrowLook& look)
{
    LevelContext* context = piece.GetContext();
    ColoredDrawBatch* batch = context ? context->ColoredBatch : nullptr;
    if (!batch)
        return;
    // The arrow takes the piece's applied colour, but its opacity comes from the look alone.
    const Math::Color& applied = piece.GetAppliedColor();
    AddArrow(origin, Math::Vec3(direction.x, direction.y, 0.0f), length, look.EndSize, look.Gurth,
             look.TextureStart, look.TextureStep, *batch, look.Material,
             Math::Color(applied.r, applied.g, applied.b, look.Alpha));
}

} // namespace Vorn
