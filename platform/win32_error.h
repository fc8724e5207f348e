// The error value of this layer for a Win32 error code: the errno value that names it where
// there is one, so that the reason of a failed call reads the same on every platform, and
// otherwise kSystemErrorBase + the code. FormatErrorText (error_text.h) gives the system's own
// text for either.
#pragma once

#include <windows.h>

namespace platform {

// Above every errno value.
inline constexpr int kSystemErrorBase = 0x10000;

int ErrnoFromWin32(DWORD error);

}  // namespace platform
