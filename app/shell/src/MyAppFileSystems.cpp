// The file systems: the kinds of the file accessor, the built-in mounts "~", "#" and "@", and the mounts
// of the configuration "FilesConfig.ini".
#include "INI/ConfigFile.h"
#include "OSWin/Files.h"
#include "System/FileAccessor.h"
#include "System/FileStream.h"
#include "System/FileSystems.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/LogFileSink.h"
#include "System/MMapStream.h"
#include "System/MemoryStream.h"
#include "System/PhysFSStream.h"
#include "System/StandardLib.h"
#include "System/StringUtils.h"
#include "System/UpdateCallbacks.h"
#include "Vorn/MyApp.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Sets up the file accessor in three stages that must keep their order. InitFileSystems registers
// the drivers by name, MountFileSystems makes the built-in mounts with them and then applies the
// first mount configuration it can read, and ShutdownFileSystems ends the log file and the
// accessor. The configuration is looked for in the data folder, then in the working folder, then
// through the "~" mount, so the built-in mounts have to exist before the last attempt. ExpandPath
// lets its entries refer to the same three folders as "~", "#" and "@".
const char* const PackageName = "game.pak";
const char* const MountConfigName = "FilesConfig.ini";
// Read, write and the accessor's bit 8, which it does not use.
constexpr unsigned BuiltInRights = 11;
constexpr unsigned ReadRights = 1;
constexpr unsigned ReadWriteRights = 3;

// The program's log file, from the mounting of "@" to the end of the file systems.
struct LogFile
{
    // Also the mark that the log file is running: both StartLogFile and StopLogFile test it.
    std::unique_ptr<System::LogFileSink> Sink;
    // The sink that was active before, put back by StopLogFile; it is not owned here.
    System::ILogSink* Previous = nullptr;
};

LogFile& TheLogFile()
{
    static LogFile logFile;
    return logFile;
}

void StartLogFile()
{
    LogFile& logFile = TheLogFile();
    // A second start would store the program's own sink as the previous one and destroy it while
    // it is still installed.
    if (logFile.Sink)
        return;
    logFile.Sink = std::make_unique<System::LogFileSink>();
    logFile.Previous = System::SetLogSink(logFile.Sink.get());
}

void StopLogFile()
{
    LogFile& logFile = TheLogFile();
    if (!logFile.Sink)
        return;
    // The old sink goes back first, so that the log never points to a destroyed one.
    System::SetLogSink(logFile.Previous);
    logFile.Sink.reset();
    logFile.Previous = nullptr;
}

