// The sound manager: the one way into sound. It loads sounds by name (without extension; ".wav"
// samples, ".ogg" streams when loaded with the streaming flag), hands out sound ids, counts their
// references and destroys a sound when its last reference goes. It plays on mixing channels 0 to 7
// and on the music channel, -2. Sound objects stay the manager's; callers hold ids.
//
// Levels: volumes 0 to 255, pans 0 to 255 (128 the middle), pitches as ratios, times in ms.
// A sound that cannot be loaded is replaced by the default sound (LoadDefaultSound).
// Reach it with ISoundManager::Inst before each use; main thread only.
#pragma once

#include "Math/Vec3.h"
#include "Sound/ISound.h"
#include "System/Singleton.h"
#include "System/TResourceManager.h"

namespace Sound
{

class ISoundManager : public System::TResourceManager<ISound>, public System::Singleton<ISoundManager>
{
public:
    // The resource class id sounds are loaded under.
    static constexpr System::ClassId kSoundClassId = 0x760BFC1C;

    // The singleton, or null.
    static ISoundManager* Inst() { return Instance(); }
    static bool IsInit() { return IsAlive(); }
    // Makes `manager` the singleton: the current one is unregistered from the managers manager (and
    // is the caller's again), the new one registered, which owns it from then on.
    static void RegisterInstance(ISoundManager* manager) { ReplaceInstance(manager); }

    ISoundManager();
    ~ISoundManager() override;

    // Stops everything and releases one reference of every sound.
    void Clear() override;
    // Flags: bit 0 3D, bit 1 streaming. A name already loaded reports its id and takes no
    // reference. A file that cannot be loaded reports the default sound's id.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    // One more reference; gives the id, or 0 for an unknown one.
    System::EntityId Instanciate(System::EntityId id) override;
    // One reference less; the sound is destroyed when none is left.
    void RemoveInstance(System::EntityId id) override;
    // The ISound of the id; 0 means the default sound. Null for an unknown id.
    void* Query(System::EntityId id) override;
    ISound* QuerySound(System::EntityId id) { return static_cast<ISound*>(Query(id)); }
    bool Exists(System::EntityId id) const override;
    System::EntityId GetResource(System::EntityId id) const override { return id; }
    bool StripOffExtension() const override { return false; }
    void ReloadAllResources() override {}
    void ReloadResource(System::EntityId) override {}

    // Loads the sound played in place of missing ones and keeps one reference on it. When the
    // file cannot be loaded the default sound stays as it was.
    virtual void LoadDefaultSound(const System::TString& name);
    // 0 when there is none.
    virtual System::EntityId GetDefaultSound() const { return m_DefaultSoundId; }

    virtual float GetMinVolume() const = 0;
    virtual float GetMaxVolume() const = 0;
    virtual float GetLeftPan() const = 0;
    virtual float GetMiddlePan() const = 0;
    virtual float GetRightPan() const = 0;

    // False for an unknown id.
    virtual bool IsStreamingSound(System::EntityId id);
    virtual bool Is3D(System::EntityId id);
    virtual bool IsLoaded(System::EntityId id);

    // How many mixing channels play the sound's own data (a pitched copy does not count).
    virtual int NumPlaying(System::EntityId id) = 0;
    // Milliseconds.
    virtual float GetLength(System::EntityId id) = 0;
    // The mixer's output frequency in Hz.
    virtual int GetSoundPitch(System::EntityId id) = 0;
    // Plays the sound on `channel` (-1: any free one) at the effects volume factor times `volume`,
    // or at full volume when `force` is set. Gives the channel: 0 to 7, -2 for music (which plays
    // at the music volume factor), -1 when nothing plays. Id 0 plays nothing.
    virtual int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                          bool force) = 0;
    virtual int PlaySound3D(System::EntityId id, float volume, const Math::Vec3& position, float pitch,
                            bool loop, int channel) = 0;
    // Halts the music when the sound is the music playing, else every channel playing its data.
    virtual void StopSound(System::EntityId id) = 0;

    virtual bool IsPlaying(int channel) = 0;
    virtual float GetPlayingPos(int channel) = 0;
    virtual float GetPitch(int channel) = 0;
    virtual float GetVolume(int channel) = 0;
    virtual float GetPan(int channel) = 0;
    virtual Math::Vec3 GetPos(int channel) = 0;
    virtual Math::Vec3 GetVel(int channel) = 0;
    // Takes channels 0 to lastChannel out of the mixer's own choice.
    virtual void Reserve(int lastChannel, bool reserve) = 0;
    virtual bool IsReserved(int channel) = 0;
    virtual void SetPlayingPos(int channel, float ms) = 0;
    virtual void SetPitch(int channel, float pitch) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    virtual void SetPan(int channel, float pan) = 0;
    virtual void SetPos(int channel, const Math::Vec3& position) = 0;
    virtual void SetVel(int channel, const Math::Vec3& velocity) = 0;
    virtual void StopChannel(int channel) = 0;
    virtual void PauseChannel(int channel) = 0;
    virtual void ResumeChannel(int channel) = 0;
    virtual void RestartChannel(int channel) = 0;
    virtual int GetNumSoundsPlaying() = 0;
    virtual float GetMasterVolume() = 0;
    virtual float GetMasterPan() = 0;
    virtual float GetMasterPitch() = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetMasterPan(float pan) = 0;
    virtual void SetMasterPitch(float pitch) = 0;
    virtual void SetListeningAttributes(const Math::Vec3& position, const Math::Vec3& velocity) = 0;
    // Factor 0 to 1 of the music volume, applied at once.
    virtual void SetMusicVolume(float factor) = 0;
    // Factor 0 to 1 applied to the volume of sounds played without force.
    virtual void SetSFXVolume(float factor) = 0;
    virtual void StopAll() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;

    // Makes and loads the sound object for the name (without extension): the loaded sound with the
    // id, the default sound when the file cannot be loaded, null for an empty name or when there
    // is no default sound.
    virtual ISound* CreateSound(System::EntityId id, const System::TString& name, bool is3D,
                                bool streaming) = 0;

protected:
    void OnResourceDestroyed(System::EntityId id) override;
    // Releases one reference of every sound, each once.
    void ReleaseEverySound();

private:
    System::EntityId m_DefaultSoundId = 0;
};

} // namespace Sound
