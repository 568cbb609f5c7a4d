/*
 * Turns each sound call from outside into a line of text in Calls and, in Mixer mode, passes it on
 * to the SDLSoundManager base. The overrides share one path: Record, then, if CarriesOut, the base
 * call under an Inside guard. When the base calls these virtual methods itself, m_Depth is above
 * zero, so those calls are carried out but neither recorded nor counted. Loading reverses the
 * order, because its text needs the resulting id.
 */
#include "support/RecordingSoundManager.h"

#include <cstdarg>
#include <cstdio>

namespace SoundTest
{

namespace
{

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC refuses it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer text is cut to 159 characters and the terminator, so a very long name in a load also
    // loses the id after it.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

void RecordingSoundManager::Record(const std::string& call)
{
    if (m_Depth == 0)
        Calls.push_back(call);
}

// References from an earlier Install dangle after this call; the new manager starts with empty
// Calls and a zero count.
RecordingSoundManager& RecordingSoundManager::Install(Mode mode)
{
    // The audio closes with the old manager, so it goes before the new one opens it again.
    if (Sound::ISoundManager* previous = Sound::ISoundManager::Inst())
    {
        Sound::ISoundManager::RegisterInstance(nullptr);
        delete previous;
    }
    auto* manager = new RecordingSoundManager(mode);
    Sound::ISoundManager::RegisterInstance(manager);
    return *manager;
}

System::EntityId RecordingSoundManager::LoadAndInstanciateBlocking(const System::TString& name,
                                                                   unsigned flags, System::ClassId classId)
{
    // On a fresh offline manager, loading "a", "missing" and "b" gives 100, 0 and 101: a failed
    // load uses up no id.
    System::EntityId id = 0;
    if (CarriesOut())
    {
        // The guard must end with this block, since Record below would drop the load while m_Depth
        // is still raised.
        const Inside inside(*this);
        id = SDLSoundManager::LoadAndInstanciateBlocking(name, flags, classId);
    }
    else if (name.find("missing") == System::TString::npos)
        id = m_NextId++;
    if (id != 0 && m_Depth == 0)
        ++LiveInstances;
    Record(Format("load(%s)=%u", name.c_str(), static_cast<unsigned>(id)));
    return id;
}

void RecordingSoundManager::RemoveInstance(System::EntityId id)
{
    if (m_Depth == 0)
        --LiveInstances;
    Record(Format("remove(%u)", static_cast<unsigned>(id)));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::RemoveInstance(id);
    }
}

int RecordingSoundManager::PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop,
                                     int channel, bool force)
{
    // %g drops trailing zeros and bools print as 0 or 1: id 100, volume 0.5, pan 0, pitch 1,
    // looping, channel -1, unforced gives "play(100,0.5,0,1,1,-1,0)".
    Record(Format("play(%u,%g,%g,%g,%d,%d,%d)", static_cast<unsigned>(id), volume, pan, pitch, loop, channel,
                  force));
    if (!CarriesOut())
        return NextChannel;
    // Lives until the base call in the return statement has finished.
    const Inside inside(*this);
    return SDLSoundManager::PlaySound(id, volume, pan, pitch, loop, channel, force);
}

void RecordingSoundManager::StopSound(System::EntityId id)
{
    Record(Format("stop(%u)", static_cast<unsigned>(id)));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::StopSound(id);
    }
}

void RecordingSoundManager::StopChannel(int channel)
{
    Record(Format("stopchannel(%d)", channel));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::StopChannel(channel);
    }
}

void RecordingSoundManager::SetVolume(int channel, float volume)
{
    Record(Format("volume(%d,%g)", channel, volume));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::SetVolume(channel, volume);
    }
}

void RecordingSoundManager::SetPitch(int channel, float pitch)
{
    Record(Format("pitch(%d,%g)", channel, pitch));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::SetPitch(channel, pitch);
    }
}

void RecordingSoundManager::Reserve(int lastChannel, bool reserve)
{
    // Reserving up to channel 3 reads "reserve(3,1)", releasing it "reserve(3,0)".
    Record(Format("reserve(%d,%d)", lastChannel, reserve));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::Reserve(lastChannel, reserve);
    }
}

void RecordingSoundManager::SetMusicVolume(float factor)
{
    Record(Format("music(%g)", factor));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::SetMusicVolume(factor);
    }
}

void RecordingSoundManager::SetSFXVolume(float factor)
{
    Record(Format("sfx(%g)", factor));
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::SetSFXVolume(factor);
    }
}

void RecordingSoundManager::StopAll()
{
    Record("stopall");
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::StopAll();
    }
}

void RecordingSoundManager::PauseAll()
{
    Record("pause");
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::PauseAll();
    }
}

void RecordingSoundManager::ResumeAll()
{
    Record("resume");
    if (CarriesOut())
    {
        const Inside inside(*this);
        SDLSoundManager::ResumeAll();
    }
}

} // namespace SoundTest
