/*
 * Puts itself between the callers of the sound manager and the SDL one: each override here appends
 * one line of text to Calls, then passes its arguments on unchanged. The text is added first, so
 * an outer call stands before any call made within it. Install swaps the registered manager for a
 * new recorder, whose list starts empty.
 */
#include "support/RecordingSoundManager.h"

#include <cstdarg>
#include <cstdio>

namespace ShellTest
{

namespace
{

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer text is cut to 159 characters and still ends in a null.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

RecordingSoundManager& RecordingSoundManager::Install()
{
    // The audio closes with the old manager, so it goes before the new one opens it again.
    if (Sound::ISoundManager* previous = Sound::ISoundManager::Inst())
    {
        Sound::ISoundManager::RegisterInstance(nullptr);
        delete previous;
    }
    // The caller gets a reference only; it dangles once the registry's manager is replaced or
    // destroyed.
    auto* manager = new RecordingSoundManager;
    Sound::ISoundManager::RegisterInstance(manager);
    return *manager;
}

int RecordingSoundManager::PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop,
                                     int channel, bool force)
{
    // The flags print as 0 or 1 and %g drops trailing zeros: id 7, volume 255, pan 128, pitch 1,
    // no loop, channel -1 and no force give "play(7,255,128,1,0,-1,0)".
    Calls.push_back(Format("play(%u,%g,%g,%g,%d,%d,%d)", static_cast<unsigned>(id), volume, pan, pitch, loop,
                           channel, force));
    return SDLSoundManager::PlaySound(id, volume, pan, pitch, loop, channel, force);
}

void RecordingSoundManager::StopSound(System::EntityId id)
{
    Calls.push_back(Format("stop(%u)", static_cast<unsigned>(id)));
    SDLSoundManager::StopSound(id);
}

void RecordingSoundManager::StopChannel(int channel)
{
    Calls.push_back(Format("stopchannel(%d)", channel));
    SDLSoundManager::StopChannel(channel);
}

void RecordingSoundManager::Reserve(int lastChannel, bool reserve)
{
    Calls.push_back(Format("reserve(%d,%d)", lastChannel, reserve));
    SDLSoundManager::Reserve(lastChannel, reserve);
}

void RecordingSoundManager::RemoveInstance(System::EntityId id)
{
    Calls.push_back(Format("remove(%u)", static_cast<unsigned>(id)));
    SDLSoundManager::RemoveInstance(id);
}

void RecordingSoundManager::SetMusicVolume(float factor)
{
    Calls.push_back(Format("music(%g)", factor));
    SDLSoundManager::SetMusicVolume(factor);
}

void RecordingSoundManager::SetSFXVolume(float factor)
{
    Calls.push_back(Format("sfx(%g)", factor));
    SDLSoundManager::SetSFXVolume(factor);
}

void RecordingSoundManager::StopAll()
{
    Calls.push_back("stopall");
    SDLSoundManager::StopAll();
}

void RecordingSoundManager::PauseAll()
{
    Calls.push_back("pause");
    SDLSoundManager::PauseAll();
}

void RecordingSoundManager::ResumeAll()
{
    Calls.push_back("resume");
    SDLSoundManager::ResumeAll();
}

} // namespace ShellTest
