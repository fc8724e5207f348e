// Folder listing over the file-system services.
#include "folder_listing.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "exclude_patterns.h"
#include "file_compare.h"
#include "file_system.h"
#include "new_lists.h"
#include "path_text.h"
#include "run_threads.h"
#include "verify_state.h"

using platform::EntryDetail;
using platform::EntryKind;
using platform::FolderEntry;
using platform::FolderId;
using platform::FolderSearch;
using platform::FolderSizes;
using platform::kMaxPathBytes;
using platform::kPathSeparator;
using platform::LinkRule;

namespace {

// The search pattern root/*, or root/rel/*. A folder path the platform can name fits.
void BuildPattern(char* pattern, std::size_t capacity, const char* root, const char* rel) {
    char folder[kPathCapacity];
    if (rel == nullptr) {
        std::snprintf(folder, sizeof folder, "%s", root);
    } else {
        JoinPath(folder, sizeof folder, root, rel);
    }
    JoinPath(pattern, capacity, folder, "*");
}

bool IsDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Whether the run's excludes leave the entry rel/name (rel null: in the root) out of its tree,
// counted for the pattern that took it.
bool Excluded(const RunRequest& request, const char* rel, const char* name, bool folder) {
    ExcludeList* excludes = request.excludes;
    if (excludes == nullptr || excludes->Size() == 0) return false;
    char relative[kLongPathCapacity];
    const int length = rel == nullptr ? std::snprintf(relative, sizeof relative, "%s", name)
                                      : std::snprintf(relative, sizeof relative, "%s%c%s", rel,
                                                      kPathSeparator, name);
    return excludes->Take({relative, static_cast<std::size_t>(length)}, folder) >= 0;
}

// Appends the entry text for `name` to `list`: the name, or rel/name. An entry whose full
// path the platform cannot name is not stored: that path goes into longPath.
int StoreEntry(PathList& list, const char* root, const char* rel, const char* name,
               char* longPath) {
    const std::size_t relLength = rel != nullptr ? std::strlen(rel) : 0;
    const std::size_t nameLength = std::strlen(name);
    const std::size_t entryLength = rel != nullptr ? relLength + 1 + nameLength : nameLength;
    if (JoinedLength(root, entryLength) > static_cast<std::size_t>(kMaxPathBytes)) {
        char relative[kLongPathCapacity];
        if (rel == nullptr) {
            std::snprintf(relative, sizeof relative, "%s", name);
        } else {
            std::snprintf(relative, sizeof relative, "%s%c%s", rel, kPathSeparator, name);
        }
        JoinPath(longPath, kLongPathCapacity, root, relative);
        return kListTooLong;
    }
    if (list.Count() == kMaxListEntries) return kListTooMany;
    return list.Append(rel, relLength, kPathSeparator, name, nameLength) ? 0 : kListNoMemory;
}

// An identity the system could not tell is all zero and matches no other.
bool SameFolder(const FolderId& a, const FolderId& b) { return a == b && !(a == FolderId{0, 0}); }

// True when one of the ancestors of folder `walk` of `tree`, up to the root, has the identity
// `id`; how many folders up it is then goes into *levels.
bool IsLoop(const TreeFolders& tree, int walk, const FolderId& id, int* levels) {
    *levels = 0;
    for (int p = walk; p >= 0;) {
        p = tree.parent[static_cast<std::size_t>(p)];
        ++*levels;
        if (SameFolder(id, tree.id[static_cast<std::size_t>(p + 1)])) return true;
    }
    return false;
}

// With keepGoing, notes an entry whose full path did not fit in the listing's tooLong, so that
// the listing goes on past it: 0, or kListTooLong without keepGoing, or kListNoMemory.
int NoteTooLong(const RunRequest& request, FolderListing& listing, const char* rel,
                const char* name, bool folder) {
    if (!request.keepGoing) return kListTooLong;
    TooLongEntries& tooLong = listing.tooLong;
    if (!tooLong.folder.Reserve(tooLong.folder.size() + 1) ||
        !tooLong.entries.Append(rel, rel != nullptr ? std::strlen(rel) : 0, kPathSeparator, name,
                                std::strlen(name))) {
        return kListNoMemory;
    }
    tooLong.folder.Append(folder ? 1 : 0);  // cannot fail: reserved above
    return 0;
}

// Takes one file into the listing's files, unless a file before it was a problem.
void CollectFile(const RunRequest& request, OwnTree tree, FolderListing& listing, const char* root,
                 const char* rel, const FolderEntry& entry) {
    if (listing.fileProblem != 0) return;
    int stored = StoreEntry(listing.files, root, rel, entry.name, listing.longPath);
    if (stored == kListTooLong) {
        stored = NoteTooLong(request, listing, rel, entry.name, false);
        if (stored == 0) return;  // left out, and named as too long
    }
    if (stored == 0 && !listing.regular.Append(TagOf(entry))) {
        listing.files.Truncate(listing.files.Count() - 1);
        stored = kListNoMemory;
    }
    if (stored != 0) {
        listing.fileProblem = stored;
        return;
    }
    // A checksum list kept inside the tree, and the run's other own files, are not its files.
    const PathList& files = listing.files;
    const char* taken = files[files.Count() - 1];
    bool own = request.ownNewLists != nullptr && NewListWriter(taken, request.ownNewLists) != 0;
    for (int i = 0; i < RunRequest::kOwnFiles; ++i) {
        const char* entry = request.ownEntries[i];
        if (request.ownTrees[i] != OwnTree::Either && request.ownTrees[i] != tree) continue;
        own = own || (entry != nullptr && entry[0] != '\0' && std::strcmp(taken, entry) == 0);
    }
    if (own) {
        listing.files.Truncate(files.Count() - 1);
        listing.regular.Resize(listing.regular.size() - 1);  // smaller: cannot fail
    }
}

// ListFolder without the result noted in the listing.
int ListInto(const RunRequest& request, OwnTree side, const char* root, const char* rel,
             const TreeFolders* tree, int walk, FolderListing& listing) {
    if (root[0] == '\0') return -1;
    char pattern[kPathCapacity + 2];
    BuildPattern(pattern, sizeof pattern, root, rel);
    FolderEntry entry;
    FolderSearch search(pattern, &entry, EntryDetail::KindOnly,
                        request.followLinks ? LinkRule::Follow : LinkRule::AsEntry);
    if (!search.IsOpen()) return -1;
    if (!search.FolderIdentity(&listing.id)) listing.id = FolderId{0, 0};
    listing.identified = true;
    if (tree != nullptr && IsLoop(*tree, walk, listing.id, &listing.loopLevels)) return kListLoop;
    do {
        if (IsDotEntry(entry.name)) continue;
        const bool folder = entry.kind == EntryKind::Folder;
        if (Excluded(request, rel, entry.name, folder)) continue;
        if (!folder) {
            CollectFile(request, side, listing, root, rel, entry);
            continue;
        }
        int stored = StoreEntry(listing.folders, root, rel, entry.name, listing.tooLongPath);
        if (stored == kListTooLong) stored = NoteTooLong(request, listing, rel, entry.name, true);
        if (stored != 0) return stored;
    } while (search.Next(&entry));
    return search.Error() == 0 ? 0 : -1;
}

// Empties the lists of a listing.
void ClearListing(FolderListing& listing) {
    listing.folders.Clear();
    listing.files.Clear();
    listing.regular.Clear();
    listing.fileProblem = 0;
    listing.tooLong.entries.Clear();
    listing.tooLong.folder.Clear();
}

}  // namespace

