// What pieces of the game layer ask of each other across the level: a message to one teleporter exit of
// a colour, and the collision filter that vehicles install on their physics objects.
#pragma once

#include "System/TString.h"

namespace Flatland
{
class Object;
}

namespace Vorn
{

class IPhysicsWorld;
class Piece;
class VornObject;

// Posts, a step later, the sender's id to one teleporter exit whose "TeleportColor" is exactly the
// colour, picked by the simulation's random generator among the rigid bodies in play. False when no
// exit has that colour.
bool SendToRandomPiece(IPhysicsWorld* world, Piece* sender, const System::TString& color);

// May a and b collide, for the object `self` (one of them) that installed the filter: not two disabled
// objects; static geometry only when self's piece is not fixed; otherwise as self's piece accepts the
// other's. Installed with the object itself as the context.
bool PieceCollisionFilter(VornObject* a, Flatland::Object* b, void* self);

} // namespace Vorn
