// A sound the sound manager has loaded: a sample played on a mixing channel or a stream played
// on the music channel (-2). Sound objects are owned by the sound manager; callers hold sound ids.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"

namespace Sound
{

class ISound
{
public:
    virtual ~ISound();

    virtual void SetStreaming(bool streaming) { m_Streaming = streaming; }
    virtual void Set3D(bool is3D) { m_Is3D = is3D; }
    // The back-end's own object (a mixer chunk or music); null when empty.
    virtual void* GetSound() const = 0;
    virtual void SetSound(void* sound) = 0;
    // Reads the file (name with its extension); false when it could not be read.
    virtual bool Load(const System::TString& fileName);
    // Length in milliseconds.
    virtual float GetLength();
    // Volume 0..255, pan 0..255 (128 the middle), pitch as a ratio; channel -1 lets the mixer
    // choose. Gives the channel it plays on: 0 to 7, -2 for music, -1 when nothing plays.
    virtual int Play(float volume, float pan, float pitch, bool loop, int channel);
    // Frees the back-end's object.
    virtual void Clear();

    bool IsStreaming() const { return m_Streaming; }
    bool Is3D() const { return m_Is3D; }
    bool IsLoaded() const { return m_Loaded; }
    void SetLoaded(bool loaded) { m_Loaded = loaded; }
    const System::TString& GetFilename() const { return m_Filename; }
    unsigned GetSoundSize() const { return m_Size; }
    System::EntityId GetId() const { return m_Id; }
    void SetId(System::EntityId id) { m_Id = id; }

private:
    System::EntityId m_Id = 0;
    bool m_Streaming = false;
    bool m_Is3D = false;
    bool m_Loaded = false;
    System::TString m_Filename;
    unsigned m_Size = 0;
};

} // namespace Sound
