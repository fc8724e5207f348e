// Case-folded name index for matching entries.
#include "name_index.h"

#include <cstring>

#include "run_threads.h"

bool NameIndex::Build(const PathList& list, int threads) {
    list_ = nullptr;
    const std::size_t count = static_cast<std::size_t>(list.Count());
    std::size_t buckets = 1024;
    while (buckets < 2 * count) buckets *= 2;
    if (!head_.Fill(buckets, -1) || !next_.Resize(count)) return false;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // The buckets are hashed on all threads into next_, then linked on this one.
    SplitAcross(list.Count(), threads, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            next_[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(platform::CaseFoldedHash(list[i]) & mask_);
        }
    });
    // Entries are pushed from last to first, so every bucket lists them in ascending order.
    for (std::size_t i = count; i-- > 0;) {
        const std::uint32_t bucket = static_cast<std::uint32_t>(next_[i]);
        next_[i] = head_[bucket];
        head_[bucket] = static_cast<std::int32_t>(i);
    }
    list_ = &list;
    return true;
}

int NameIndex::FirstExactMatch(const char* name) const {
    if (list_ == nullptr) return -1;
    // An exact match is in the bucket of the name's hash; only the bytes need comparing.
    for (std::int32_t i = head_[platform::CaseFoldedHash(name) & mask_]; i >= 0;
         i = next_[static_cast<std::size_t>(i)]) {
        if (std::strcmp((*list_)[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

void NameIndex::Release(std::size_t keepBytes) {
    list_ = nullptr;
    head_.Release(keepBytes);
    next_.Release(keepBytes);
}

void NameIndex::Pair(const PathList& names, int* partner, unsigned char* taken, bool exactOnly,
                     int threads) const {
    const int count = names.Count();
    // The first exact match of every name, looked up on all threads; then, in order, each name
    // takes its match unless an earlier name took it, and looks on for one left.
    SplitAcross(count, threads, [&](int first, int end) {
        for (int n = first; n < end; ++n) partner[n] = FirstExactMatch(names[n]);
    });
    for (int n = 0; n < count; ++n) {
        if (partner[n] < 0) continue;
        if (taken[partner[n]] == 0) {
            taken[partner[n]] = 1;
            continue;
        }
        const char* name = names[n];
        partner[n] = -1;
        ForEachMatch(name, [&](int i) {
            if (taken[i] != 0 || std::strcmp((*list_)[i], name) != 0) return true;
            taken[i] = 1;
            partner[n] = i;
            return false;
        });
    }
    for (int n = 0; n < count && !exactOnly; ++n) {
        if (partner[n] >= 0) continue;
        ForEachMatch(names[n], [&](int i) {
            if (taken[i] != 0) return true;
            taken[i] = 1;
            partner[n] = i;
            return false;
        });
    }
}
