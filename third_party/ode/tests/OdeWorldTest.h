// Starts the engine for one test and owns one world without gravity, plus the
// stand-in geoms the test links, which live until the world is gone.
#pragma once

#include "StandInGeom.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

#include <deque>

namespace OdeTest
{

constexpr dReal kStepSeconds = 0.01f;

class OdeWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A body of mass 1 at rest at (x, y, z).
    dBodyID CreateBody(dReal x, dReal y, dReal z);
    StandInGeom& CreateLinkedStandIn(dBodyID body);
    // One quick step of kStepSeconds.
    void QuickStep();

    dWorldID world = nullptr;

private:
    std::deque<StandInGeom> standIns;
};

} // namespace OdeTest
