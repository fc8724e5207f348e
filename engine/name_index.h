// An index over a list of relative entries by their case-folded names (A-Z only), so that
// matching one name visits only the entries that can match it instead of the whole list, and
// the one-to-one pairing of two lists built on it.
//
// Matches are visited in ascending list order, exactly the matches and the order that a scan
// of the whole list from first to last would give; entries emptied after the index was built
// never match, as in that scan.
#pragma once

#include <cstdint>

// True when the two names are equal with A-Z taken as a-z; every other byte must be identical.
bool NamesMatch(const char* a, const char* b);

class NameIndex {
  public:
    static constexpr int kMaxEntries = 50000;

    // Indexes entries[0 .. count-1]; each entry is a NUL-terminated string in a row of
    // `stride` bytes. count must not exceed kMaxEntries.
    void Build(const char* entries, int stride, int count);

    // Calls visit(i) for every indexed entry i matching `name`, in ascending order, until
    // visit returns false. Returns false when a visit stopped it.
    template <typename Visit>
    bool ForEachMatch(const char* name, Visit visit) const {
        for (int i = head_[Hash(name) & kBucketMask]; i >= 0; i = next_[i]) {
            if (NamesMatch(entries_ + static_cast<long>(i) * stride_, name) && !visit(i)) {
                return false;
            }
        }
        return true;
    }

    // Pairs each of `count` names (NUL-terminated, in rows of `stride` bytes) with at most one
    // indexed entry, and each indexed entry with at most one name. Exactly equal names pair
    // first, over the whole lists; then each name left without a pair takes the first indexed
    // entry left without one that matches it without regard to A-Z case, in list order.
    // partner[n] receives the entry paired with name n, or -1. taken[i] is set to 1 for every
    // entry paired; the caller clears it beforehand.
    //
    // On a file system where one folder cannot hold two names that differ only in case, this is
    // the case-blind match of every name; where it can (xt_CONNMARK.h beside xt_connmark.h), each
    // file still pairs with its own copy.
    void Pair(const char* names, int stride, int count, int* partner, unsigned char* taken) const;

  private:
    static constexpr int kBucketCount = 1 << 17;  // a power of two above 2 x kMaxEntries
    static constexpr std::uint32_t kBucketMask = kBucketCount - 1;
    static std::uint32_t Hash(const char* name);

    const char* entries_ = nullptr;
    int stride_ = 0;
    std::int32_t head_[kBucketCount];
    std::int32_t next_[kMaxEntries];  // the next entry of the same bucket, ascending
};
