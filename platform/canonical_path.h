// The one absolute spelling of a path: what it names, with every link, "." and ".." resolved.
#pragma once

#include <cstddef>

namespace platform {

// Writes the canonical form of `path` (which must exist) into `out`; false when it cannot be
// resolved or does not fit `capacity` bytes.
bool CanonicalPath(const char* path, char* out, std::size_t capacity);

}  // namespace platform
