/*
 * Gives a piece under test its sound cues and counts how often one was played by matching the
 * recorded call texts. Counting goes through the instance number the piece holds for the cue.
 */
#include "support/PieceCues.h"

#include "CF/ArrayProperty.h"
#include "Vorn/Piece.h"
#include "support/RecordingSoundManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace GameTest
{

void GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues)
{
    CF::ArrayOfStrings sounds;
    for (const char* cue : cues)
    {
        // The array is flat, name then file: the cue "hit" adds "hit" and "SOUNDS/hit".
        sounds.Append(cue);
        sounds.Append((std::string("SOUNDS/") + cue).c_str());
    }
    piece.SetSounds(sounds);
    piece.SetAttenuateOutOfScreenSounds(false);
}

int CountPlays(const SoundTest::RecordingSoundManager& sounds, const Vorn::Piece& piece, const char* cue)
{
    const auto found = piece.GetSoundCues().find(cue);
    if (found == piece.GetSoundCues().end())
        return 0;
    // The trailing comma ends the number, so instance 1 does not also count "play(12,".
    const std::string play = "play(" + std::to_string(found->second.Instance) + ",";
    const std::vector<std::string>& calls = sounds.Calls;
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&play](const std::string& call) { return call.rfind(play, 0) == 0; }));
}

} // namespace GameTest
