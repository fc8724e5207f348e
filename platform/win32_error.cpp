// Win32 error codes as errno values.
#include "win32_error.h"

#include <cerrno>

namespace platform {

int ErrnoFromWin32(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES:
            return ENOMEM;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_CANT_ACCESS_FILE:
        case ERROR_CANT_RESOLVE_FILENAME:  // a loop of links
            return ELOOP;
        default:
            // A file that another program holds (ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION),
            // a failing medium (ERROR_CRC, ERROR_READ_FAULT, ...) and everything else: no errno
            // value says what the system says of them.
            return kSystemErrorBase + static_cast<int>(error);
    }
}

}  // namespace platform
