// The entry of a run's own file in a tree.
#include "own_entry.h"

#include <cstring>

#include "canonical_path.h"
#include "file_system.h"
#include "verify_state.h"

char* EntryInTree(const char* path, const char* tree, const char* suffix, char* entry) {
    // Emptied first, so that every early return below hands back the empty name.
    entry[0] = '\0';
    char ownPath[kPathCapacity];
    char treePath[kPathCapacity];
    if (std::strcmp(path, "-") == 0 || !platform::CanonicalPath(path, ownPath, sizeof ownPath) ||
        !platform::CanonicalPath(tree, treePath, sizeof treePath)) {
        return entry;
    }
    const std::size_t ownLength = std::strlen(ownPath);
    if (ownLength + std::strlen(suffix) >= sizeof ownPath) return entry;
    // Added only after resolving, which is asked of `path` alone; the + 1 copies the closing NUL.
    std::memcpy(ownPath + ownLength, suffix, std::strlen(suffix) + 1);
    std::size_t length = std::strlen(treePath);
    // For "/x" in "/", a length of 1 would test 'x' for the separator; 0 tests the leading '/' and
    // leaves "x".
    if (length == 1) length = 0;  // the root "/", below which every path lies
    // The separator test turns down "/a/bc" for the tree "/a/b", and the tree's own path, which
    // ends there.
    if (std::strncmp(ownPath, treePath, length) != 0 ||
        ownPath[length] != platform::kPathSeparator) {
        return entry;
    }
    const char* inside = ownPath + length + 1;
    if (std::strlen(inside) < static_cast<std::size_t>(kPathCapacity)) {
        std::memcpy(entry, inside, std::strlen(inside) + 1);
    }
    return entry;
}
