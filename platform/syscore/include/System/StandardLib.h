// The start and stop of syscore's own process services, paired around the program's run, and the game's
// name.
#pragma once

#include "System/TString.h"

// Starts the millisecond clock, so that times count from the program's start.
void InitStandardLib();
// Drops the update callbacks, so nothing calls into the game while its managers are ended.
void CloseStandardLib();

namespace System
{

// "Glimmerdale": the product's name, which titles the window and names the user's data folder.
const char* GetGameName();

} // namespace System