bool EndsWithSeparator(const System::TString& folder)
{
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// A key of a mount section: its all-lowercase spelling, else its all-uppercase one, else empty.
System::TString ReadMountKey(const INI::ConfigFile& file, const char* lower, const char* upper)
{
    return file.ReadString(lower, file.ReadString(upper, ""));
}

// The whole native file, or false when it cannot be opened or read.
bool ReadNativeFile(const System::TString& path, std::vector<char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    // A size of -1 stands for a failed seek as well as a failed ftell, and both skip the reading.
    // An empty file has size 0 and counts as read.
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

// The whole file of the game data, or false when no mount holds it.
bool ReadGameDataFile(const System::TString& path, std::vector<char>& bytes)
{
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    if (!files.Exists(path))
        return false;
    std::unique_ptr<System::IDataStream> stream(files.Open(path, System::FileAccessor::Read));
    if (!stream)
        return false;
    bytes.resize(static_cast<std::size_t>(stream->GetSize()));
    // A short read counts as a failure, though bytes has already been resized by then.
    return stream->Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

void MyApp::InitFileSystems(bool useMemoryMappedFiles)
{
    // Starts the package library as well.
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    // The names "physfs" and "win32" are what the mounts below and the "driver" keys of the
    // configuration refer to, so they must be registered before any mount.
    files.RegisterFileSystem(&System::PhysFSFileSystem::Create, "physfs");
    files.RegisterStream(&System::PhysFSStream::Create, "physfs", System::FileAccessor::Read);
    files.RegisterFileSystem(&System::Win32FileSystem::Create, "win32");
    if (useMemoryMappedFiles)
        files.RegisterStream(&System::MMapStream::Create, "win32", System::FileAccessor::Read);
    files.RegisterStream(&System::FileStream::Create, "win32", 15);
}

void MyApp::MountFileSystems(const char* dataFolder)
{
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    System::TString executableFolder;
    if (dataFolder)
    {
        // The package is looked for in the working folder, not in dataFolder. A directory of the
        // same name does not count.
        const DWORD package = GetFileAttributesA(PackageName);
        if (package != INVALID_FILE_ATTRIBUTES && !(package & FILE_ATTRIBUTE_DIRECTORY))
        {
            Tprintf("Using package file \"%s\"\n", PackageName);
            System::PhysFSFileSystem::SetNativeRoot(dataFolder);
            files.AddFileSystem("~", "physfs", dataFolder, BuiltInRights, "");
            System::PhysFSFileSystem::AddToSearchPath(PackageName, true);
        }
        // Each failing mount has logged its cause; start-up goes on with the others.
        files.AddFileSystem("~", "win32", dataFolder, BuiltInRights, "");

        std::string modulePath(1024, '\0');
        const DWORD length =
            GetModuleFileNameA(nullptr, modulePath.data(), static_cast<DWORD>(modulePath.size()));
        // The call returns 0 on failure, which leaves an empty path and so an empty folder, and
        // the buffer size when the path was cut.
        modulePath.resize(std::min<size_t>(length, modulePath.size()));
        executableFolder = ExecutableFolderOf(System::TString(modulePath));
        files.AddFileSystem("#", "win32", executableFolder, BuiltInRights, "");

        const System::TString userFolder = UserDataFolder();
        // Creates the last folder level only. From the second run on it normally fails with
        // ERROR_ALREADY_EXISTS, which is no obstacle to the mount below.
        const BOOL created = CreateDirectoryA(userFolder.c_str(), nullptr);
        if (!created)
        {
            // Read before anything is logged, since a later system call could overwrite it.
            const DWORD error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS)
                Tprintf("Already Exist\n");
            else
                Tprintf("Error : %d\n", static_cast<int>(error));
        }
        Tprintf("Using dir : %d %s\n", static_cast<int>(created), userFolder.c_str());
        if (files.AddFileSystem("@", "win32", userFolder, BuiltInRights, ""))
        {
            StartLogFile();
            // The program holds the single-instance lock by now: no other copy is writing there.
            files.RemoveStrayTemporaries("@");
        }
    }

    System::TString first;
    bool read = false;
    if (dataFolder)
    {
        JoinPath(first, dataFolder, MountConfigName);
        read = LoadMountConfig(first, dataFolder, executableFolder.c_str());
    }
    // Configurations are not merged: the first one that can be read ends the search, even if some
    // of its mounts failed.
    if (read)
        return;
    System::TString second;
    JoinPath(second, "./", MountConfigName);
    if (LoadMountConfig(second, dataFolder ? dataFolder : "", executableFolder.c_str()))
        return;
    // A game shipped as its package alone keeps the configuration inside it.
    const System::TString third = System::TString("~/") + MountConfigName;
    if (LoadMountConfig(third, dataFolder ? dataFolder : "", executableFolder.c_str()))
        return;
    Tprintf("ERROR> Failed to initialize file systems, you won't be able to open mounted files.\n");
    Tprintf("ERROR> Tryed with '%s', '%s' and '%s' config files.\n", first.c_str(), second.c_str(),
            third.c_str());
}

bool MyApp::LoadMountConfig(const System::TString& configPath, const System::TString& dataFolder,
                            const char* executableFolder)
{
    // A native file, or one of the game data through the mounts made so far ("~/...").
    std::vector<char> bytes;
    // Only a path starting with "~/" goes through the accessor; the other two candidates are
    // opened natively.
    if (!(configPath.compare(0, 2, "~/") == 0 ? ReadGameDataFile(configPath, bytes)
                                              : ReadNativeFile(configPath, bytes)))
        return false;
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    INI::ConfigFile file(stream, false, INI::ConfigFile::MatchCase);
    // Paired with the call after the loop. A return added in between would leave the update
    // disabled.
    SYS_DisableUpdate(true);
    std::vector<std::string> sections = file.GetSectionNames();
    // Mounts are made in the byte order of the section names, not in their order in the file: "ADD
    // x" comes before "add a", and "add d10" before "add d2".
    std::sort(sections.begin(), sections.end());
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    for (const std::string& section : sections)
    {
        // Only these two spellings count; a section "Add x" is passed over.
        if (section.compare(0, 4, "add ") != 0 && section.compare(0, 4, "ADD ") != 0)
            continue;
        System::TString word;
        System::TString mount;
        TSplitString(section, word, mount);
        // Must precede the key reads, which take their values from the current section.
        file.SetCurrentSection(section);
        System::TString driver = ReadMountKey(file, "driver", "DRIVER");
        // The drivers are registered in lower case, so "WIN32" in the configuration finds "win32".
        driver.LowerCase();
        System::TString base = ReadMountKey(file, "base", "BASE");
        ExpandPath(base, dataFolder, executableFolder);
        const System::TString rights = ReadMountKey(file, "rights", "RIGHTS");
        System::TString config = ReadMountKey(file, "config", "CONFIG");
        ExpandPath(config, dataFolder, executableFolder);
        Tprintf("DEBUG> FILESYS MOUNTING: MountName = '%s', FileSysName = '%s', Root = '%s', Config = '%s'\n",
                mount.c_str(), driver.c_str(), base.c_str(), config.c_str());
        // Anything but "rw" or "RW", a missing key included, mounts read-only.
        const unsigned mask = rights == "rw" || rights == "RW" ? ReadWriteRights : ReadRights;
        if (!files.AddFileSystem(mount, driver, base, mask, config))
            Tprintf("ERROR> Unable to mount MapName='%s' to Root='%s' (FileSystemName is '%s' and Config is "
                    "'%s')\n",
                    mount.c_str(), base.c_str(), driver.c_str(), config.c_str());
    }
    SYS_DisableUpdate(false);
    return true;
}

void MyApp::ExpandPath(System::TString& path, const System::TString& dataFolder, const char* executableFolder)
{
    // An absent key stays empty instead of turning into a folder.
    if (path.empty())
        return;
    System::TString prefix;
    bool prefixed = true;
    switch (path.front())
    {
    case '~':
        prefix = dataFolder;
        break;
    case '#':
        prefix = executableFolder ? executableFolder : "";
        break;
    case '@':
        prefix = UserDataFolder();
        break;
    default:
        prefixed = false;
        break;
    }
    System::TString expanded = path;
    // Only the first character is replaced. With the data folder "C:\game", "~save" becomes
    // "C:\game/save", and the replacement below turns that into "C:/game/save".
    if (prefixed)
        expanded = prefix + (EndsWithSeparator(prefix) ? "" : "/") + path.substr(1);
    std::replace(expanded.begin(), expanded.end(), '\\', '/');
    System::TString simplified;
    TSimplifyPath(expanded, simplified);
    while (EndsWithSeparator(simplified))
        simplified.pop_back();
    path = simplified;
}

void MyApp::JoinPath(System::TString& out, const char* folder, const char* name)
{
    const System::TString base(folder ? folder : "");
    // An empty or null folder gives the bare name, and an existing separator is not doubled:
    // "data" gives "data/name", "./" gives "./name".
    out = base.empty() || EndsWithSeparator(base) ? base + name : base + "/" + name;
}

System::TString MyApp::ExecutableFolderOf(const System::TString& modulePath)
{
    const size_t separator = modulePath.find_last_of("/\\");
    System::TString folder =
        separator == System::TString::npos ? System::TString() : modulePath.substr(0, separator);
    // A program built in a development tree finds its data in the sibling folder "export".
    const char* const buildEnding = "code/Build";
    const size_t endingLength = 10;
    // Strictly longer, so that the ending can be taken with the separator before it. That
    // separator keeps a folder such as "mycode/Build" from matching.
    if (folder.size() > endingLength)
    {
        System::TString ending = folder.substr(folder.size() - endingLength - 1);
        std::replace(ending.begin(), ending.end(), '\\', '/');
        if (ending == System::TString("/") + buildEnding)
            folder = folder.substr(0, folder.size() - endingLength) + "export";
    }
    return folder;
}

System::TString MyApp::UserDataFolder()
{
    // The first call returns the size with the terminating null, or 0 when the variable is unset;
    // the second returns the length without it. A value of 20 characters gives 21, then 20.
    const DWORD needed = GetEnvironmentVariableA("APPDATA", nullptr, 0);
    std::string value(needed, '\0');
    const DWORD length = needed ? GetEnvironmentVariableA("APPDATA", value.data(), needed) : 0;
    // A length that is not below the size means that the value grew between the two calls, and it
    // is then treated as unset.
    value.resize(length < needed ? length : 0);
    // Native paths of this build take "/". Without a base the folder lies in the working folder.
    if (value.empty())
        return System::GetGameName();
    return System::TString(value) + "/" + System::GetGameName();
}

void MyApp::ShutdownFileSystems()
{
    // The log sink is closed while the accessor and its "@" mount still exist.
    StopLogFile();
    System::FileAccessor::DestroyInst();
}
