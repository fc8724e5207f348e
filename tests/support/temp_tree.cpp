// The fixed pattern of the fixture files, the same on every platform.
#include "temp_tree.h"

std::string PatternBytes(long size, long flipAt) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    unsigned state = 12345u;
    for (long i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(state >> 16);
    }
    if (flipAt >= 0 && flipAt < size) bytes[static_cast<std::size_t>(flipAt)] ^= 0x5A;
    return bytes;
}

void TempTree::PatternFile(const std::string& relative, long size, long flipAt) {
    File(relative, PatternBytes(size, flipAt));
}

void WriteSide(TempTree& tree, const std::string& side, const TreeData& items) {
    tree.Folder(side);
    for (const auto& [path, contents] : items) {
        if (!path.empty() && path.back() == '/') {
            tree.Folder(side + "/" + path);
        } else {
            tree.File(side + "/" + path, contents);
        }
    }
}
