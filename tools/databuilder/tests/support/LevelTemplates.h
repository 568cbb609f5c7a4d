// The templates the demo levels are made from, small stand-ins for the hand-written ones of data/, written
// into a test's game-data folder.
#pragma once

#include "TestSupport/ScratchFolder.h"

#include <initializer_list>
#include <string>

namespace DataBuilderTest
{

// Every template the levels use but those named in `leftOut`, and the grounds' skins.
void WriteLevelTemplates(const TestSupport::ScratchFolder& folder,
                         std::initializer_list<std::string> leftOut = {});

} // namespace DataBuilderTest
