/*
 * Posts a message to a randomly picked physics body whose colour matches, and decides whether two
 * physics objects may touch. The sender's id travels as the message's integer data, while the
 * chosen body's id is the address. The two functions share no state.
 */
#include "Vorn/PieceMessaging.h"

#include "CF/ClassFactory.h"
#include "Entities/MessagesManager.h"
#include "Msg/Message.h"
#include "System/Deterministic.h"
#include "System/TVector.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"

#include <cfloat>

namespace Vorn
{

namespace
{

constexpr System::ClassId TeleporterOutClassId = 0x00101115;
constexpr unsigned TeleportMessage = 0xC216848A;

} // namespace

bool SendToRandomPiece(IPhysicsWorld* world, Piece* sender, const System::TString& color)
{
    const CF::ClassFactory& classes = CF::ClassFactory::Inst();
    System::TVector<RigidBody*> exits;
    for (RigidBody* body : world->GetRigidBodies())
    {
        if (!classes.InheritsFrom(body->GetClassId(), TeleporterOutClassId))
            continue;
        System::TString exitColor;
        if (body->GetProperty("TeleportColor", &exitColor) && exitColor == color)
            exits.push_back(body);
    }
    // Returning here also keeps the modulo below from dividing by zero.
    if (exits.empty())
        return false;
    RigidBody* chosen = exits[System::Deterministic::Rand() % exits.size()];
    auto* message = new Msg::Message(TeleportMessage);
    message->SetIntData(static_cast<int>(sender->GetId()));
    Entities::MessagesManager::Inst().PostMessage(0, chosen->GetId(), message, 1.0f, 0.0f, true, FLT_MAX,
                                                  false);
    return true;
}

bool PieceCollisionFilter(VornObject* a, Flatland::Object* b, void* self)
{
    auto* other = static_cast<VornObject*>(b);
    if (a->IsDisabled() && other->IsDisabled())
        return false;
    VornObject* own = a;
    // The filter's own object may arrive on either side of the pair, so the two are swapped when
    // it came second.
    if (self == other)
    {
        own = other;
        other = a;
    }
    RigidBody* ownPiece = own->GetOwner();
    // Against a static or ownerless object a fixed piece refuses contact; against another piece,
    // its own acceptance rule decides.
    if (other->IsStatic() || !other->GetOwner())
        return !ownPiece || !ownPiece->GetFixed();
    return !ownPiece || ownPiece->AcceptsContactWith(other->GetOwner());
}

} // namespace Vorn
