// The errno value that stands for a Win32 error code, so that the reason of a failed call reads
// the same on every platform (strerror gives its text).
#pragma once

#include <windows.h>

namespace platform {

int ErrnoFromWin32(DWORD error);

}  // namespace platform
