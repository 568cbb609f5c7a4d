// What the level file tests and benchmarks share: the pieces' rig with the level classes registered, the
// piece templates "crate" (not moveable, image "crate.png") and "levelprops" loaded from the game data,
// a writable user folder "@", and levels built in code.
#pragma once

#include "Entities/LoadSave.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "TestSupport/ScratchFolder.h"
#include "support/PieceRig.h"

#include <string>
#include <vector>

namespace Vorn
{
class Piece;
}

namespace EditorTest
{

class LevelRig : public PieceTest::PieceRig
{
public:
    LevelRig();
    ~LevelRig();

    // A crate made from its template ("Template" set to "crate"), placed, with the id; not registered.
    PieceTest::TestPiece* NewCrate(System::EntityId id, const Math::Vec3& position);
    // A piece of the test class without a template; not registered.
    PieceTest::TestPiece* NewLoosePiece(System::EntityId id, const Math::Vec3& position);

    const TestSupport::ScratchFolder& UserFolder() const { return m_User; }

private:
    TestSupport::ScratchFolder m_User;
};

// Every property of the object as "Name=text" lines, in order.
std::string PropertyTexts(Vorn::Piece& piece);
// Ends every entity of the list (made, not registered) and empties it.
void DestroyAll(Entities::LoadSave::EntityList& entities);
void DestroyAll(System::TVector<Vorn::Piece*>& pieces);

} // namespace EditorTest
