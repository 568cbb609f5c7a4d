// A sound manager that plays nothing and keeps each call the shell's services make: plays, channel stops
// and stop-alls. It loads no sound. Install it with Install, which the destructor undoes.
#pragma once

#include "Sound/ISoundManager.h"

#include <vector>

namespace ShellTest
{

// Three methods keep what they are told: PlaySound, StopChannel and StopAll. The others answer
// with a fixed value or do nothing, so setting a volume, say, does not change what GetVolume
// gives. A test holds an Installed guard, lets the code under test reach the manager through the
// registry, then reads the lists through the guard.
class SoundRecorder : public Sound::ISoundManager
{
public:
    // The fields stand in the order of PlaySound's parameters, because PlaySound fills them by
    // position; reorder both together.
    struct Play
    {
        System::EntityId Instance;
        float Volume;
        float Pan;
        float Pitch;
        bool Loop;
        int Channel;
        bool Force;
    };

    // Makes a manager and installs it as the sound manager until the guard goes.
    class Installed
    {
    public:
        // Registers the new manager without keeping the one installed before, so the destructor
        // leaves none registered.
        Installed();
        ~Installed();
        // A copy would delete the same manager a second time.
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        SoundRecorder& operator*() const { return *m_Manager; }
        SoundRecorder* operator->() const { return m_Manager; }

    private:
        // Deleted by the guard, so references taken through it end with the guard.
        SoundRecorder* m_Manager;
    };

    // In call order, and never emptied here: a test that looks at one stage clears it first.
    std::vector<Play> Plays;
    std::vector<int> StoppedChannels;
    int StopAllCalls = 0;
    // What PlaySound answers.
    int NextChannel = 3;

    const char* GetName() const override { return "SoundRecorder"; }
    System::EntityId GetId() const override { return 0x50DD5EC0; }
    void GetFileExts(System::TVector<System::TString>*) const override {}
    void ProcessPendingLoads() override {}
    // The clone keeps its source's id, so a play of a clone is recorded under the original id.
    System::EntityId CloneInstance(System::EntityId id) override { return id; }

    // Volume and pan both run from 0 to 255 with 128 as the middle pan; the pan and master getters
    // below stay within this scale.
    float GetMinVolume() const override { return 0; }
    float GetMaxVolume() const override { return 255; }
    float GetLeftPan() const override { return 0; }
    float GetMiddlePan() const override { return 128; }
    float GetRightPan() const override { return 255; }
    int NumPlaying(System::EntityId) override { return 0; }
    float GetLength(System::EntityId) override { return 0; }
    int GetSoundPitch(System::EntityId) override { return 22050; }
    int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                  bool force) override;
    // Leaves no entry in Plays.
    int PlaySound3D(System::EntityId, float, const Math::Vec3&, float, bool, int) override { return -1; }
    // Stops by id are not kept; only stops by channel are.
    void StopSound(System::EntityId) override {}
    // False even for a channel PlaySound has just answered.
    bool IsPlaying(int) override { return false; }
    float GetPlayingPos(int) override { return 0; }
    float GetPitch(int) override { return 1; }
    float GetVolume(int) override { return 0; }
    float GetPan(int) override { return 128; }
    Math::Vec3 GetPos(int) override { return Math::Vec3(); }
    Math::Vec3 GetVel(int) override { return Math::Vec3(); }
    void Reserve(int, bool) override {}
    bool IsReserved(int) override { return false; }
    void SetPlayingPos(int, float) override {}
    void SetPitch(int, float) override {}
    void SetVolume(int, float) override {}
    void SetPan(int, float) override {}
    void SetPos(int, const Math::Vec3&) override {}
    void SetVel(int, const Math::Vec3&) override {}
    void StopChannel(int channel) override { StoppedChannels.push_back(channel); }
    void PauseChannel(int) override {}
    void ResumeChannel(int) override {}
    void RestartChannel(int) override {}
    int GetNumSoundsPlaying() override { return 0; }
    float GetMasterVolume() override { return 255; }
    float GetMasterPan() override { return 128; }
    float GetMasterPitch() override { return 1; }
    void SetMasterVolume(float) override {}
    void SetMasterPan(float) override {}
    void SetMasterPitch(float) override {}
    void SetListeningAttributes(const Math::Vec3&, const Math::Vec3&) override {}
    void SetMusicVolume(float) override {}
    void SetSFXVolume(float) override {}
    void StopAll() override { ++StopAllCalls; }
    void PauseAll() override {}
    void ResumeAll() override {}
    Sound::ISound* CreateSound(System::EntityId, const System::TString&, bool, bool) override
    {
        // Callers get null for each sound they ask for.
        return nullptr;
    }
};

} // namespace ShellTest
