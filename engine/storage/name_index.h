// An index over a list of relative entries by their case-folded names (NamesMatch), so that
// matching one name visits only the entries that can match it instead of the whole list, and
// the one-to-one pairing of two lists built on it.
//
// Matches are visited in ascending list order, exactly the matches and the order that a scan
// of the whole list from first to last would give.
#pragma once

#include <cstdint>

#include "growing_array.h"
#include "name_case.h"
#include "path_list.h"

class NameIndex {
  public:
    // Indexes every entry of `list`, which must not change while the index is used, hashing on
    // `threads` threads. False when memory ran out (the index is then empty).
    bool Build(const PathList& list, int threads = 1);

    // Calls visit(i) for every indexed entry i matching `name`, in ascending order, until
    // visit returns false. Returns false when a visit stopped it.
    template <typename Visit>
    bool ForEachMatch(const char* name, Visit visit) const {
        if (list_ == nullptr) return true;
        for (std::int32_t i = head_[platform::CaseFoldedHash(name) & mask_]; i >= 0;
             i = next_[static_cast<std::size_t>(i)]) {
            if (platform::NamesMatch((*list_)[i], name) && !visit(static_cast<int>(i)))
                return false;
        }
        return true;
    }

    // Pairs each name of `names` with at most one indexed entry, and each indexed entry with at
    // most one name. Exactly equal names pair first, over the whole lists; then each name left
    // without a pair takes the first indexed entry left without one that matches it without
    // regard to case (NamesMatch), in list order. partner[n] receives the entry paired with
    // name n, or -1. taken[i] is set to 1 for every entry paired; the caller clears it
    // beforehand.
    //
    // On a file system where one folder cannot hold two names that differ only in case, this is
    // the case-blind match of every name; where it can (xt_CONNMARK.h beside xt_connmark.h), each
    // file still pairs with its own copy. With `exactOnly`, only exactly equal names pair. The
    // exact matches are looked up on `threads` threads.
    void Pair(const PathList& names, int* partner, unsigned char* taken, bool exactOnly = false,
              int threads = 1) const;

    // Drops the index and gives its storage back beyond `keepBytes` for each of its arrays.
    void Release(std::size_t keepBytes);
    std::size_t CapacityBytes() const { return head_.CapacityBytes() + next_.CapacityBytes(); }

  private:
    // The first indexed entry exactly equal to `name`, taken or not, or -1.
    int FirstExactMatch(const char* name) const;

    const PathList* list_ = nullptr;
    std::uint32_t mask_ = 0;
    GrowingArray<std::int32_t> head_;  // a power of two of buckets, at least twice the entries
    GrowingArray<std::int32_t> next_;  // the next entry of the same bucket, ascending
};
