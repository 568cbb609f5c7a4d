/*
 * Composes the game's sound effects and music from synthesized tones and writes them out. Note
 * describes a single tone, Notes strings tones into a line, and Tune mixes two such lines and
 * repeats them to fill the length of a piece of music. GameSounds and GameMusics are tables of
 * names and finished clips built from these, and WriteGameSounds saves the effects as WAV and the
 * music as OGG.
 */
#include "DataBuilder/GameSounds.h"

#include "DataBuilder/MusicFile.h"
#include "DataBuilder/Synth.h"

namespace DataBuilder
{

namespace
{

// Shares the int with real note numbers, so it must stay outside the range the tunes use, which
// here runs from -29 to 24.
constexpr int Rest = -100; // a silent beat in a tune

// Fills only these five fields; the others keep Tone's defaults unless the caller sets them, as
// Notes does with the release. Equal start and end frequencies hold the pitch, different ones make
// it glide.
Tone Note(Wave wave, float startHz, float endHz, int milliseconds, float volume)
{
    Tone tone;
    tone.wave = wave;
    tone.startHz = startHz;
    tone.endHz = endHz;
    tone.milliseconds = milliseconds;
    tone.volume = volume;
    return tone;
}

// The notes one after another, each `beatMilliseconds` long.
SoundClip Notes(const std::vector<int>& notes, Wave wave, int beatMilliseconds, float volume)
{
    std::vector<SoundClip> beats;
    for (int note : notes)
    {
        const float hz = NoteHz(note);
        // A rest is still synthesized, at volume 0, so that it takes up its beat and the later
        // notes stay in time.
        Tone tone = Note(wave, hz, hz, beatMilliseconds, note == Rest ? 0.0f : volume);
        // The last third of the beat fades out, 83 of 250 milliseconds, which also separates
        // repeated notes.
        tone.releaseMilliseconds = beatMilliseconds / 3;
        beats.push_back(Synthesize(tone));
    }
    return Sequence(beats);
}

// A melody over a bass line of the same length in beats, played whole as often as it takes to last the
// music's length. Every note fades in and out, so the end runs into the start without a click when the
// music loops.
SoundClip Tune(const std::vector<int>& melody, const std::vector<int>& bass, Wave lead, int beatMilliseconds)
{
    // Bass notes last two beats, so the bass needs half as many notes as the melody: 16 notes of
    // 250 ms and 8 of 500 ms both fill 4000 ms.
    const SoundClip once = Mix(Notes(melody, lead, beatMilliseconds, 0.22f),
                               Notes(bass, Wave::Triangle, beatMilliseconds * 2, 0.25f), 0);
    // Widened before the multiplication, as milliseconds times sample rate could outgrow an int.
    const std::size_t wanted = std::size_t(MusicMilliseconds) * SoundRate / 1000;
    // Rounds up, so the music is never cut inside a pass: if 10 samples are wanted and a pass has
    // 4, (10 + 3) / 4 gives 3 passes. An empty pass would divide by zero and is taken once
    // instead.
    const std::size_t times =
        once.samples.empty() ? 1 : (wanted + once.samples.size() - 1) / once.samples.size();
    return Sequence(std::vector<SoundClip>(times, once));
}

// Five short glides, each 350 Hz above the one before, so the starts climb from 2000 to 3400 Hz.
// Each is mixed onto what has been gathered so far, the first onto an empty clip, with an offset
// that grows by 55 a step up to 220.
SoundClip Sparkle()
{
    SoundClip clip;
    for (int i = 0; i < 5; ++i)
    {
        Tone glint = Note(Wave::Sine, 2000.0f + 350.0f * i, 2600.0f + 350.0f * i, 90, 0.18f);
        clip = Mix(clip, Synthesize(glint), 55 * i);
    }
    return clip;
}

} // namespace

// Effects with both a hiss and a pitch are a noise tone and a gliding tone mixed from the same
// start. Each name is the path below "~/" without an extension, so renaming an entry moves its
// file.
std::vector<NamedSound> GameSounds()
{
    return {
        {"SOUNDS/UI/click", Synthesize(Note(Wave::Square, 1200.0f, 1100.0f, 30, 0.2f))},
        {"SOUNDS/UI/place", Synthesize(Note(Wave::Triangle, 220.0f, 110.0f, 90, 0.5f))},
        {"SOUNDS/UI/delete", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 120, 0.2f)),
                                 Synthesize(Note(Wave::Square, 600.0f, 200.0f, 150, 0.15f)), 0)},
        {"SOUNDS/UI/win", Notes({3, 7, 10, 15, 15}, Wave::Triangle, 130, 0.4f)},
        {"SOUNDS/UI/loose", Notes({10, 7, 3, -2}, Wave::Square, 220, 0.15f)},
        {"SOUNDS/objects/cutscene/sparkle", Sparkle()},
        {"SOUNDS/objects/coin", Notes({19, 24}, Wave::Sine, 70, 0.3f)},
        {"SOUNDS/objects/switch", Synthesize(Note(Wave::Square, 700.0f, 500.0f, 40, 0.25f))},
        {"SOUNDS/objects/spawner", Synthesize(Note(Wave::Triangle, 300.0f, 450.0f, 120, 0.3f))},
        {"SOUNDS/objects/spawns", Synthesize(Note(Wave::Sine, 600.0f, 300.0f, 90, 0.3f))},
        {"SOUNDS/objects/door", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 250, 0.15f)),
                                    Synthesize(Note(Wave::Triangle, 90.0f, 140.0f, 300, 0.35f)), 0)},
        {"SOUNDS/objects/crusher_attack", Synthesize(Note(Wave::Square, 300.0f, 90.0f, 160, 0.25f))},
        {"SOUNDS/objects/crusher_hits", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 140, 0.4f)),
                                            Synthesize(Note(Wave::Triangle, 90.0f, 40.0f, 200, 0.5f)), 0)},
        {"SOUNDS/objects/swallower_opens", Synthesize(Note(Wave::Triangle, 180.0f, 320.0f, 150, 0.35f))},
        {"SOUNDS/objects/swallower_closes", Synthesize(Note(Wave::Triangle, 320.0f, 160.0f, 150, 0.35f))},
        {"SOUNDS/objects/swallowed", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 90, 0.2f)),
                                         Synthesize(Note(Wave::Sine, 260.0f, 90.0f, 200, 0.4f)), 0)},
        {"SOUNDS/objects/teleports", Synthesize(Note(Wave::Sine, 400.0f, 1600.0f, 220, 0.3f))},
        {"SOUNDS/objects/flamme", Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 600, 0.2f))},
        {"SOUNDS/objects/boom", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 450, 0.5f)),
                                    Synthesize(Note(Wave::Sine, 70.0f, 30.0f, 500, 0.6f)), 0)},
        {"SOUNDS/objects/fan_blow", Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 800, 0.15f))},
        {"SOUNDS/creature/land", Mix(Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 60, 0.25f)),
                                     Synthesize(Note(Wave::Triangle, 150.0f, 80.0f, 90, 0.4f)), 0)},
        {"SOUNDS/creature/detached", Synthesize(Note(Wave::Sine, 500.0f, 900.0f, 110, 0.35f))},
        {"SOUNDS/creature/attached", Synthesize(Note(Wave::Sine, 900.0f, 500.0f, 110, 0.35f))},
        {"SOUNDS/creature/flies", Synthesize(Note(Wave::Noise, 0.0f, 0.0f, 350, 0.12f))},
    };
}

