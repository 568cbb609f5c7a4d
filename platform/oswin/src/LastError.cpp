/*
 * Keeps one last error for each thread and translates errno values into the Win32 codes that
 * callers test for.
 */
#include "LastError.h"

#include <cerrno>

namespace
{

thread_local DWORD t_LastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError()
{
    return t_LastError;
}

void SetLastError(DWORD error)
{
    t_LastError = error;
}

namespace OSWin
{

void SetLastErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        SetLastError(ERROR_SUCCESS);
        break;
    case EEXIST:
        SetLastError(ERROR_ALREADY_EXISTS);
        break;
    case ENOENT:
    // For mkdir a missing path element is the parent, hence the path code; GetFileAttributesA
    // chooses its own code to tell a missing file apart.
    case ENOTDIR:
        SetLastError(ERROR_PATH_NOT_FOUND);
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        SetLastError(ERROR_ACCESS_DENIED);
        break;
    case ENAMETOOLONG:
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        break;
    case ENOSPC:
    case EDQUOT:
        SetLastError(ERROR_DISK_FULL);
        break;
    case EINVAL:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    // Any errno without a case still becomes a nonzero code, so a failure never reads as success.
    default:
        SetLastError(ERROR_GEN_FAILURE);
        break;
    }
}

} // namespace OSWin
