// The file accessor: every file the system reads or writes is reached through it by a mounted path.
//
// A path starts with a mount name and "/": "~/" is the game data, "@/" the user folder; a path whose first
// part is no mount name ("~", "@" and "#" always are) lies in "~". Backslashes count as slashes. A mount
// holds one or more file systems, each a folder or a zip package (read through PhysicsFS), searched in the
// order they were mounted. Names are looked up exactly first; unless the accessor is case-sensitive, a part
// that is missing in that case is then looked up without regard to ASCII case (the data mixes "DATA/" and
// "data/"). A path can never leave its mount: ".." is refused. Writing goes to the first folder of the mount
// that was given write rights, creating the folders on the way.
//
// File systems come in kinds, named as the mount configuration names them ("win32" for folders, "physfs"
// for the package search path): a kind's factory tells where its files lie, and the streams registered for
// the kind open them. Mount adds a folder or a package directly, without a kind.
#pragma once

#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <functional>
#include <string>

namespace System
{

class IDataStream;
class IFileWriteCalls;
IFileWriteCalls& SystemFileWriteCalls();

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

    // What a file-system factory makes of a base folder.
    struct FileSystemDesc
    {
        // The folder or package PhysicsFS mounts for the file system.
        TString NativePath;
        // Instead of a native path: a place in PhysicsFS's tree that others fill (the package search path).
        TString VirtualRoot;
        bool IsFolder = false;
    };
    // Fills `desc` for the base folder and configuration text; false, with an ERROR line, when the kind
    // cannot serve that base.
    using FileSystemFactory = bool (*)(const TString& base, const TString& config, FileSystemDesc& desc);

    // What a stream factory opens.
    struct StreamRequest
    {
        TString VirtualPath;    // the file's place in PhysicsFS's tree
        std::string NativePath; // its native path; empty inside a package
        TString Name;           // the path the caller opened
        unsigned Mode = Read;   // Read or Write
    };
    // A new stream owned by the caller, or null with an ERROR line.
    using StreamFactory = IDataStream* (*)(const StreamRequest& request);

    // Makes a kind of file system known under its name; registering a name again replaces its factory.
    void RegisterFileSystem(FileSystemFactory factory, const TString& kind);
    // Adds a stream of the kind for the open modes in `modes` (a mask of Access bits; other bits are
    // ignored). For each mode the stream registered first opens the kind's files.
    void RegisterStream(StreamFactory factory, const TString& kind, unsigned modes);
    // Adds a file system of the kind, on `base`, to the mount, after those it has. Packages are read-only
    // whatever the rights say. False, with an ERROR line, for a bad mount name, an unknown kind or a base
    // the kind cannot serve.
    bool AddFileSystem(const TString& mount, const TString& kind, const TString& base, unsigned rights,
                       const TString& config);

    // A new stream on the file (mode Read or Write; Write replaces the file), owned by the caller; null
    // when the file is missing, the path is refused or the mount may not be written.
    IDataStream* Open(const TString& path, unsigned mode);
    // Writes a user file whole or not at all, durably: `write` fills a stream in memory; when it returns
    // true the bytes go to a temporary file in the file's folder, which is flushed, synced to the storage,
    // closed and renamed over the file, and then the folder is synced. The new file keeps the permissions
    // of the one it replaces (a new one gets those of open(..., 0666) under the umask). On any failure the
    // call returns false with one ERROR line: up to the rename the old file stays byte for byte and the
    // temporary is removed; when only the folder's sync fails the new file is in place, not yet known to
    // survive a power cut. Every file written for the user goes through here.
    bool WriteAtomically(const TString& path, const std::function<bool(IDataStream& stream)>& write);
    // Copies the file whole to `destination` through the atomic write path. With failIfExists an existing
    // destination is left as it is. False, with an ERROR line, when the source cannot be read or the copy
    // not written.
    bool Copy(const TString& source, const TString& destination, bool failIfExists);
    // Removes, from the writable folders of the mount and their sub-folders, the temporaries that a write
    // cut short by a killed process left (".<name>.XXXXXX"), with a DEBUG line for each; nothing else.
    // Called once at start-up, while the single-instance lock is held.
    void RemoveStrayTemporaries(const TString& mount);
    // True for a name of the atomic write path's temporaries.
    static bool IsWriteTemporaryName(const std::string& name);
    // The operating-system calls of WriteAtomically; null puts the process's real ones back. The accessor
    // does not own them.
    void SetWriteCalls(IFileWriteCalls* calls);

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
        TString Kind; // empty for Mount's
    };
    struct StreamKind
    {
        StreamFactory Factory;
        unsigned Modes;
    };

    friend class Singleton<FileAccessor>;
    FileAccessor() = default;
    ~FileAccessor() = default;

    bool SplitPath(const TString& path, TString& mount, TVector<TString>& parts) const;
    // Resolves `parts` inside the file system with the case fallback. `resolved` receives the names as
    // found for the parts that exist and the given names for the rest; returns how many exist.
    size_t Resolve(const FileSystem& fileSystem, const TVector<TString>& parts,
                   TVector<TString>& resolved) const;
    // The file system that holds the path, with the path's place in PhysicsFS's tree; null when none has it.
    const FileSystem* FindVirtual(const TString& path, TString& virtualPath, bool& isFolder,
                                  TVector<TString>* resolvedParts = nullptr) const;
    bool AddRecord(const TString& mount, const TString& nativePath, TString virtualRoot, unsigned rights,
                   bool isFolder, const TString& kind);
    // The first folder of the path's mount that may be written, with the path's native place there (its
    // folders made); null, with an ERROR line, when there is none.
    const FileSystem* FindWritable(const TString& path, std::string& nativePath) const;
    // The stream factory of the kind for the mode, or null with an ERROR line.
    StreamFactory FindStream(const TString& kind, unsigned mode, const TString& path) const;
    IDataStream* OpenForWriting(const TString& path);
    void ListFolder(const TString& virtualFolder, const TString& prefix, bool recursive,
                    TVector<TString>& relativePaths) const;

    TVector<FileSystem> m_FileSystems;
    TMap<TString, FileSystemFactory> m_FileSystemKinds;
    TMap<TString, TVector<StreamKind>> m_StreamKinds;
    bool m_CaseSensitive = false;
    IFileWriteCalls* m_WriteCalls = &SystemFileWriteCalls();
};

} // namespace System