int ListFolder(const RunRequest& request, OwnTree side, const char* root, const char* rel,
               const TreeFolders* tree, int walk, FolderListing& listing) {
    ClearListing(listing);
    listing.identified = false;
    listing.result = ListInto(request, side, root, rel, tree, walk, listing);
    listing.error = 0;
    if (listing.result == -1) {
        listing.error = platform::LastFileError();  // on the thread whose call failed
        // A folder that failed part-way lists nothing at all: what was read of it is not all
        // it holds.
        ClearListing(listing);
    }
    listing.work = 0.0;
    return listing.result;
}

double FilesWork(const RunRequest& request, const char* root, const char* rel,
                 const PathList& files, int threads) {
    char folder[kPathCapacity];
    if (rel == nullptr) {
        std::snprintf(folder, sizeof folder, "%s", root);
    } else {
        JoinPath(folder, sizeof folder, root, rel);
    }
    const FolderSizes sizes(folder);
    // Each entry is rel/name, or the name alone in the root.
    const std::size_t nameAt = rel == nullptr ? 0 : std::strlen(rel) + 1;
    std::atomic<double> work{0.0};  // sums of whole bytes: the same in any order
    SplitAcross(files.Count(), threads, [&](int first, int end) {
        double part = 0.0;
        for (int i = first; i < end; ++i) {
            char path[kPathCapacity];
            JoinPath(path, sizeof path, root, files[i]);
            part += WorkBytesOf(request, sizes.SizeOf(files[i] + nameAt, path));
        }
        work.fetch_add(part);
    });
    return work.load();
}
