// Win32 error codes as errno values.
#include "win32_error.h"

#include <cerrno>

namespace platform {

int ErrnoFromWin32(DWORD error) {
    switch (error) {
        case 2:    // ERROR_FILE_NOT_FOUND
        case 3:    // ERROR_PATH_NOT_FOUND
        case 15:   // ERROR_INVALID_DRIVE
        case 53:   // ERROR_BAD_NETPATH
        case 67:   // ERROR_BAD_NET_NAME
        case 161:  // ERROR_BAD_PATHNAME
            return ENOENT;
        case 5:     // ERROR_ACCESS_DENIED
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1314:  // ERROR_PRIVILEGE_NOT_HELD
            return EACCES;
        case 8:     // ERROR_NOT_ENOUGH_MEMORY
        case 14:    // ERROR_OUTOFMEMORY
        case 1450:  // ERROR_NO_SYSTEM_RESOURCES
            return ENOMEM;
        case 87:   // ERROR_INVALID_PARAMETER
        case 123:  // ERROR_INVALID_NAME
            return EINVAL;
        case 206:  // ERROR_FILENAME_EXCED_RANGE
            return ENAMETOOLONG;
        case 267:  // ERROR_DIRECTORY
            return ENOTDIR;
        case 1920:  // ERROR_CANT_ACCESS_FILE
        case 1921:  // ERROR_CANT_RESOLVE_FILENAME: a loop of links
            return ELOOP;
        default:  // a failing medium (ERROR_CRC, ERROR_READ_FAULT, ...) and everything else
            return EIO;
    }
}

}  // namespace platform
