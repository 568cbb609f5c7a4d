// The two kinds of file systems of the file accessor, registered under the names the mount configuration
// uses: "win32", a native folder, and "physfs", the package search path. The package search path is one
// per process: every "physfs" file system reads the packages added to it, in search order.
#pragma once

#include "System/FileAccessor.h"
#include "System/TString.h"

namespace System
{

class Win32FileSystem
{
public:
    // The factory of "win32": `base` must be a native folder. The configuration text is not used.
    static bool Create(const TString& base, const TString& config, FileAccessor::FileSystemDesc& desc);
};

class PhysFSFileSystem
{
public:
    // The folder that relative package names are found in; "." until set.
    static void SetNativeRoot(const TString& folder);
    // Adds the package (a name relative to the native root, or an absolute path) to the end of the search
    // path, or to its front. False, with an ERROR line, when it is no package PhysicsFS can read.
    static bool AddToSearchPath(const TString& package, bool append);
    // The factory of "physfs": reads the search path; `base` and the configuration text are not used.
    static bool Create(const TString& base, const TString& config, FileAccessor::FileSystemDesc& desc);
};

} // namespace System
