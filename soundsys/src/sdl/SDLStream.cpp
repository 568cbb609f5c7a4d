/*
 * Plays one music file at a time per object: Load opens a reader and hands it to the mixer's
 * decoder, Play starts it on the music slot, and Clear frees both.
 */
#include "sdl/SDLStream.h"

#include "MixerLevels.h"

#include "System/Log.h"
#include "sdl/FileRWops.h"

#include <SDL_error.h>

namespace Sound
{

SDLStream::~SDLStream()
{
    Clear();
}

bool SDLStream::Load(const System::TString& fileName)
{
    Clear();
    SDL_RWops* reader = OpenFileRWops(fileName.c_str());
    if (!reader)
    {
        Tprintf("ERROR> Couldn't load stream sample '%s' : %s\n", fileName.c_str(), SDL_GetError());
        return false;
    }
    m_Music = Mix_LoadMUS_RW(reader);
    if (!m_Music)
    {
        Tprintf("ERROR> Couldn't decode stream sample '%s' : %s\n", fileName.c_str(), SDL_GetError());
        // The mixer was not told to own the reader, so a failed decode must close it here.
        SDL_RWclose(reader);
        return false;
    }
    m_Reader = reader;
    return true;
}

int SDLStream::Play(float volume, float, float, bool loop, int)
{
    if (m_Music)
    {
        Mix_PlayMusic(m_Music, loop ? 0x7FFFFFFF : 0);
        Mix_VolumeMusic(ToMixerVolume(volume));
    }
    return -2;
}

void SDLStream::Clear()
{
    if (m_Music)
    {
        // The music goes before its reader, because the decoder may read from it until then.
        Mix_FreeMusic(m_Music);
        m_Music = nullptr;
    }
    if (m_Reader)
    {
        SDL_RWclose(m_Reader);
        m_Reader = nullptr;
    }
}

} // namespace Sound
