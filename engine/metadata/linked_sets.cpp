// Finding the hard-linked sets of Base files that a copy split.
#include "linked_sets.h"

#include <algorithm>

// Sorts the pairs by Base device and inode so that each hard-linked set becomes one contiguous
// stretch of the array, then flags every pair of a stretch whose Verify identities are not all the
// same.
void FlagBrokenLinkSets(LinkedPair* linked, std::size_t count, unsigned char* flags,
                        unsigned char flag) {
    auto base = [](const LinkedPair& p) { return std::pair(p.baseDevice, p.baseInode); };
    std::sort(linked, linked + count,
              [&](const LinkedPair& a, const LinkedPair& b) { return base(a) < base(b); });
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        bool split = false;
        for (; end < count && base(linked[end]) == base(linked[first]); ++end) {
            // Comparing with the first pair is enough, since identities that all equal the first
            // also equal one another.
            split = split || linked[end].verifyDevice != linked[first].verifyDevice ||
                    linked[end].verifyInode != linked[first].verifyInode;
        }
        if (split) {
            for (std::size_t i = first; i < end; ++i) flags[linked[i].pair] |= flag;
        }
        first = end;
    }
}
