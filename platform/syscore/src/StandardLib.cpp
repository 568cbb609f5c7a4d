#include "System/StandardLib.h"

#include "System/Chronometer.h"
#include "System/UpdateCallbacks.h"

void InitStandardLib()
{
    // The clock runs from its first reading: start it with the program, not with the first frame.
    TChronometer();
}

void CloseStandardLib()
{
    System::ClearUpdateCallbacks();
}

namespace System
{

const char* GetGameName()
{
    return "Glimmerdale";
}

} // namespace System
