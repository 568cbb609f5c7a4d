// SDL read/write operations over the game's own files, so that SDL_mixer reads through the
// file accessor and its mounts.
#pragma once

#include <SDL_rwops.h>

namespace Sound
{

// Opens the file for reading through System::FileAccessor. Null (with SDL's error set) when there is no
// file accessor or the file is missing or not open. Closing the record closes and deletes the stream.
SDL_RWops* OpenFileRWops(const char* fileName);

} // namespace Sound
