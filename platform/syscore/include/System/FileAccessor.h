// The file accessor: every file the system reads or writes is reached through it by a mounted path.
//
// A path starts with a mount name and "/": "~/" is the game data, "@/" the user folder; a path whose first
// part is no mount name ("~", "@" and "#" always are) lies in "~". Backslashes count as slashes. A mount
// holds one or more file systems, each a folder or a zip package (read through PhysicsFS), searched in the
// order they were mounted. Names are looked up exactly first; unless the accessor is case-sensitive, a part
// that is missing in that case is then looked up without regard to ASCII case (the data mixes "DATA/" and
// "data/"). A path can never leave its mount: ".." is refused. Writing goes to the first folder of the mount
// that was given write rights, creating the folders on the way.
#pragma once

#include "System/Singleton.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <functional>
#include <string>

namespace System
{

class IDataStream;

class FileAccessor : public Singleton<FileAccessor>
{
public:
    // Rights of a mount and modes of Open.
    enum Access
    {
        Read = 1,
        Write = 2,
    };

    // Starts PhysicsFS and makes the accessor on the first call; later calls return the same one.
    static FileAccessor& CreateInst();
    // The accessor, or null before CreateInst and after DestroyInst.
    static FileAccessor* Inst() { return Instance(); }
    // Forgets every mount and stops PhysicsFS. Streams still open must not be used afterwards.
    static void DestroyInst();

    // Adds the folder or zip package at `nativePath` to the mount `mount` (a name without "/").
    // Zip packages are read-only. False, with a log line, when it cannot be mounted.
    bool Mount(const TString& mount, const TString& nativePath, unsigned rights);

    // A new stream on the file (mode Read or Write; Write replaces the file), owned by the caller; null
    // when the file is missing, the path is refused or the mount may not be written.
    IDataStream* Open(const TString& path, unsigned mode);
    // Writes a user file whole or not at all: `write` fills a stream on a temporary file in the file's
    // folder, which is flushed, closed and renamed over the file only when `write` returned true and every
    // write succeeded. Otherwise the old file stays byte for byte, the temporary is removed, and the call
    // returns false with an ERROR line. Every file written for the user goes through here.
    bool WriteAtomically(const TString& path, const std::function<bool(IDataStream& stream)>& write);
    // True when a file or folder of that path exists.
    bool Exists(const TString& path) const;
    // Appends to `out` the files of the folder (and of its sub-folders when `recursive`), each as the folder
    // text as given, "/" and its path below the folder. False when no file system of the mount has the
    // folder.
    bool List(const TString& folder, bool recursive, TVector<TString>& out) const;

    // The native path `path` is written to, with its folders made; false, with a log line, when its mount
    // may not be written. For questions to the operating system about that place, such as its free space.
    bool WritableNativePath(const TString& path, std::string& nativePath) const;

    // Off by default. When on, names must match in case; templates read it to decide how to file names.
    void SetCaseSensitive(bool caseSensitive) { m_CaseSensitive = caseSensitive; }
    bool IsCaseSensitive() const { return m_CaseSensitive; }

private:
    struct FileSystem
    {
        TString Mount;
        TString NativePath;
        TString VirtualRoot; // where PhysicsFS shows it
        unsigned Rights;
        bool IsFolder;
    };

    friend class Singleton<FileAccessor>;
    FileAccessor() = default;
    ~FileAccessor() = default;

    bool SplitPath(const TString& path, TString& mount, TVector<TString>& parts) const;
    // Resolves `parts` inside the file system with the case fallback. `resolved` receives the names as
    // found for the parts that exist and the given names for the rest; returns how many exist.
    size_t Resolve(const FileSystem& fileSystem, const TVector<TString>& parts,
                   TVector<TString>& resolved) const;
    bool FindVirtual(const TString& path, TString& virtualPath, bool& isFolder) const;
    IDataStream* OpenForWriting(const TString& path);
    void ListFolder(const TString& virtualFolder, const TString& prefix, bool recursive,
                    TVector<TString>& relativePaths) const;

    TVector<FileSystem> m_FileSystems;
    bool m_CaseSensitive = false;
};

} // namespace System
