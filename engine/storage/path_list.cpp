// The growing list of relative paths.
#include "path_list.h"

#include <cstring>

bool PathList::ResizeStarts(int count) {
    return starts_.Resize(static_cast<std::size_t>(count)) && blockStarts_.Resize(BlocksOf(count));
}

bool PathList::Append(const char* prefix, std::size_t prefixLength, char separator,
                      const char* text, std::size_t textLength) {
    const int count = Count();
    const std::size_t start = bytes_.size();
    const std::size_t length = (prefix != nullptr ? prefixLength + 1 : 0) + textLength + 1;
    // Each start is counted in four bytes from its block's start: no entry takes more than its
    // block's share of 4 GiB (1 MiB, far beyond any path).
    if (length > UINT32_MAX / kBlockEntries) return false;
    if (!starts_.Reserve(starts_.size() + 1) || !blockStarts_.Reserve(BlocksOf(count + 1)) ||
        !bytes_.Resize(start + length)) {
        return false;
    }
    char* at = bytes_.data() + start;
    if (prefix != nullptr) {
        std::memcpy(at, prefix, prefixLength);
        at += prefixLength;
        *at++ = separator;
    }
    std::memcpy(at, text, textLength);
    at[textLength] = '\0';
    ResizeStarts(count + 1);  // cannot fail: reserved above
    SetStart(count, start);
    return true;
}

bool PathList::Append(const PathList& other) {
    const int count = Count();
    const std::size_t base = bytes_.size();
    const int added = other.Count();
    if (!starts_.Reserve(starts_.size() + static_cast<std::size_t>(added)) ||
        !blockStarts_.Reserve(BlocksOf(count + added)) ||
        !bytes_.Append(other.bytes_.data(), other.bytes_.size())) {
        return false;
    }
    ResizeStarts(count + added);  // cannot fail: reserved above
    for (int i = 0; i < added; ++i) SetStart(count + i, base + other.Start(i));
    return true;
}
