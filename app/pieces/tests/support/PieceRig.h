// What the pieces' tests share: a concrete piece, a sound manager that records the calls the pieces make
// and hands out instances without files, and a rig with the entities managers and the registered classes.
#pragma once

#include "Sound/SDLSoundManager.h"
#include "Vorn/Piece.h"
#include "support/ActorRig.h"

#include <string>
#include <vector>

namespace PieceTest
{

// A piece that overrides only what a test needs to steer.
class TestPiece : public Vorn::Piece
{
    CF_DECLARE_CLASS(TestPiece, Vorn::Piece, 0x7E57B441)
public:
    int GetInteractionType() override { return InteractionType; }
    int InteractionType = 0;
};

// Files whose name holds "missing" do not load; every other load gives a new instance id from 100 on.
class CueSoundManager : public Sound::SDLSoundManager
{
public:
    // Installs a new one as the sound manager, which the managers registry owns from then on.
    static CueSoundManager& Install();

    System::EntityId LoadAndInstanciateBlocking(const System::TString& name, unsigned flags,
                                                System::ClassId classId) override;
    void RemoveInstance(System::EntityId id) override;
    int PlaySound(System::EntityId id, float volume, float pan, float pitch, bool loop, int channel,
                  bool force) override;
    void SetVolume(int channel, float volume) override;
    void SetPitch(int channel, float pitch) override;
    void StopChannel(int channel) override;

    // "load(name)=id", "remove(id)", "play(id,volume,pan,pitch,loop,channel)", "volume(c,v)",
    // "pitch(c,p)", "stop(c)".
    std::vector<std::string> Calls;
    // Instances handed out and not removed.
    int LiveInstances = 0;
    // The channel PlaySound answers.
    int NextChannel = 3;

private:
    System::EntityId m_NextId = 100;
};

class PieceRig : public EntityTest::ActorRig
{
public:
    // Registers the pieces' classes and the enumerations they use; installs the sound manager; writes the
    // mesh set "post", one rigid level with the tags "GUN" at (0, 2, 0) and "LAMP" at (3, 4, 0).
    PieceRig();

    // A piece of the test class, its properties at their defaults, not registered.
    TestPiece* NewPiece();
    // Registers the piece under the id with the model (none for ""), linked, and flushes the queue.
    TestPiece* AddPiece(TestPiece* piece, System::EntityId id, const std::string& model);
    // A camera at (0, 0, height), registered.
    Entities::Camera* AddCamera(float height);

    CueSoundManager& Sounds() { return *m_Sounds; }

private:
    CueSoundManager* m_Sounds = nullptr;
};

} // namespace PieceTest
