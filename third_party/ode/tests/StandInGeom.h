// The tests' own collision object behind the engine's geom hooks, in place of
// the game's collision layer: it records what the engine tells it. A body
// links to at most one stand-in through its geom link; the stand-in must
// outlive the body or be unlinked before the body goes.
#pragma once

#include <ode/ode.h>

#include <array>
#include <cstdint>

namespace OdeTest
{

struct StandInGeom
{
    int movedCount = 0;      // dGeomMoved calls
    int setBodyCount = 0;    // dGeomSetBody calls
    dBodyID body = nullptr;  // the linked body; dGeomSetBody replaces it
    dVector3 seenPosition{}; // the body position at the last dGeomMoved
    std::array<std::uint8_t, 32> payload{};
};

dGeomID ToGeom(StandInGeom* geom);
StandInGeom* FromGeom(dGeomID geom);

// Stores the stand-in in the body's geom link; nothing is notified.
void Link(dBodyID body, StandInGeom& geom);

} // namespace OdeTest
