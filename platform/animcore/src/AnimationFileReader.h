// Reads the animation file format (Anim/AnimationFileFormat.h) from memory.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

#include <cstddef>

namespace Anim
{

class KeyframedAnimation;

struct ReadGroup
{
    System::TString Name;
    System::TVector<KeyframedAnimation*> Animations; // one reference each, the caller's
};

// The groups of the file image, in file order; several chunks of one name make one group. A damaged
// "ANIM" is skipped with an ERROR line; a chunk running past the data ends the reading there (ERROR), and
// what was read before it stays. `path` names the file in the log.
System::TVector<ReadGroup> ReadAnimationFile(const unsigned char* data, std::size_t size, const char* path);

} // namespace Anim
