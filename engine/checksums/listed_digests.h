// The checksums a list gives the Base files of a run against it, by Base file. Once the run
// has judged the files it found under their listed paths, it keeps only the checksums a pair
// or a move may still need (files missing, or found under another spelling of their names),
// and gives the rest back: of a million listed files, seldom more than a few.
#pragma once

#include <algorithm>
#include <cstddef>

#include "growing_array.h"
#include "sha256_digest.h"

class ListedDigests {
  public:
    // Takes over `digests`, one per Base file, leaving it empty.
    void Take(GrowingArray<Sha256Digest>& digests) {
        Release(0);
        digests_.Swap(digests);
    }
    // The checksum of Base file `entry`: one of those kept.
    const Sha256Digest& Of(int entry) const {
        if (!compacted_) return digests_[static_cast<std::size_t>(entry)];
        const int* at = std::lower_bound(entries_.data(), entries_.data() + entries_.size(), entry);
        return digests_[static_cast<std::size_t>(at - entries_.data())];
    }
    // Keeps only the checksums of the entries for which needed(entry) holds, where they are
    // at most half; otherwise, or when memory ran out, every checksum stays.
    template <typename Needed>
    void KeepOnly(Needed needed) {
        const int count = static_cast<int>(digests_.size());
        std::size_t kept = 0;
        for (int entry = 0; entry < count; ++entry) kept += needed(entry) ? 1 : 0;
        if (compacted_ || kept > digests_.size() / 2) return;
        GrowingArray<Sha256Digest> digests;
        GrowingArray<int> entries;
        if (!digests.Reserve(kept) || !entries.Reserve(kept)) return;
        for (int entry = 0; entry < count; ++entry) {
            if (!needed(entry)) continue;
            digests.Append(digests_[static_cast<std::size_t>(entry)]);  // reserved above
            entries.Append(entry);
        }
        digests_.Swap(digests);
        entries_.Swap(entries);
        compacted_ = true;
    }
    // Empties the checksums and gives their storage back beyond `keepBytes` for each array.
    void Release(std::size_t keepBytes) {
        digests_.Release(keepBytes);
        entries_.Release(keepBytes);
        compacted_ = false;
    }
    std::size_t CapacityBytes() const {
        return digests_.CapacityBytes() + entries_.CapacityBytes();
    }

  private:
    GrowingArray<Sha256Digest> digests_;
    GrowingArray<int> entries_;  // once compacted: the entry of each checksum kept, ascending
    bool compacted_ = false;     // false: every entry's checksum, at its place
};
