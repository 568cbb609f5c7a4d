// The classes the object and template targets read into: the property test classes, their meshes from the
// fake mesh manager. Made once per process, with the log silenced.
#pragma once

#include "FuzzSupport.h"

#include "support/FormatSupport.h"

namespace Fuzz
{

struct ObjectClasses
{
    ObjectClasses()
    {
        SilenceLog();
        PropTest::RegisterFormatClasses();
    }

    PropTest::FakeMeshManager meshes;
};

} // namespace Fuzz
