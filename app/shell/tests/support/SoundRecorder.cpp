#include "support/SoundRecorder.h"

namespace ShellTest
{

SoundRecorder::Installed::Installed() : m_Manager(new SoundRecorder())
{
    Sound::ISoundManager::RegisterInstance(m_Manager);
}

SoundRecorder::Installed::~Installed()
{
    // Taking it out of the registry makes it ours again.
    Sound::ISoundManager::RegisterInstance(nullptr);
    delete m_Manager;
}

int SoundRecorder::PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop,
                             int channel, bool force)
{
    Plays.push_back({id, volume, pan, pitch, loop, channel, force});
    return NextChannel;
}

} // namespace ShellTest
