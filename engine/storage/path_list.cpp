// The growing list of relative paths.
#include "path_list.h"

#include <cstring>

bool PathList::Append(const char* prefix, std::size_t prefixLength, char separator,
                      const char* text, std::size_t textLength) {
    const std::size_t start = bytes_.size();
    const std::size_t length = (prefix != nullptr ? prefixLength + 1 : 0) + textLength + 1;
    if (!starts_.Reserve(starts_.size() + 1) || !bytes_.Resize(start + length)) return false;
    char* at = bytes_.data() + start;
    if (prefix != nullptr) {
        std::memcpy(at, prefix, prefixLength);
        at += prefixLength;
        *at++ = separator;
    }
    std::memcpy(at, text, textLength);
    at[textLength] = '\0';
    starts_.Append(start);  // cannot fail: reserved above
    return true;
}

bool PathList::Append(const PathList& other) {
    const std::size_t base = bytes_.size();
    const std::size_t count = other.starts_.size();
    if (!starts_.Reserve(starts_.size() + count) ||
        !bytes_.Append(other.bytes_.data(), other.bytes_.size())) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) starts_.Append(base + other.starts_[i]);  // reserved
    return true;
}
