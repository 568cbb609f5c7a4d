// The sound manager of the tests above the sound library: SDL_mixer's manager (on SDL's dummy audio in
// tests) that records, as text, every call made to it from outside before it carries it out (the calls the
// manager makes to itself on the way are not recorded). Installed
// offline it carries nothing out and needs no files: loads hand out made-up instances and PlaySound answers
// a channel of the test's choosing, so the calls themselves are what a test reads.
#pragma once

#include "Sound/SDLSoundManager.h"

#include <string>
#include <vector>

namespace SoundTest
{

class RecordingSoundManager : public Sound::SDLSoundManager
{
public:
    enum class Mode
    {
        Mixer,  // each call recorded, then carried out
        Offline // each call only recorded
    };

    // Makes one and installs it as the sound manager; the managers registry owns it from then on. A
    // manager installed before is unregistered and destroyed.
    static RecordingSoundManager& Install(Mode mode = Mode::Mixer);

    // Offline, a name holding "missing" does not load and any other gets a new instance id from 100 on.
    System::EntityId LoadAndInstanciateBlocking(const System::TString& name, unsigned flags,
                                                System::ClassId classId) override;
    void RemoveInstance(System::EntityId id) override;
    // Offline, answers NextChannel.
    int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                  bool force) override;
    void StopSound(System::EntityId id) override;
    void StopChannel(int channel) override;
    void SetVolume(int channel, float volume) override;
    void SetPitch(int channel, float pitch) override;
    void Reserve(int lastChannel, bool reserve) override;
    void SetMusicVolume(float factor) override;
    void SetSFXVolume(float factor) override;
    void StopAll() override;
    void PauseAll() override;
    void ResumeAll() override;

    // "load(name)=id", "remove(id)", "play(id,volume,pan,pitch,loop,channel,force)", "stop(id)",
    // "stopchannel(c)", "volume(c,v)", "pitch(c,p)", "reserve(c,on)", "music(f)", "sfx(f)", "stopall",
    // "pause", "resume".
    std::vector<std::string> Calls;
    // Instances loaded and not removed by the callers.
    int LiveInstances = 0;
    int NextChannel = 3;

private:
    explicit RecordingSoundManager(Mode mode) : m_Mode(mode) {}

    // Marks the manager's own work: the calls it makes to itself meanwhile are not the caller's.
    struct Inside
    {
        explicit Inside(RecordingSoundManager& manager) : Manager(manager) { ++Manager.m_Depth; }
        ~Inside() { --Manager.m_Depth; }
        RecordingSoundManager& Manager;
    };

    bool CarriesOut() const { return m_Mode == Mode::Mixer; }
    void Record(const std::string& call);

    Mode m_Mode;
    int m_Depth = 0;
    System::EntityId m_NextId = 100;
};

} // namespace SoundTest
