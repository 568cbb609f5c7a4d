// The sound manager over SDL_mixer: samples on 8 mixing channels, streams as the mixer's music,
// and pitch shifting by resampled copies in a fixed pool of buffers. While the audio is not open
// nothing plays and the mixer's state answers neutral values.
#pragma once

#include "Sound/ISoundManager.h"

#include <cstdint>

namespace Sound
{

class SDLPitch;

class SDLSoundManager : public ISoundManager
{
public:
    static constexpr int kMixingChannels = 8;
    static constexpr int kReservableChannels = 32;

    // Makes the manager once (opening the audio with 8 pitch buffers of 512 KiB) and registers
    // it with the managers manager, which owns it from then on; gives the singleton in any case.
    static ISoundManager* CreateInst() { return &CreateInstance<SDLSoundManager>(); }

    // Opens the audio as Open(8, 0x80000) does.
    SDLSoundManager();
    ~SDLSoundManager() override;

    // Releases the pitched copies of channels that have finished and forgets finished music.
    void Update(float dt) override;
    // Closes the audio: pitched copies and the pool go, every sound loses one reference, and
    // SDL's audio subsystem stops. Nothing when the audio is not open.
    void Clear() override;
    const char* GetName() const override;
    System::EntityId GetId() const override;
    void GetFileExts(System::TVector<System::TString>* extensions) const override;

    float GetMinVolume() const override;
    float GetMaxVolume() const override;
    float GetLeftPan() const override;
    float GetMiddlePan() const override;
    float GetRightPan() const override;

    int NumPlaying(System::EntityId id) override;
    float GetLength(System::EntityId id) override;
    int GetSoundPitch(System::EntityId id) override;
    int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                  bool force) override;
    // 3D sound is not supported: nothing plays, -1.
    int PlaySound3D(System::EntityId id, float volume, const Math::Vec3& position, float pitch, bool loop,
                    int channel) override;
    void StopSound(System::EntityId id) override;

    bool IsPlaying(int channel) override;
    float GetPlayingPos(int channel) override;
    float GetPitch(int channel) override;
    float GetVolume(int channel) override;
    float GetPan(int channel) override;
    Math::Vec3 GetPos(int channel) override;
    Math::Vec3 GetVel(int channel) override;
    // Unreserving is not supported and only logs.
    void Reserve(int lastChannel, bool reserve) override;
    bool IsReserved(int channel) override;
    void SetPlayingPos(int channel, float ms) override;
    // Not supported under SDL_mixer: logs only. Pitch is chosen when a sound starts.
    void SetPitch(int channel, float pitch) override;
    void SetVolume(int channel, float volume) override;
    void SetPan(int channel, float pan) override;
    void SetPos(int channel, const Math::Vec3& position) override;
    void SetVel(int channel, const Math::Vec3& velocity) override;
    void StopChannel(int channel) override;
    void PauseChannel(int channel) override;
    void ResumeChannel(int channel) override;
    void RestartChannel(int channel) override;
    int GetNumSoundsPlaying() override;
    float GetMasterVolume() override;
    float GetMasterPan() override;
    float GetMasterPitch() override;
    void SetMasterVolume(float volume) override;
    void SetMasterPan(float pan) override;
    void SetMasterPitch(float pitch) override;
    void SetListeningAttributes(const Math::Vec3& position, const Math::Vec3& velocity) override;
    void SetMusicVolume(float factor) override;
    void SetSFXVolume(float factor) override;
    void StopAll() override;
    void PauseAll() override;
    void ResumeAll() override;

    ISound* CreateSound(System::EntityId id, const System::TString& name, bool is3D, bool streaming) override;

    // Starts SDL's audio subsystem and the mixer (22050 Hz, 16 bit, stereo) and makes the pitch
    // pool. True when the audio is open, also when it already was.
    bool Open(int pitchBufferCount, std::uint32_t pitchBufferSize);
    bool IsOpened() const { return m_Opened; }
    // The music sound now playing, or 0.
    System::EntityId GetMusicId() const { return m_MusicId; }

protected:
    void OnResourceDestroyed(System::EntityId id) override;

private:
    float m_MasterPan = 128.0f;
    float m_ChannelPans[kMixingChannels] = {128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f};
    System::EntityId m_MusicId = 0;
    bool m_Opened = false;
    bool m_Reserved[kReservableChannels] = {};
    SDLPitch* m_Pitch = nullptr;
    float m_SFXVolume = 1.0f;
    float m_MusicVolume = 1.0f;
};

} // namespace Sound
