// The game's sounds (WAV) and musics (Ogg Vorbis), synthesised: the interface sounds, the level-start
// sparkle, the creature's cues and the five musics of the worlds and the menu.
#pragma once

#include "DataBuilder/SoundFile.h"

#include <vector>

namespace DataBuilder
{

struct NamedSound
{
    const char* name; // without extension
    SoundClip clip;
};

// Played whole from WAV files.
std::vector<NamedSound> GameSounds();
// How long a music lasts at least before it loops, in milliseconds.
constexpr int MusicMilliseconds = 30000;

// Streamed from Ogg files, each a tune repeated whole to last at least MusicMilliseconds, so it loops
// seamlessly.
std::vector<NamedSound> GameMusics();
// Writes every sound and music below "~"; false when one could not be written.
bool WriteGameSounds();

} // namespace DataBuilder
