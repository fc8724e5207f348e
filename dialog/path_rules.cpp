// The rules of taking a path.
#include "path_rules.h"

#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "verify_state.h"

namespace dialog {

PathCheck CheckPath(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return PathCheck::Empty;
    if (length >= static_cast<std::size_t>(kPathCapacity)) return PathCheck::TooLong;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return PathCheck::Unreachable;
    return PathCheck::Fits;
}

void DescribePathCheck(PathCheck check, const char* path, char* out, std::size_t capacity) {
    switch (check) {
        case PathCheck::Fits:
            std::snprintf(out, capacity, "%s", path);
            return;
        case PathCheck::Empty:
            std::snprintf(out, capacity, "There is no path of a file or folder to take.");
            return;
        case PathCheck::TooLong:
            std::snprintf(out, capacity,
                          "This path is too long to verify: a path may have at most %d "
                          "bytes.\n\n%s",
                          kPathCapacity - 1, path);
            return;
        case PathCheck::Unreachable:
            std::snprintf(out, capacity,
                          "This path names no file, folder or disk that can be opened.\n\n%s",
                          path);
            return;
    }
}

void TrimTrailingSeparator(char* path) {
    const std::size_t length = std::strlen(path);
    if (length > 1 && path[length - 1] == kPathSeparator) path[length - 1] = '\0';
}

}  // namespace dialog
