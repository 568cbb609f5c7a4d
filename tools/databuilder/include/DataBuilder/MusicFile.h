// Musics as Ogg Vorbis files: the sound manager streams a music from "<name>.ogg".
#pragma once

#include "DataBuilder/SoundFile.h"

namespace DataBuilder
{

// The clip encoded at a middling quality; empty when the encoder refuses it.
std::vector<std::uint8_t> EncodeOgg(const SoundClip& clip);
// Writes "<name>.ogg" through the file accessor, whole or not at all; false (logged) on failure.
bool WriteOgg(const System::TString& name, const SoundClip& clip);

} // namespace DataBuilder
