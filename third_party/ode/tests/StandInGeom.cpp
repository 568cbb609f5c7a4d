#include "StandInGeom.h"

namespace OdeTest
{

dGeomID ToGeom(StandInGeom* geom)
{
    return reinterpret_cast<dGeomID>(geom);
}

StandInGeom* FromGeom(dGeomID geom)
{
    return reinterpret_cast<StandInGeom*>(geom);
}

void Link(dBodyID body, StandInGeom& geom)
{
    geom.body = body;
    dBodySetFirstGeom(body, ToGeom(&geom));
}

} // namespace OdeTest

// The hooks the engine's body code calls; ODE's collision module is not built.
extern "C" void dGeomMoved(dGeomID geom)
{
    OdeTest::StandInGeom* standIn = OdeTest::FromGeom(geom);
    ++standIn->movedCount;
    dBodyCopyPosition(standIn->body, standIn->seenPosition);
}

extern "C" dGeomID dGeomGetBodyNext(dGeomID)
{
    return nullptr;
}

extern "C" void dGeomSetBody(dGeomID geom, dBodyID body)
{
    OdeTest::StandInGeom* standIn = OdeTest::FromGeom(geom);
    ++standIn->setBodyCount;
    standIn->body = body;
}

// dInitODE2 and dCloseODE start and stop the collision module; there is none.
void dInitColliders() {}
void dFinitColliders() {}
void dClearPosrCache() {}
void dFinitUserClasses() {}
