// Pairing two lists' entries through the name index the tree runs pair their files with.
#include "list_compare.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "content_pairs.h"
#include "exclude_patterns.h"
#include "file_system.h"
#include "name_index.h"
#include "path_list.h"

using platform::kPathSeparator;

namespace {

// The entries of one list that no pattern takes, as a path list, with their indices.
struct KeptEntries {
    PathList paths;
    // For each kept path, its index in the full list. Pairing numbers the kept entries alone: with
    // entries 0 to 3 and entry 1 excluded, this holds {0, 2, 3}, so kept position 1 is entry 2.
    std::vector<int> index;
};

// True when `excludes` takes the entry or a folder above it. Each folder is asked once, so
// that a folder counts for its pattern once, not once for every entry below it.
bool Excluded(ExcludeList* excludes, const char* path,
              std::unordered_map<std::string, bool>& folders) {
    if (excludes == nullptr || excludes->Size() == 0) return false;
    const std::string entry = path;
    // With '/' as the separator, "a/b/c.txt" asks for "a", then "a/b", and after the loop for the
    // whole path as a file. The first folder taken ends the search, so nothing below it is asked
    // about.
    for (std::size_t at = entry.find(kPathSeparator); at != std::string::npos;
         at = entry.find(kPathSeparator, at + 1)) {
        const std::string folder = entry.substr(0, at);
        auto known = folders.find(folder);
        if (known == folders.end()) {
            // The answer is remembered whether the folder is taken or not, so later entries below
            // it don't reach the patterns for it again.
            known = folders.emplace(folder, excludes->Take(folder, true) >= 0).first;
        }
        if (known->second) return true;
    }
    return excludes->Take(entry, false) >= 0;
}

void Keep(const ChecksumList& list, ExcludeList* excludes, KeptEntries& kept) {
    std::unordered_map<std::string, bool> folders;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const char* path = list.Path(i);
        if (Excluded(excludes, path, folders)) continue;
        if (!kept.paths.Append(path, list.PathLength(i))) throw std::bad_alloc();
        kept.index.push_back(static_cast<int>(i));
    }
}

// The digest's raw bytes as a key for PairByContent. The length is given because a digest may hold
// zero bytes, which would otherwise end the string early.
std::string KeyOf(const Sha256Digest& digest) {
    return {reinterpret_cast<const char*>(digest.bytes), Sha256Digest::kBytes};
}

}  // namespace

ListComparison CompareChecksumLists(const ChecksumList& older, const ChecksumList& newer,
                                    bool caseSensitive, ExcludeList* excludes) {
    KeptEntries old;
    KeptEntries fresh;
    Keep(older, excludes, old);
    Keep(newer, excludes, fresh);
    NameIndex index;
    if (!index.Build(fresh.paths)) throw std::bad_alloc();
    // Both arrays go by kept position, not by list index: partner[o] is the new entry paired with
    // old entry o, or -1, and taken[n] stays 0 while new entry n has no pair.
    std::vector<int> partner(old.index.size(), -1);
    std::vector<unsigned char> taken(fresh.index.size(), 0);
    index.Pair(old.paths, partner.data(), taken.data(), caseSensitive);
    ListComparison result;
    for (std::size_t o = 0; o < old.index.size(); ++o) {
        const int entry = old.index[o];
        if (partner[o] < 0) {
            result.missing.push_back(entry);
            continue;
        }
        const int paired = fresh.index[static_cast<std::size_t>(partner[o])];
        const std::size_t a = static_cast<std::size_t>(entry);
        const std::size_t b = static_cast<std::size_t>(paired);
        // Spelling is judged apart from the checksum, so a renamed pair is also counted below as
        // matched or changed.
        if (std::strcmp(older.Path(a), newer.Path(b)) != 0) {
            result.renamed.emplace_back(entry, paired);
        }
        if (older.digests[a] == newer.digests[b]) {
            ++result.matched;
        } else {
            result.changed.emplace_back(entry, paired);
        }
    }
    for (std::size_t n = 0; n < fresh.index.size(); ++n) {
        if (taken[n] == 0) result.extra.push_back(fresh.index[n]);
    }
    // Sources follow the order of `missing` and targets that of `extra`, so a position in either
    // one is also a position in the result's own vector.
    std::vector<ContentEntry> sources;
    for (const int entry : result.missing) {
        const std::size_t e = static_cast<std::size_t>(entry);
        sources.push_back({KeyOf(older.digests[e]), older.Path(e)});
    }
    std::vector<ContentEntry> targets;
    for (const int entry : result.extra) {
        const std::size_t e = static_cast<std::size_t>(entry);
        targets.push_back({KeyOf(newer.digests[e]), newer.Path(e)});
    }
    const std::vector<int> pairedWith = PairByContent(sources, targets);
    result.movedFrom.assign(result.extra.size(), -1);
    for (std::size_t t = 0; t < pairedWith.size(); ++t) {
        if (pairedWith[t] < 0) continue;
        // The pairing gives a position in `missing`, which is turned here into the old list's
        // entry index. Moved entries stay in `missing` and `extra`; CountsOf takes them out.
        result.movedFrom[t] = result.missing[static_cast<std::size_t>(pairedWith[t])];
        ++result.moved;
    }
    return result;
}

// Moves pair one to one, so the same number comes off both sides. With 5 missing, 3 extra and 2
// moved, allowing moves gives 3 missing and 1 extra; otherwise 5 and 3 stay. `moved` is 2 either
// way.
ListCounts CountsOf(const ListComparison& comparison, bool allowMoves) {
    const int moved = allowMoves ? comparison.moved : 0;
    return {.matched = comparison.matched,
            .missing = static_cast<int>(comparison.missing.size()) - moved,
            .extra = static_cast<int>(comparison.extra.size()) - moved,
            .changed = static_cast<int>(comparison.changed.size()),
            .moved = comparison.moved};
}
