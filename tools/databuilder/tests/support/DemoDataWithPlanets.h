// The built demo data with a list of planets of a test's own, for tests of the choice between planets while
// the shipped list of levels fills only one: a copy of the demo data (the game reads folders through
// PhysicsFS, which follows no links) whose list of levels and planets' scene name the given planets. Each
// planet holds demo levels by name (copied from where the demo keeps them) and gets a mesh with a tag for
// each of them.
#pragma once

#include "DataBuilder/DemoLevelList.h"

#include <string>
#include <vector>

namespace DataBuilderTest
{

// Two planets of the demo's first two worlds, each holding the demo's first level alone: winning it on the
// first opens the second.
std::vector<DataBuilder::PlanetLevels> TwoPlanets();

// Copies the demo data of `demoFolder` into `folder` (made when missing) with `planets`; an empty text when
// it was written, else what failed.
std::string WriteDemoDataWithPlanets(const std::string& demoFolder, const std::string& folder,
                                     const std::vector<DataBuilder::PlanetLevels>& planets);

} // namespace DataBuilderTest
