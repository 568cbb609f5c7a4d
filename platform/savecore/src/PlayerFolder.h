// How a player's name becomes a folder name below "@/Profiles/".
#pragma once

#include "System/TString.h"

namespace Save
{

// Lower-case ASCII letters, digits, '-' and '_' stay; every other byte becomes '%' and two upper-case hex
// digits. Capitals are escaped too, since the file accessor may match names regardless of case, so two
// names never share a folder, and no name can climb out ("..") or down ("/"). Empty when the name is
// empty or its folder name would pass 255 bytes.
System::TString PlayerFolderName(const System::TString& player);

} // namespace Save
