// Error texts on Windows, from the system's message table.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "error_text.h"
#include "win32_error.h"

namespace platform {

namespace {

// The system error code an errno value of this layer stands for: the first of the codes that
// ErrnoFromWin32 turns into it. 0 for a value with no such code.
DWORD SystemCodeOf(int error) {
    if (error >= kSystemErrorBase) return static_cast<DWORD>(error - kSystemErrorBase);
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTDIR:
            return ERROR_DIRECTORY;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return 0;
    }
}

}  // namespace

void FormatErrorText(int error, char* out, std::size_t capacity) {
    const DWORD code = SystemCodeOf(error);
    wchar_t text[512];
    const DWORD length =
        code == 0 ? 0
                  : FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, 512, nullptr);
    const int written = length == 0
                            ? 0
                            : WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out,
                                                  static_cast<int>(capacity) - 1, nullptr, nullptr);
    if (written <= 0) {
        if (error >= kSystemErrorBase) {
            std::snprintf(out, capacity, "system error %d", error - kSystemErrorBase);
        } else {
            std::snprintf(out, capacity, "%s", std::strerror(error));
        }
        return;
    }
    // The message ends with a line end (and sometimes a space): the report adds its own.
    std::size_t end = static_cast<std::size_t>(written);
    while (end > 0 && (out[end - 1] == '\r' || out[end - 1] == '\n' || out[end - 1] == ' ')) --end;
    out[end] = '\0';
}

}  // namespace platform
