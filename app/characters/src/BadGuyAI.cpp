/*
 * Lets a creature hunt other creatures and eat them. Each call of Think searches the physics grid
 * around the body and passes the owners it finds to AsPrey; the first one accepted goes to Eat,
 * which starts a scripted animation and locks the prey. The animation's events return to the eater
 * as special messages, and OnSpecial turns them into effects, sounds and finally the kill. Between
 * those steps the prey is known only by the id carried in the message, so no pointer to it is kept
 * while the animation runs.
 */
#include "Vorn/BadGuyAI.h"

#include "Math/AABB2.h"
#include "Msg/Message.h"
#include "System/FourCC.h"
#include "Vorn/Character.h"
#include "Vorn/IGame.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(BadGuyAI, "BadGuyAI", 1)

namespace
{

// The ray test's extra argument, which the game does not use.
constexpr float PreyRayRadius = 0.5f;

// The label is what OnSpecial branches on, so a new step needs the same spelling in both places.
Msg::Message EatingStep(const char* label)
{
    Msg::Message step(Animated::SpecialMessage);
    step.SetScriptLabel(label);
    return step;
}

} // namespace

void BadGuyAI::Describe(CF::ClassBuilder<BadGuyAI>& c)
{
    c.Response(Animated::SpecialMessage, &BadGuyAI::OnSpecial, "OnSpecial");
}

void BadGuyAI::Think(float /*dtMs*/, Character* creature)
{
    IGame* game = creature ? creature->GetGame() : nullptr;
    if (!game)
        return;
    const float reach = creature->GetEatReach();
    const Math::Vec3 origin = creature->GetBodyOrigin();
    World2D::ShapeList shapes;
    // The box is a coarse filter: with a reach of 4 its corners lie about 5.7 away, so AsPrey
    // measures the real distance again.
    game->GetWorld2D().GetCloseShapes(Math::AABB2(Math::Vec2(origin.x - reach, origin.y - reach),
                                                  Math::Vec2(origin.x + reach, origin.y + reach)),
                                      shapes);
    for (World2D::IShape* shape : shapes)
    {
        auto* object = static_cast<VornObject*>(shape->GetUserData());
        if (!object || object->IsStatic())
            continue;
        if (Character* prey = AsPrey(*creature, object->GetOwner()))
        {
            // One meal at a time: the first match in grid order wins, which need not be the
            // nearest.
            Eat(creature, prey);
            return;
        }
    }
}

Character* BadGuyAI::AsPrey(Character& creature, RigidBody* piece) const
{
    if (!piece || piece == &creature || !piece->IsCharacter())
        return nullptr;
    auto* prey = dynamic_cast<Character*>(piece);
    if (!prey || !prey->IsAlive())
        return nullptr;
    // Prey must be resting on the ground or held by something; a creature moving freely through
    // the air is passed over.
    if (prey->GetReportedGroundState() != Character::Resting && prey->GetHolder() == 0)
        return nullptr;
    // The relation is read from the eater's side, and only a negative value marks prey.
    if (Character::GetGroupRelation(creature.GetGroup(), prey->GetGroup()) >= 0 || prey->IsProtected())
        return nullptr;
    const Math::Vec3 origin = creature.GetBodyOrigin();
    const Math::Vec3 target = prey->GetBodyOrigin();
    const float distanceSq = (target - origin).LengthSq();
    const float reach = creature.GetEatReach();
    const float closest = creature.GetMinEatDist();
    // Squares are compared to avoid a root: with the defaults 0.5 and 4 a squared distance from
    // 0.25 to 16 passes.
    if (distanceSq < closest * closest || distanceSq > reach * reach || prey->IsAnimationScripted())
        return nullptr;
    // Only prey on the side the bad guy faces.
    const float facing = creature.GetConcatTransform().GetVector4(2).x;
    if (SignOf(facing) != SignOf(target.x - origin.x))
        return nullptr;
    World2D::ContactInfo hit;
    IGame* game = creature.GetGame();
    // Any hit reported between the two origins rules the prey out. This query comes last, after
    // the cheaper tests.
    if (game->RayCastClosest(Math::Vec2(origin.x, origin.y), Math::Vec2(target.x, target.y), &hit, nullptr,
                             PreyRayRadius))
        return nullptr;
    return prey;
}

void BadGuyAI::Eat(Character* creature, Character* prey)
{
    auto* eating = new ScriptedActionPlayAnim(GetWalkDirection() > 0.0f ? "eat2" : "eat", false, 1.0f);
    auto* sequence = new ScriptedSequence();
    sequence->AddAction(eating);
    creature->SetScriptedAction(sequence, false);
    creature->PlaySound("eat", SG_Decoration);
    // The action is still configured through this pointer after the sequence was handed over, so
    // it has to outlive SetScriptedAction.
    eating->SuppressMoveAnimation();

    const System::EntityId self = creature->GetId();
    Msg::Message fart = EatingStep("Fart");
    // The effect name is read from the prey now, because OnSpecial sees only the message.
    fart.SetStringData(prey->GetFartedEffect());
    eating->AddAnimEvent(self, fart, 0.0f, "fart");
    Msg::Message burp = EatingStep("Burp");
    burp.SetStringData(prey->GetFartedEffect());
    eating->AddAnimEvent(self, burp, 0.0f, "burp");
    Msg::Message kill = EatingStep("Kill");
    kill.SetIntData(static_cast<int>(prey->GetId()));
    eating->AddAnimEvent(self, kill, 0.0f, "kill");

    Msg::Message lock(Animated::LockMessage);
    lock.SetIntData(1);
    PostAtOnce(creature->GetId(), prey->GetId(), lock);
}

void BadGuyAI::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    Character* creature = GetCreature();
    if (!creature)
        return;
    const System::TString& label = message.GetScriptLabel();
    if (label == "Burp" || label == "Fart")
    {
        const bool burp = label == "Burp";
        creature->QueueOneShotEffect(message.GetStringData(), System::FourCC(burp ? "THRO" : "BUTT"));
        creature->PlaySound(burp ? "burp" : "fart", SG_Decoration);
    }
    else if (label == "Kill")
    {
        // The fields follow the layout Character::OnKill reads: kind 0, the animation name, an
        // upward direction, no force, and removal afterwards. With the float at 0 a protected prey
        // survives.
        Msg::Message kill(Character::KillMessage);
        kill.SetIntData(0);
        kill.SetStringData("death_eaten");
        kill.SetVectorData(Math::Vec3(0.0f, 1.0f, 0.0f));
        kill.SetFloatData(0.0f);
        kill.SetBoolData(true);
        PostAtOnce(creature->GetId(), static_cast<System::EntityId>(message.GetIntData()), kill);
        // Counted whether or not the prey was still there to die.
        Character::CountTowardAchievement(&ProfileSaveData::m_NumCreaturesEaten, "critters_eaten");
    }
}

} // namespace Vorn
