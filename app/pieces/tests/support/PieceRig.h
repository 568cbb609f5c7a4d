// What the pieces' tests share: a concrete piece and a rig with the entities and mesh managers, the
// registered classes and the recording sound manager, offline (instances without files).
#pragma once

#include "Vorn/Piece.h"
#include "support/ActorRig.h"
#include "support/RecordingSoundManager.h"

#include <memory>
#include <string>

namespace PieceTest
{

// Ends a piece made outside the entities manager, as its owner would.
struct PieceDeleter
{
    void operator()(CF::IPropContainer* piece) const { piece->Destruct(true); }
};
template <class T> using Owned = std::unique_ptr<T, PieceDeleter>;

// A piece that overrides only what a test needs to steer.
class TestPiece : public Vorn::Piece
{
    CF_DECLARE_CLASS(TestPiece, Vorn::Piece, 0x7E57B441)
public:
    int GetInteractionType() override { return InteractionType; }
    int InteractionType = 0;
};

class PieceRig : public EntityTest::ActorRig
{
public:
    // Registers the pieces' classes and the enumerations they use; installs the sound manager offline;
    // writes the mesh set "post", one rigid level with the tags "GUN" at (0, 2, 0) and "LAMP" at (3, 4, 0).
    PieceRig();

    // A piece of the test class, its properties at their defaults, not registered.
    TestPiece* NewPiece();
    // Registers the piece under the id with the model (none for ""), linked, and flushes the queue.
    TestPiece* AddPiece(TestPiece* piece, System::EntityId id, const std::string& model);
    // A camera at (0, 0, height), registered.
    Entities::Camera* AddCamera(float height);

    SoundTest::RecordingSoundManager& Sounds() { return *m_Sounds; }

private:
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
};

} // namespace PieceTest
