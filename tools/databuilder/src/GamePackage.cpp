/*
 * Packs the files of several folders into one zip. The folders are first gathered into a map keyed
 * by path in the package, which finds clashes before any file is read; then the files are loaded
 * whole into memory and handed to the zip writer together. The first error is logged and ends the
 * work.
 */
#include "DataBuilder/GamePackage.h"

#include "System/Log.h"
#include "TestSupport/ZipWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace DataBuilder
{

namespace
{

// Adds the files below `folder` to `files` (path in the package to native path); false on a clash or a
// folder that cannot be walked.
bool CollectPackageFiles(const std::filesystem::path& folder,
                         std::map<std::string, std::filesystem::path>& files)
{
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error)
    {
        Tprintf("ERROR> Can't pack the folder '%s': %s\n", folder.string().c_str(), error.message().c_str());
        return false;
    }
    for (const std::filesystem::directory_entry& entry : walk)
    {
        if (!entry.is_regular_file(error))
            continue;
        // Relative to the folder and with forward slashes on each platform: for folder "out/base",
        // "out/base/ui/a.png" becomes "ui/a.png".
        const std::string inside = entry.path().lexically_relative(folder).generic_string();
        // On a clash emplace keeps the earlier entry and returns it, so the message can name both
        // sources.
        const auto [known, added] = files.emplace(inside, entry.path());
        if (!added)
        {
            Tprintf("ERROR> Can't pack '%s': it is in '%s' and in '%s'\n", inside.c_str(),
                    known->second.string().c_str(), entry.path().string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool WriteGamePackage(const std::string& package, const std::vector<std::string>& folders)
{
    // Shared by all folders, and sorted, so the order of entries doesn't depend on the order of
    // the walk.
    std::map<std::string, std::filesystem::path> files;
    for (const std::string& folder : folders)
    {
        if (!CollectPackageFiles(folder, files))
            return false;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [inside, native] : files)
    {
        std::ifstream in(native, std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that failed to open has its fail bit set without the end bit; an empty file
        // passes and is packed with no bytes.
        if (!in.good() && !in.eof())
        {
            Tprintf("ERROR> Can't pack '%s': it cannot be read\n", native.string().c_str());
            return false;
        }
        entries.emplace_back(inside, std::move(contents));
    }
    if (TestSupport::WriteStoredZip(package, entries))
        return true;
    Tprintf("ERROR> Couldn't write the package '%s'\n", package.c_str());
    return false;
}

} // namespace DataBuilder