// Each tune has 16 melody notes and 8 bass notes, which keeps the two lines equally long. A pass
// lasts 16 beats, so 4 seconds for the forest at 250 ms and 3.2 seconds for the ice at 200 ms.
std::vector<NamedSound> GameMusics()
{
    return {
        {"MUSICS/forest", Tune({3, 5, 7, 10, 7, 5, 3, Rest, 0, 3, 5, 7, 5, 3, 0, Rest},
                               {-21, -14, -16, -21, -23, -16, -21, -21}, Wave::Triangle, 250)},
        {"MUSICS/space", Tune({0, Rest, 3, Rest, 7, Rest, 5, 3, 0, Rest, -2, Rest, 0, Rest, Rest, Rest},
                              {-24, -24, -21, -19, -24, -24, -26, -24}, Wave::Sine, 300)},
        {"MUSICS/ice", Tune({12, 15, 19, 24, 19, 15, 12, 15, 10, 14, 17, 22, 17, 14, 10, 14},
                            {-12, -12, -14, -14, -12, -12, -14, -14}, Wave::Sine, 200)},
        {"MUSICS/mainTheme", Tune({3, 3, 10, 10, 12, 12, 10, Rest, 8, 8, 7, 7, 5, 5, 3, Rest},
                                  {-21, -14, -16, -14, -18, -16, -21, -21}, Wave::Square, 260)},
        {"MUSICS/cutscene", Tune({0, 3, 7, 3, -2, 2, 5, 2, -4, 0, 3, 0, -5, -1, 2, -1},
                                 {-24, -26, -28, -29, -24, -26, -28, -29}, Wave::Sine, 320)},
    };
}

bool WriteGameSounds()
{
    // One failed file turns the result false, but the remaining files are still written.
    bool written = true;
    for (const NamedSound& sound : GameSounds())
        written = WriteWav(System::TString("~/") + sound.name, sound.clip) && written;
    for (const NamedSound& music : GameMusics())
        written = WriteOgg(System::TString("~/") + music.name, music.clip) && written;
    return written;
}

} // namespace DataBuilder
