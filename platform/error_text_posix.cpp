// Error texts on POSIX.
#include <cstdio>
#include <cstring>

#include "error_text.h"

namespace platform {

void FormatErrorText(int error, char* out, std::size_t capacity) {
    std::snprintf(out, capacity, "%s", std::strerror(error));
}

}  // namespace platform
