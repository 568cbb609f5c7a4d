/*
 * Maps paths such as "mount/folder/file" onto file systems kept in the order they were added, and
 * opens, lists, copies and writes files through them. SplitPath separates the mount from the
 * path's parts, and Resolve fits those parts to the names really there. Reading takes the first
 * file system of the mount that holds the path, while writing takes the first folder of the mount
 * with the Write right. Lookups go through PhysicsFS, but writes go to a native path.
 * WriteAtomically replaces a file as a whole by way of a temporary and a rename.
 */
#include "System/FileAccessor.h"

#include "System/AutoMemStream.h"
#include "System/FileStream.h"
#include "System/FileWriteCalls.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/PhysFSStream.h"

#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace System
{

namespace
{

// Paths whose first part is no mount name lie here.
const char* const GameDataMount = "~";

// The mount names the program always means as mounts, even before (or without) mounting them: a path in
// an unmounted user folder must not fall back to a folder "@" of the game data.
bool IsReservedMount(const TString& name)
{
    return name == "~" || name == "@" || name == "#";
}

const char* LastPhysFSError()
{
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

bool SameIgnoringCase(const TString& a, const char* b)
{
    TString lowerA(a);
    TString lowerB(b);
    return lowerA.LowerCase() == lowerB.LowerCase();
}

TString Join(const TString& root, const TVector<TString>& parts)
{
    TString path(root);
    for (const TString& part : parts)
        path += "/" + part;
    return path;
}

bool StatVirtual(const TString& virtualPath, PHYSFS_Stat& stat)
{
    return PHYSFS_stat(virtualPath.c_str(), &stat) != 0;
}

const char* DescribeError(int error)
{
    // A short write leaves errno as it was.
    return error != 0 ? std::strerror(error) : "cut short";
}

// The umask of the process, read without changing it where the system tells it.
mode_t ProcessUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        // The file is scanned line by line until one matches; "Umask: 0022" is read as octal and
        // gives 022.
        while (!found && std::fgets(line, sizeof(line), status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    // umask can be read only by setting it. Until the second call puts it back, files made by
    // other threads get 022, which is why this is just the fallback.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// A replaced file keeps its permissions; a new one gets what open(..., 0666) would give it.
mode_t ModeForReplacing(const std::string& nativePath)
{
    struct stat info;
    // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. For a
    // file that doesn't exist yet, a umask of 022 leads to 0644.
    if (stat(nativePath.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0666 & ~ProcessUmask();
}

bool IsGoodMountName(const TString& mount)
{
    // SplitPath ends the first part at a slash and treats backslashes as slashes, so a mount name
    // holding either could never be matched.
    if (!mount.empty() && mount.find_first_of("/\\") == TString::npos)
        return true;
    Tprintf("ERROR> Bad mount name '%s'\n", mount.c_str());
    return false;
}

std::string NativeOf(const TString& folder, const TVector<TString>& parts)
{
    // Join puts "." in front, so the right side is "./a/b" and stays relative. Starting with an
    // empty root would give "/a/b", an absolute path for which operator/ throws the folder away.
    // lexically_normal then removes the dot.
    const std::filesystem::path native =
        std::filesystem::path(folder.c_str()) / Join(TString("."), parts).c_str();
    return native.lexically_normal().string();
}

} // namespace

FileAccessor& FileAccessor::CreateInst()
{
    // A failed start is only logged: the instance is created all the same, and the mounts made
    // later fail one by one.
    if (!IsAlive() && !PHYSFS_isInit() && !PHYSFS_init(nullptr))
        Tprintf("ERROR> Couldn't start PhysicsFS: %s\n", LastPhysFSError());
    return CreateInstance();
}

void FileAccessor::DestroyInst()
{
    DestroyInstance();
    if (PHYSFS_isInit())
        PHYSFS_deinit();
}

bool FileAccessor::Mount(const TString& mount, const TString& nativePath, unsigned rights)
{
    if (!IsGoodMountName(mount))
        return false;
    std::error_code error;
    // With the error code, is_directory answers false for a missing path instead of throwing. An
    // archive can therefore be mounted for reading, while a missing path gets as far as
    // PHYSFS_mount and fails there.
    const bool isFolder = std::filesystem::is_directory(nativePath.c_str(), error);
    if ((rights & Write) && !isFolder)
    {
        Tprintf("ERROR> Can't mount '%s' as '%s' for writing: it is not a folder\n", nativePath.c_str(),
                mount.c_str());
        return false;
    }
    // The empty virtual root makes AddRecord mount the path itself, and the empty kind makes Open
    // and OpenForWriting use the built-in streams.
    return AddRecord(mount, nativePath, TString(), rights, isFolder, TString());
}

bool FileAccessor::AddRecord(const TString& mount, const TString& nativePath, TString virtualRoot,
                             unsigned rights, bool isFolder, const TString& kind)
{
    // A file system with a place of its own in PhysicsFS's tree (filled by others) mounts nothing.
    if (virtualRoot.empty())
    {
        if (const char* mountedAt = PHYSFS_getMountPoint(nativePath.c_str()))
        {
            // PhysicsFS mounts a path once: a second mount of it (under another name) shares the first place.
            virtualRoot = mountedAt;
            // Virtual paths are built by adding "/" and a part, so the root must not end in a
            // slash of its own.
            while (!virtualRoot.empty() && virtualRoot.back() == '/')
                virtualRoot.pop_back();
        }
        else
        {
            // The name comes from the number of records: with two there already, the new root is
            // "mount2". Code that removed a record would let a name come up twice.
            virtualRoot = TString::Format("mount%u", static_cast<unsigned>(m_FileSystems.size()));
            if (!PHYSFS_mount(nativePath.c_str(), virtualRoot.c_str(), 1))
            {
                Tprintf("ERROR> Can't mount '%s' as '%s': %s\n", nativePath.c_str(), mount.c_str(),
                        LastPhysFSError());
                return false;
            }
        }
    }
    // The position in this list is the precedence. Where two file systems of one mount hold the
    // same path, the one added first is used.
    m_FileSystems.push_back(FileSystem{mount, nativePath, virtualRoot, rights, isFolder, kind});
    return true;
}

void FileAccessor::RegisterFileSystem(FileSystemFactory factory, const TString& kind)
{
    // A second factory for the same kind takes the place of the first, unlike RegisterStream,
    // which collects them.
    m_FileSystemKinds[kind] = factory;
}

void FileAccessor::RegisterStream(StreamFactory factory, const TString& kind, unsigned modes)
{
    // Streams of one kind are tried in the order they were registered, so an earlier one wins for
    // a mode both can serve. Bits other than Read and Write are dropped.
    m_StreamKinds[kind].push_back(StreamKind{factory, modes & (Read | Write)});
}

bool FileAccessor::AddFileSystem(const TString& mount, const TString& kind, const TString& base,
                                 unsigned rights, const TString& config)
{
    if (!IsGoodMountName(mount))
        return false;
    auto found = m_FileSystemKinds.find(kind);
    if (found == m_FileSystemKinds.end() || !found->second)
    {
        Tprintf("ERROR> Can't mount '%s' as '%s': no file system of kind '%s'\n", base.c_str(), mount.c_str(),
                kind.c_str());
        return false;
    }
    // The factory says where its files lie. If it leaves VirtualRoot empty, AddRecord mounts its
    // NativePath as it would for Mount.
    FileSystemDesc desc;
    if (!found->second(base, config, desc))
        return false;
    // Only a folder can be written to, so for anything else the Write right is taken away without
    // a message, where Mount would refuse.
    return AddRecord(mount, desc.NativePath, desc.VirtualRoot, desc.IsFolder ? rights : rights & ~Write,
                     desc.IsFolder, kind);
}

FileAccessor::StreamFactory FileAccessor::FindStream(const TString& kind, unsigned mode,
                                                     const TString& path) const
{
    auto found = m_StreamKinds.find(kind);
    if (found != m_StreamKinds.end())
    {
        for (const StreamKind& stream : found->second)
        {
            // A stream registered for both modes serves either, since one common bit is enough. An
            // entry with a null factory is passed over.
            if (stream.Factory && (stream.Modes & mode))
                return stream.Factory;
        }
    }
    Tprintf("ERROR> Can't open '%s': no stream of kind '%s' for mode %u\n", path.c_str(), kind.c_str(), mode);
    return nullptr;
}

// Splits a path into its mount and its parts, dropping empty parts and ".". For example,
// "@\saves//./a.txt" gives mount "@" with parts "saves" and "a.txt". When no mount is called
// "levels", "levels/1.dat" gives mount "~" and keeps both parts.
bool FileAccessor::SplitPath(const TString& path, TString& mount, TVector<TString>& parts) const
{
    TString normalised(path);
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    const size_t slash = normalised.find('/');
    const TString first = normalised.substr(0, slash);
    // The answer depends on the mounts present now: once a mount "levels" is added, paths
    // beginning with "levels/" go there and no longer to the game data.
    const bool hasMount = IsReservedMount(first) || std::any_of(m_FileSystems.begin(), m_FileSystems.end(),
                                                                [&](const FileSystem& fileSystem)
                                                                { return fileSystem.Mount == first; });
    mount = hasMount ? first : TString(GameDataMount);
    // A path that is just a mount name starts at its end and so yields no parts, which stands for
    // the root of the mount.
    size_t start = hasMount ? (slash == TString::npos ? normalised.size() : slash + 1) : 0;
    parts.clear();
    while (start < normalised.size())
    {
        size_t end = normalised.find('/', start);
        if (end == TString::npos)
            end = normalised.size();
        const TString part = normalised.substr(start, end - start);
        // Refused wherever it occurs, even in "a/../b", which would stay inside the mount.
        if (part == "..")
        {
            Tprintf("ERROR> Refused path '%s': it leaves its mount\n", path.c_str());
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// Replaces the parts by the names really there, going down folder by folder, and returns how many
// leading parts were found. Callers that need an existing path compare this with parts.size(). The
// remaining parts keep the given spelling: with a folder "Saves" present, "saves/new.txt" resolves
// to "Saves/new.txt" and returns 1 if the file is new.
size_t FileAccessor::Resolve(const FileSystem& fileSystem, const TVector<TString>& parts,
                             TVector<TString>& resolved) const
{
    resolved = parts;
    TString current = fileSystem.VirtualRoot;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        PHYSFS_Stat stat;
        // The exact spelling is tried first. It saves listing the folder and wins over a neighbour
        // that differs only in case.
        if (StatVirtual(current + "/" + parts[i], stat))
        {
            current += "/" + parts[i];
            continue;
        }
        if (m_CaseSensitive)
            return i;
        char** entries = PHYSFS_enumerateFiles(current.c_str());
        const char* match = nullptr;
        // Of several names that differ from the part only in case, the first one PhysicsFS lists
        // is taken.
        for (char** entry = entries; entry && *entry && !match; ++entry)
        {
            if (SameIgnoringCase(parts[i], *entry))
                match = *entry;
        }
        if (match)
        {
            // match points into the list, so the name has to be copied before PHYSFS_freeList.
            resolved[i] = match;
            current += "/" + resolved[i];
        }
        PHYSFS_freeList(entries);
        if (!match)
            return i;
    }
    return parts.size();
}

// The result points into m_FileSystems, so it must not be kept across the adding of a file system.
// isFolder and resolvedParts are set only on success, but virtualPath may hold a failed candidate
// after a null result.
const FileAccessor::FileSystem* FileAccessor::FindVirtual(const TString& path, TString& virtualPath,
                                                          bool& isFolder,
                                                          TVector<TString>* resolvedParts) const
{
    TString mount;
    TVector<TString> parts;
    if (!SplitPath(path, mount, parts))
        return nullptr;
    for (const FileSystem& fileSystem : m_FileSystems)
    {
        TVector<TString> resolved;
        if (fileSystem.Mount != mount || Resolve(fileSystem, parts, resolved) != parts.size())
            continue;
        PHYSFS_Stat stat;
        virtualPath = Join(fileSystem.VirtualRoot, resolved);
        // With no parts Resolve agrees without looking anything up, so the root itself is first
        // checked here.
        if (!StatVirtual(virtualPath, stat))
            continue;
        isFolder = stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
        if (resolvedParts)
            *resolvedParts = resolved;
        return &fileSystem;
    }
    return nullptr;
}

// Opens a path in exactly one mode; Read and Write together are refused. The caller owns the
// stream. A missing file or a folder gives null without a message, so callers may simply try a
// path.
IDataStream* FileAccessor::Open(const TString& path, unsigned mode)
{
    if (mode == Write)
        return OpenForWriting(path);
    if (mode != Read)
    {
        Tprintf("ERROR> Can't open '%s': unknown mode %u\n", path.c_str(), mode);
        return nullptr;
    }
    TString virtualPath;
    bool isFolder = false;
    TVector<TString> resolved;
    const FileSystem* fileSystem = FindVirtual(path, virtualPath, isFolder, &resolved);
    if (!fileSystem || isFolder)
        return nullptr;
    // Mount's file systems read through PhysicsFS.
    StreamFactory factory =
        fileSystem->Kind.empty() ? &PhysFSStream::Create : FindStream(fileSystem->Kind, Read, path);
    if (!factory)
        return nullptr;
    StreamRequest request;
    request.VirtualPath = virtualPath;
    // A file inside an archive has no native path of its own, so the field is left unset there and
    // a stream has to go by VirtualPath.
    if (fileSystem->IsFolder)
        request.NativePath = NativeOf(fileSystem->NativePath, resolved);
    request.Name = path;
    request.Mode = Read;
    return factory(request);
}

bool FileAccessor::WritableNativePath(const TString& path, std::string& nativePath) const
{
    return FindWritable(path, nativePath) != nullptr;
}

// Finds the folder a write goes to and builds the native path in it. The file itself need not
// exist, but its parent folders are created here, even if the write is given up afterwards.
const FileAccessor::FileSystem* FileAccessor::FindWritable(const TString& path, std::string& nativePath) const
{
    TString mount;
    TVector<TString> parts;
    if (!SplitPath(path, mount, parts))
        return nullptr;
    auto writable = std::find_if(m_FileSystems.begin(), m_FileSystems.end(),
                                 [&](const FileSystem& fileSystem) {
                                     return fileSystem.Mount == mount && (fileSystem.Rights & Write) &&
                                            fileSystem.IsFolder;
                                 });
    // No parts means the root of the mount, which can't be written as a file.
    if (writable == m_FileSystems.end() || parts.empty())
    {
        Tprintf("ERROR> Can't write '%s': its mount has no writable folder\n", path.c_str());
        return nullptr;
    }
    TVector<TString> resolved;
    // The count is ignored on purpose: parts not found are the ones about to be created. Those
    // found take their existing spelling, so "saves/a" doesn't make a second folder beside
    // "Saves".
    Resolve(*writable, parts, resolved);
    nativePath = NativeOf(writable->NativePath, resolved);
    std::error_code error;
    // A failure isn't reported here; it shows when the file can't be created in the missing
    // folder.
    std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path(), error);
    return &*writable;
}

// Writes straight to the target. With the built-in FileStream an existing file is emptied as soon
// as it is opened, so use WriteAtomically where the old contents must survive a failure.
IDataStream* FileAccessor::OpenForWriting(const TString& path)
{
    std::string nativePath;
    const FileSystem* writable = FindWritable(path, nativePath);
    if (!writable)
        return nullptr;
    StreamFactory factory =
        writable->Kind.empty() ? &FileStream::Create : FindStream(writable->Kind, Write, path);
    if (!factory)
        return nullptr;
    StreamRequest request;
    request.NativePath = nativePath;
    request.Name = path;
    request.Mode = Write;
    return factory(request);
}

// Lets the callback fill a stream in memory, then writes, syncs and closes a temporary file and
// renames it over the target. The callback must return false if one of its own writes fails, since
// nothing else checks them.
bool FileAccessor::WriteAtomically(const TString& path, const std::function<bool(IDataStream& stream)>& write)
{
    std::string nativePath;
    if (!WritableNativePath(path, nativePath))
        return false;
    // The writer fills memory first, so it may seek and read back, and every byte then goes through the
    // write calls, where each failure is seen.
    AutoMemStream contents(0);
    if (!write(contents))
    {
        Tprintf("ERROR> Couldn't write '%s': the old file is kept\n", path.c_str());
        return false;
    }
    // The temporary lies beside the file, so the rename never crosses file systems.
    const std::filesystem::path target(nativePath);
    const std::string folder = target.parent_path().string();
    // For "save.dat" the pattern is ".save.dat.XXXXXX". IsWriteTemporaryName recognises this form,
    // so the two must change together.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    IFileWriteCalls& calls = *m_WriteCalls;
    // Rename and Remove use the same string afterwards, so the call has to leave the name it chose
    // in it.
    std::FILE* file = calls.CreateTemporary(temporary);
    if (!file)
    {
        Tprintf("ERROR> Can't write '%s': no temporary file beside it (%s)\n", path.c_str(),
                DescribeError(errno));
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(contents.GetSize());
    const char* failedStep = nullptr;
    // Each step runs only if the ones before it succeeded, so failedStep names the first failure.
    // Flushing must come before syncing, or bytes still in the stdio buffer would miss the sync.
    // Empty contents skip the write, because GetMemory is null then.
    if (!calls.SetMode(file, ModeForReplacing(nativePath)))
        failedStep = "setting its mode";
    else if (size != 0 && calls.Write(file, contents.GetMemory(), size) != size)
        failedStep = "writing";
    else if (!calls.Flush(file))
        failedStep = "flushing";
    else if (!calls.Sync(file))
        failedStep = "syncing";
    // Taken now, because Close and Remove may change errno before the message is printed. It means
    // something only if failedStep is set.
    int error = errno;
    // Close runs after a failed step too, so the file is not left open, but its own failure counts
    // only if it is the first.
    if (!calls.Close(file) && !failedStep)
    {
        failedStep = "closing";
        error = errno;
    }
    // The target is touched only here, once all the data is written, synced and closed.
    if (!failedStep && !calls.Rename(temporary, nativePath))
    {
        failedStep = "renaming";
        error = errno;
    }
    if (failedStep)
    {
        calls.Remove(temporary);
        Tprintf("ERROR> Couldn't write '%s': the old file is kept (%s failed: %s)\n", path.c_str(),
                failedStep, DescribeError(error));
        return false;
    }
    // Without it a power cut can undo the rename or keep it without the data.
    if (!calls.SyncFolder(folder))
    {
        // The new file is in place by now, so this false doesn't mean that the old contents
        // remain.
        Tprintf("ERROR> Wrote '%s', but it is not yet known durable: syncing its folder failed (%s)\n",
                path.c_str(), DescribeError(errno));
        return false;
    }
    return true;
}

void FileAccessor::SetWriteCalls(IFileWriteCalls* calls)
{
    // Only the pointer is kept, so the object must live for as long as it is set. Null brings the
    // system's calls back.
    m_WriteCalls = calls ? calls : &SystemFileWriteCalls();
}

bool FileAccessor::IsWriteTemporaryName(const std::string& name)
{
    // "." + the file's name + "." + the six letters or digits mkstemp chose.
    constexpr size_t Suffix = 7;
    // The shortest match has nine characters, such as ".a.Ab3xY9": a dot, one character of the
    // name and the suffix of seven. Without the leading dot, "save.dat.Ab3xY9" is an ordinary
    // file.
    if (name.size() < 2 + Suffix || name[0] != '.' || name[name.size() - Suffix] != '.')
        return false;
    return std::all_of(name.end() - (Suffix - 1), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Clears temporaries left in the writable folders of a mount, subfolders included. It goes by the
// name alone and can't tell a leftover from a write still running, so call it only while nothing
// is being written there.
void FileAccessor::RemoveStrayTemporaries(const TString& mount)
{
    namespace fs = std::filesystem;
    for (const FileSystem& fileSystem : m_FileSystems)
    {
        if (fileSystem.Mount != mount || !fileSystem.IsFolder || !(fileSystem.Rights & Write))
            continue;
        std::error_code error;
        fs::recursive_directory_iterator entry(fileSystem.NativePath.c_str(),
                                               fs::directory_options::skip_permission_denied, error);
        // increment reports a problem through error where ++ would throw; the walk of this folder
        // then ends early and the next file system follows.
        for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
        {
            std::error_code statError;
            // is_regular_file follows links, so a link to a file needs the separate test to be
            // left alone.
            if (!entry->is_regular_file(statError) || entry->is_symlink(statError) ||
                !IsWriteTemporaryName(entry->path().filename().string()))
                continue;
            std::error_code removeError;
            if (fs::remove(entry->path(), removeError))
                Tprintf("DEBUG> Removed '%s', the temporary of a write that was cut short\n",
                        entry->path().c_str());
        }
    }
}

bool FileAccessor::Copy(const TString& source, const TString& destination, bool failIfExists)
{
    // Exists looks at every file system of the mount, so a file in a read-only one also stops the
    // copy.
    if (failIfExists && Exists(destination))
    {
        Tprintf("ERROR> Can't copy '%s' to '%s': it exists already\n", source.c_str(), destination.c_str());
        return false;
    }
    std::unique_ptr<IDataStream> input(Open(source, Read));
    // A source that couldn't be opened gives an empty string here and is caught by the next test.
    // The whole file is in memory before the destination is touched, so copying a file onto itself
    // works.
    std::string bytes(input ? input->GetSize() : 0, '\0');
    if (!input || input->Read(bytes.data(), bytes.size()) != bytes.size())
    {
        Tprintf("ERROR> Can't copy '%s' to '%s': it can't be read\n", source.c_str(), destination.c_str());
        return false;
    }
    return WriteAtomically(destination, [&bytes](IDataStream& output)
                           { return output.Write(bytes.data(), bytes.size()) == bytes.size(); });
}

bool FileAccessor::Exists(const TString& path) const
{
    TString virtualPath;
    bool isFolder = false;
    return FindVirtual(path, virtualPath, isFolder) != nullptr;
}

// Adds the files below a folder to out without clearing it. False means that no file system of the
// mount has the folder; an existing but empty one gives true. For "~/maps/" the results look like
// "~/maps/a.map", and can be passed to Open as they are.
bool FileAccessor::List(const TString& folder, bool recursive, TVector<TString>& out) const
{
    TString mount;
    TVector<TString> parts;
    if (!SplitPath(folder, mount, parts))
        return false;
    // Paths begin with the folder as given, without its trailing separators.
    TString prefix(folder);
    // A folder given as "" or "/" leaves no prefix, so its files are listed by their relative
    // paths alone.
    while (!prefix.empty() && (prefix.back() == '/' || prefix.back() == '\\'))
        prefix.pop_back();
    if (!prefix.empty())
        prefix += "/";

    bool found = false;
    TVector<TString> relativePaths;
    for (const FileSystem& fileSystem : m_FileSystems)
    {
        TVector<TString> resolved;
        if (fileSystem.Mount != mount || Resolve(fileSystem, parts, resolved) != parts.size())
            continue;
        PHYSFS_Stat stat;
        const TString virtualFolder = Join(fileSystem.VirtualRoot, resolved);
        if (!StatVirtual(virtualFolder, stat) || stat.filetype != PHYSFS_FILETYPE_DIRECTORY)
            continue;
        found = true;
        ListFolder(virtualFolder, TString(), recursive, relativePaths);
    }
    // A file that several file systems of the mount hold is listed once, as the first one has it.
    std::set<TString> seen;
    for (const TString& relative : relativePaths)
    {
        // insert tells whether the name is new. The list was filled in mount order, so the first
        // file system's entry stays.
        if (seen.insert(relative).second)
            out.push_back(prefix + relative);
    }
    return found;
}

// Collects paths relative to the folder List started from. Each level down adds its name to
// prefix, so "b.map" in subfolder "a" becomes "a/b.map". Folders never appear themselves: without
// recursive they are skipped, and an empty one leaves no trace.
void FileAccessor::ListFolder(const TString& virtualFolder, const TString& prefix, bool recursive,
                              TVector<TString>& relativePaths) const
{
    char** entries = PHYSFS_enumerateFiles(virtualFolder.c_str());
    for (char** entry = entries; entry && *entry; ++entry)
    {
        PHYSFS_Stat stat;
        const TString virtualPath = virtualFolder + "/" + *entry;
        if (!StatVirtual(virtualPath, stat))
            continue;
        const TString relative = prefix + *entry;
        if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
        {
            if (recursive)
                ListFolder(virtualPath, relative + "/", recursive, relativePaths);
        }
        else
        {
            relativePaths.push_back(relative);
        }
    }
    PHYSFS_freeList(entries);
}

} // namespace System
