// Case-folded name index for matching entries.
#include "name_index.h"

#include <cstring>

bool NameIndex::Build(const PathList& list) {
    list_ = nullptr;
    const std::size_t count = static_cast<std::size_t>(list.Count());
    std::size_t buckets = 1024;
    while (buckets < 2 * count) buckets *= 2;
    if (!head_.Fill(buckets, -1) || !next_.Resize(count)) return false;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // Entries are pushed from last to first, so every bucket lists them in ascending order.
    for (std::size_t i = count; i-- > 0;) {
        const std::uint32_t bucket = platform::CaseFoldedHash(list[static_cast<int>(i)]) & mask_;
        next_[i] = head_[bucket];
        head_[bucket] = static_cast<std::int32_t>(i);
    }
    list_ = &list;
    return true;
}

void NameIndex::Release(std::size_t keepBytes) {
    list_ = nullptr;
    head_.Release(keepBytes);
    next_.Release(keepBytes);
}

void NameIndex::Pair(const PathList& names, int* partner, unsigned char* taken,
                     bool exactOnly) const {
    const int count = names.Count();
    for (int n = 0; n < count; ++n) {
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
