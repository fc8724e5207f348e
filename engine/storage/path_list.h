// A list of paths relative to a root, appended in order and never sorted, as long as memory
// allows: the bytes of every entry, each NUL-terminated, one after another in one arena, and
// where each begins.
#pragma once

#include <cstddef>

#include "growing_array.h"

class PathList {
  public:
    int Count() const { return static_cast<int>(starts_.size()); }
    const char* operator[](int i) const {
        return bytes_.data() + starts_[static_cast<std::size_t>(i)];
    }
    // The length of entry i without its terminator.
    std::size_t Length(int i) const {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] : bytes_.size();
        return end - starts_[at] - 1;
    }

    // Appends `prefix`, `separator` and `text` as one entry (with no prefix: `text` alone).
    // False, with the list unchanged, when memory ran out.
    bool Append(const char* prefix, std::size_t prefixLength, char separator, const char* text,
                std::size_t textLength);
    bool Append(const char* text, std::size_t length) {
        return Append(nullptr, 0, '\0', text, length);
    }
    // Appends every entry of `other`, in its order. False, with the list unchanged, when memory
    // ran out.
    bool Append(const PathList& other);

    // Drops the entries from `count` on, the last ones appended.
    void Truncate(int count) {
        if (count >= Count()) return;
        bytes_.Resize(starts_[static_cast<std::size_t>(count)]);  // smaller: cannot fail
        starts_.Resize(static_cast<std::size_t>(count));
    }
    void Clear() {
        bytes_.Clear();
        starts_.Clear();
    }
    // Empties the list and gives its storage back beyond `keepBytes` for each of its arrays.
    void Release(std::size_t keepBytes) {
        bytes_.Release(keepBytes);
        starts_.Release(keepBytes);
    }
    std::size_t CapacityBytes() const { return bytes_.CapacityBytes() + starts_.CapacityBytes(); }

  private:
    GrowingArray<char> bytes_;
    GrowingArray<std::size_t> starts_;
};
