// Level files: a scene of the level's pieces in level order, binary (".blv") or XML (any other name),
// each piece written as its template plus what differs from it (VornSerCallback). The page's own rules
// on what it reads (the level properties first, new ids on import, splines) are the level editor's; these
// functions only write and read the scene.
#pragma once

#include "Entities/LoadSave.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace System
{
class IDataStream;
}

namespace Vorn
{

class Piece;

namespace LevelFiles
{

// True when the path, lower-cased, ends with ".blv".
bool IsBinaryLevelFile(const System::TString& path);
// True when the path, lower-cased, ends with ".rpl": a stored replay, which holds no level to read.
bool IsReplayFile(const System::TString& path);

// Writes the pieces, each without its children, as one scene. False, with an ERROR line, when a write
// failed.
bool WriteLevel(System::IDataStream& stream, const System::TVector<Piece*>& pieces, bool binary);
// Writes the pieces as the level file `path` through the file accessor, whole or not at all, binary when
// the path ends with ".blv". False, with an ERROR line, when it was not written.
bool WriteLevelFile(const System::TString& path, const System::TVector<Piece*>& pieces);

// Appends every entity of the scene, in file order, to `entities`: made, not registered, the caller's.
// An entity already registered under a loaded id is released. A binary scene is read from a copy of the
// whole stream, starting where the stream stands (after a byte-order tag already read) and in the
// stream's byte order. True when the stream was read whole; false when it did not parse or was damaged,
// `entities` then holding what was read whole before the damage.
bool ReadLevel(System::IDataStream& stream, bool binary, Entities::LoadSave::EntityList& entities);

} // namespace LevelFiles
} // namespace Vorn
