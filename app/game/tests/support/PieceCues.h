// The sound cues of pieces under test: given from files of their names, and counted as the recording
// sound manager plays them.
#pragma once

#include <initializer_list>

namespace SoundTest
{
class RecordingSoundManager;
}

namespace Vorn
{
class Piece;
}

namespace GameTest
{

// Gives the piece the cues, each from a file of its name, heard anywhere.
void GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues);

// How many times the piece's cue was played; 0 for a cue the piece lacks.
int CountPlays(const SoundTest::RecordingSoundManager& sounds, const Vorn::Piece& piece, const char* cue);

} // namespace GameTest
