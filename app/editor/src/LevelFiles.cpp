/*
 * Writes the level's pieces to a stream or file and reads entities back, in a binary or an XML
 * form. Writing goes through one template that differs only in its serializer, and WriteLevelFile
 * picks the form from the path's extension. Reading has a path for each form: the binary one works
 * on a copy in memory, the XML one on the stream itself. Both report success only if the loader
 * also says that it read everything.
 */
#include "Vorn/LevelFiles.h"

#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/MemoryStream.h"
#include "Vorn/Piece.h"
#include "Vorn/VornSerCallback.h"

#include <cstdint>

namespace Vorn
{
namespace LevelFiles
{

namespace
{

// The calls form a bracket: the scene is begun, each piece is saved as a root in list order, and
// the scene is ended before the serializer is closed. The result is that of the closing call.
template <class Serializer>
bool WriteScene(System::IDataStream& stream, const System::TVector<Piece*>& pieces)
{
    Serializer serializer(stream);
    Entities::LoadSave saver;
    VornSerCallback callback;
    saver.BeginSaveScene(&serializer, false);
    for (Piece* piece : pieces)
        saver.SaveRootTo(piece, &serializer, false, &callback, false);
    saver.EndSaveScene(&serializer, false);
    return serializer.EndSave();
}

// Copies the stream from its beginning, not from the current place, so that positions in the copy
// equal those in the stream. A stream of 100 bytes standing at 16 gives a copy of 100 bytes, also
// placed at 16.
bool ReadBinaryScene(System::IDataStream& stream, Entities::LoadSave::EntityList& entities)
{
    const std::uint64_t start = stream.Tell();
    System::TVector<unsigned char> bytes(static_cast<std::size_t>(stream.GetSize()));
    const bool copied = stream.Seek(0, System::IDataStream::SeekStart) &&
                        stream.Read(bytes.data(), bytes.size()) == bytes.size();
    if (!copied)
    {
        Tprintf("ERROR> Unable to read level stream '%s' whole\n", stream.GetName());
        return false;
    }
    System::MemoryStream copy(bytes.data(), bytes.size(), stream.IsByteSwapped());
    copy.Seek(static_cast<std::int64_t>(start), System::IDataStream::SeekStart);
    CF::BinLoader loader(copy);
    Entities::LoadSave reader;
    const bool read = reader.LoadFullSceneFrom(&loader, &entities, true, false, true, nullptr);
    return read && loader.WasReadWhole();
}

bool EndsWithLowerCase(const System::TString& path, const System::TString& extension)
{
    // Only the path is lowered, so the extension must be given in lower case. The length test
    // comes first because a path shorter than the extension would make the unsigned subtraction
    // wrap.
    System::TString lower = path;
    lower.LowerCase();
    return lower.size() >= extension.size() &&
           lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0;
}

} // namespace

bool IsBinaryLevelFile(const System::TString& path)
{
    return EndsWithLowerCase(path, ".blv");
}

bool IsReplayFile(const System::TString& path)
{
    return EndsWithLowerCase(path, ".rpl");
}

bool WriteLevel(System::IDataStream& stream, const System::TVector<Piece*>& pieces, bool binary)
{
    return binary ? WriteScene<CF::BinSerializer>(stream, pieces)
                  : WriteScene<CF::XMLSerializer>(stream, pieces);
}

// Any extension but ".blv", in whatever case, is written as XML. A missing file accessor counts as
// a failed write.
bool WriteLevelFile(const System::TString& path, const System::TVector<Piece*>& pieces)
{
    const bool binary = IsBinaryLevelFile(path);
    System::FileAccessor* files = System::FileAccessor::Inst();
    const bool written = files && files->WriteAtomically(path, [&](System::IDataStream& stream)
                                                         { return WriteLevel(stream, pieces, binary); });
    if (!written)
        Tprintf("ERROR> Unable to write level file '%s'\n", path.c_str());
    return written;
}

bool ReadLevel(System::IDataStream& stream, bool binary, Entities::LoadSave::EntityList& entities)
{
    if (binary)
        return ReadBinaryScene(stream, entities);
    CF::XMLLoader loader(stream);
    Entities::LoadSave reader;
    Entities::LoadSave::EntityList read;
    const bool parsed = reader.LoadFullSceneFrom(&loader, &read, true, false, true);
    // What was read is appended even when parsing failed, so after false the caller's list may
    // have grown.
    entities.insert(entities.end(), read.begin(), read.end());
    return parsed && loader.WasReadWhole();
}

} // namespace LevelFiles
} // namespace Vorn
