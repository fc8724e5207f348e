// A list of paths relative to a root, appended in order and never sorted, as long as memory
// allows: the bytes of every entry, each NUL-terminated, one after another in one arena, and
// where each begins. The starts take four bytes an entry: each is counted from the start of its
// block of kBlockEntries entries, whose own start is kept once for the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "growing_array.h"

class PathList {
  public:
    int Count() const { return static_cast<int>(starts_.size()); }
    const char* operator[](int i) const { return bytes_.data() + Start(i); }
    // The length of entry i without its terminator.
    std::size_t Length(int i) const {
        const std::size_t end = i + 1 < Count() ? Start(i + 1) : bytes_.size();
        return end - Start(i) - 1;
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

    // Keeps only the entries i for which keep(i) is true, in their order, moving them down in
    // place: nothing is allocated.
    template <typename Keep>
    void Filter(Keep keep) {
        const int count = Count();
        std::size_t blockStart = 0;  // where the block of entry i began before any move
        std::size_t written = 0;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            // Read before an entry kept at or before i may set the block's start anew.
            if ((i & (kBlockEntries - 1)) == 0) blockStart = blockStarts_[BlockOf(i)];
            const std::size_t from = blockStart + starts_[static_cast<std::size_t>(i)];
            std::size_t end = bytes_.size();
            if (i + 1 < count) {
                end = ((i + 1) & (kBlockEntries - 1)) == 0
                          ? blockStarts_[BlockOf(i + 1)]
                          : blockStart + starts_[static_cast<std::size_t>(i + 1)];
            }
            if (!keep(i)) continue;
            if (written != from)
                std::memmove(bytes_.data() + written, bytes_.data() + from, end - from);
            SetStart(kept++, written);
            written += end - from;
        }
        bytes_.Resize(written);  // smaller: cannot fail
        starts_.Resize(static_cast<std::size_t>(kept));
        blockStarts_.Resize(BlocksOf(kept));
    }

    // Drops the entries from `count` on, the last ones appended.
    void Truncate(int count) {
        if (count >= Count()) return;
        bytes_.Resize(Start(count));  // smaller: cannot fail
        starts_.Resize(static_cast<std::size_t>(count));
        blockStarts_.Resize(BlocksOf(count));
    }
    void Clear() {
        bytes_.Clear();
        starts_.Clear();
        blockStarts_.Clear();
    }
    // Exchanges the entries of the two lists, and their storage.
    void Swap(PathList& other) {
        bytes_.Swap(other.bytes_);
        starts_.Swap(other.starts_);
        blockStarts_.Swap(other.blockStarts_);
    }
    // Empties the list and gives its storage back beyond `keepBytes` for each of its arrays.
    void Release(std::size_t keepBytes) {
        bytes_.Release(keepBytes);
        starts_.Release(keepBytes);
        blockStarts_.Release(keepBytes);
    }
    std::size_t CapacityBytes() const {
        return bytes_.CapacityBytes() + starts_.CapacityBytes() + blockStarts_.CapacityBytes();
    }

  private:
    // Entries per block: a block of the longest paths stays far below 4 GiB of bytes.
    static constexpr int kBlockShift = 12;
    static constexpr int kBlockEntries = 1 << kBlockShift;

    static std::size_t BlockOf(int i) { return static_cast<std::size_t>(i >> kBlockShift); }
    static std::size_t BlocksOf(int count) {
        return static_cast<std::size_t>((count + kBlockEntries - 1) >> kBlockShift);
    }
    std::size_t Start(int i) const {
        return blockStarts_[BlockOf(i)] + starts_[static_cast<std::size_t>(i)];
    }
    // Sets the start of entry i, at most one past the last, within room already reserved: the
    // first entry of a block sets the block's start.
    void SetStart(int i, std::size_t start) {
        if ((i & (kBlockEntries - 1)) == 0) blockStarts_[BlockOf(i)] = start;
        starts_[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(start - blockStarts_[BlockOf(i)]);
    }
    // Room for the starts of `count` entries in all, sized to hold them. False when memory ran
    // out.
    bool ResizeStarts(int count);

    GrowingArray<char> bytes_;
    GrowingArray<std::uint32_t> starts_;     // from the start of the entry's block
    GrowingArray<std::size_t> blockStarts_;  // where each block's first entry begins
};
