// The hooks the engine's body code calls in place of its collision module, which is not built. A body's
// geometry link holds its Flatland::Object (Flatland::LinkBody).
#include "Flatland/Object.h"

#include <ode/ode.h>

extern "C" void dGeomMoved(dGeomID geom)
{
    reinterpret_cast<Flatland::Object*>(geom)->OnBodyMoved();
}

// A body has at most one collision object.
extern "C" dGeomID dGeomGetBodyNext(dGeomID)
{
    return nullptr;
}

// Only a body being destroyed calls this, to unlink its object; the object's owner destroys the body and
// the object together, so there is nothing to forget.
extern "C" void dGeomSetBody(dGeomID, dBodyID) {}

// dInitODE2 and dCloseODE start and stop the collision module; ODE declares these without C linkage.
void dInitColliders();
void dFinitColliders();
void dClearPosrCache();
void dFinitUserClasses();

void dInitColliders() {}
void dFinitColliders() {}
void dClearPosrCache() {}
void dFinitUserClasses() {}
