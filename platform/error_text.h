// The system's own words for why a call failed: strerror on POSIX, FormatMessageW on Windows,
// so that a Windows user reads the reason as the system names it ("being used by another
// process" for a file another program holds open).
#pragma once

#include <cstddef>

namespace platform {

// The text for `error`, an error value of this layer (an errno value, and on Windows also a
// system error code, see win32_error.h), into `out` (`capacity` bytes), without a line end.
void FormatErrorText(int error, char* out, std::size_t capacity);

}  // namespace platform
