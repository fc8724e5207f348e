// Case-folded name index for matching entries.
#include "name_index.h"

#include <cstring>

namespace {

inline unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

bool NamesMatch(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = Fold(static_cast<unsigned char>(*a));
        if (x != Fold(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

std::uint32_t NameIndex::Hash(const char* name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a over the folded bytes
    for (; *name != '\0'; ++name) {
        hash = (hash ^ Fold(static_cast<unsigned char>(*name))) * 16777619u;
    }
    return hash;
}

void NameIndex::Build(const char* entries, int stride, int count) {
    entries_ = entries;
    stride_ = stride;
    for (int& head : head_) head = -1;
    // Entries are pushed from last to first, so every bucket lists them in ascending order.
    for (int i = count - 1; i >= 0; --i) {
        const std::uint32_t bucket = Hash(entries + static_cast<long>(i) * stride) & kBucketMask;
        next_[i] = head_[bucket];
        head_[bucket] = i;
    }
}

void NameIndex::Pair(const char* names, int stride, int count, int* partner,
                     unsigned char* taken) const {
    for (int n = 0; n < count; ++n) {
        const char* name = names + static_cast<long>(n) * stride;
        partner[n] = -1;
        ForEachMatch(name, [&](int i) {
            if (taken[i] != 0 ||
                std::strcmp(entries_ + static_cast<long>(i) * stride_, name) != 0) {
                return true;
            }
            taken[i] = 1;
            partner[n] = i;
            return false;
        });
    }
    for (int n = 0; n < count; ++n) {
        if (partner[n] >= 0) continue;
        ForEachMatch(names + static_cast<long>(n) * stride, [&](int i) {
            if (taken[i] != 0) return true;
            taken[i] = 1;
            partner[n] = i;
            return false;
        });
    }
}
