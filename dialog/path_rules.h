// The rules every way of naming the Base Path or the Verify Path follows (the picker, a drop on
// a path field, a paste into one), so that each takes a path the same way.
#pragma once

#include <cstddef>

namespace dialog {

enum class PathCheck {
    Fits,
    Empty,
    TooLong,      // more bytes than a path field holds
    Unreachable,  // names nothing whose status can be read
};
// Checks a path offered for the Base Path or the Verify Path, before it is taken.
PathCheck CheckPath(const char* path);
// The message that tells the user why `path` was not taken, into `out` (`capacity` bytes).
void DescribePathCheck(PathCheck check, const char* path, char* out, std::size_t capacity);

// Removes one trailing separator, except from the root, which stays as it is: a disk's root
// comes from the picker with its separator, and the program names a disk without one.
void TrimTrailingSeparator(char* path);

}  // namespace dialog
