// Two checksum lists compared by their lines alone, without reading any data: the entries of
// the old list paired with those of the new by path, as the files of two trees pair.
#pragma once

#include <utility>
#include <vector>

#include "checksum_list.h"

class ExcludeList;

// What the new list says of the old one. Entries are indices into each list's entries.
struct ListComparison {
    int matched = 0;           // pairs with the same checksum
    std::vector<int> missing;  // old entries without a pair, in the old list's order
    std::vector<int> extra;    // new entries without a pair, in the new list's order
    // Pairs whose checksums differ, as (old, new), in the old list's order.
    std::vector<std::pair<int, int>> changed;
    // Per extra entry, the missing entry whose checksum it holds (moved there), or -1.
    std::vector<int> movedFrom;
    int moved = 0;
    // Pairs whose paths are spelled differently (in case or Unicode form), as (old, new).
    std::vector<std::pair<int, int>> renamed;
};

// The figures of one comparison for its summary: with `allowMoves` the moved entries count as
// moved alone, otherwise as missing and extra too.
struct ListCounts {
    int matched, missing, extra, changed, moved;
};
ListCounts CountsOf(const ListComparison& comparison, bool allowMoves);

// Compares `older` with `newer`. Paths pair exactly first, then without regard to case and
// Unicode form, unless `caseSensitive`; an entry that `excludes` takes (or that lies below a
// folder it takes) is in neither list, each counted for its pattern once. A missing entry
// whose checksum an extra entry holds moved there, paired one to one by last name first and
// then in list order.
ListComparison CompareChecksumLists(const ChecksumList& older, const ChecksumList& newer,
                                    bool caseSensitive, ExcludeList* excludes);
