// Canonical paths through realpath(3).
#include <climits>
#include <cstdlib>
#include <cstring>

#include "canonical_path.h"

namespace platform {

bool CanonicalPath(const char* path, char* out, std::size_t capacity) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return false;
    const std::size_t length = std::strlen(resolved);
    if (length >= capacity) return false;
    std::memcpy(out, resolved, length + 1);
    return true;
}

}  // namespace platform
