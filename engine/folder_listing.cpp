// Folder listing over the file-system services.
#include "folder_listing.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "exclude_patterns.h"
#include "file_compare.h"
#include "file_system.h"
#include "path_text.h"
#include "run_threads.h"
#include "verify_state.h"

using platform::EntryDetail;
using platform::EntryKind;
using platform::FileSizeAt;
using platform::FolderEntry;
using platform::FolderId;
using platform::FolderSearch;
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
bool Excluded(const char* rel, const char* name, bool folder) {
    ExcludeList* excludes = verifyState().excludes;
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

// Notes the identity of folder `walk` of `tree` and tells whether one of its ancestors, up to
// the root, has the same; if so, how many folders up that ancestor is goes into
// tree.lastLoopLevels. False (nothing noted) when memory ran out.
bool NoteIdentity(TreeFolders& tree, int walk, const FolderSearch& search, bool* loop) {
    FolderId id{0, 0};
    if (!search.FolderIdentity(&id)) id = FolderId{0, 0};
    const std::size_t slot = static_cast<std::size_t>(walk + 1);
    if (tree.id.size() <= slot && !tree.id.Resize(slot + 1)) return false;
    tree.id[slot] = id;
    *loop = false;
    int levels = 0;
    for (int p = walk; p >= 0 && !*loop; ++levels) {
        p = tree.parent[static_cast<std::size_t>(p)];
        *loop = SameFolder(id, tree.id[static_cast<std::size_t>(p + 1)]);
    }
    tree.lastLoopLevels = levels;
    return true;
}

// Takes one file of the folder listed under `slot` into the tree's file list.
void CollectFile(TreeFiles& files, int slot, const char* root, const char* rel,
                 const FolderEntry& entry) {
    if (files.problemSlot >= 0) return;
    int stored = StoreEntry(*files.list, root, rel, entry.name, files.longPath);
    if (stored == 0 && !files.regular.Append(entry.regular ? 1 : 0)) {
        files.list->Truncate(files.list->Count() - 1);
        stored = kListNoMemory;
    }
    if (stored != 0) {
        files.problemSlot = slot;
        files.problem = stored;
        return;
    }
    // A checksum list kept inside the tree, and the run's other own files, are not its files.
    const PathList& list = *files.list;
    for (const char* own : verifyState().ownEntries) {
        if (own[0] != '\0' && std::strcmp(list[list.Count() - 1], own) == 0) {
            files.list->Truncate(list.Count() - 1);
            files.regular.Resize(files.regular.size() - 1);  // smaller: cannot fail
            return;
        }
    }
    ++files.slotFiles[static_cast<std::size_t>(slot)];
}

// Sums the work bytes of the files of the slots taken from `next`, one slot at a time;
// first[slot] is the slot's first file.
void SumSlots(const char* root, TreeFiles& files, const GrowingArray<int>& first, int slotCount,
              std::atomic<int>& next) {
    const PathList& list = *files.list;
    for (int slot = next.fetch_add(1); slot < slotCount; slot = next.fetch_add(1)) {
        const std::size_t at = static_cast<std::size_t>(slot);
        double work = 0.0;
        for (int i = first[at]; i < first[at] + files.slotFiles[at]; ++i) {
            char path[kPathCapacity];
            JoinPath(path, sizeof path, root, list[i]);
            work += WorkBytesOf(FileSizeAt(path));
        }
        files.slotWork[at] = work;
    }
}

}  // namespace

int ListFolder(const char* root, const char* rel, FolderScratch& scratch, TreeFolders* tree,
               int walk, TreeFiles* files) {
    scratch.folders.Clear();
    if (root[0] == '\0') return -1;
    const int slot = walk + 1;
    if (files != nullptr) {
        const std::size_t need = static_cast<std::size_t>(slot) + 1;
        if (files->slotFiles.size() < need &&
            (!files->slotFiles.Resize(need) || !files->slotWork.Resize(need))) {
            return kListNoMemory;
        }
        files->slotFiles[static_cast<std::size_t>(slot)] = 0;
        files->slotWork[static_cast<std::size_t>(slot)] = 0.0;
    }
    char pattern[kPathCapacity + 2];
    BuildPattern(pattern, sizeof pattern, root, rel);
    FolderEntry entry;
    FolderSearch search(
        pattern, &entry, EntryDetail::KindOnly,
        verifyState().followLinks.load() != 0 ? LinkRule::Follow : LinkRule::AsEntry);
    if (!search.IsOpen()) return -1;
    if (tree != nullptr) {
        bool loop = false;
        if (!NoteIdentity(*tree, walk, search, &loop)) return kListNoMemory;
        if (loop) return kListLoop;
    }
    do {
        if (IsDotEntry(entry.name)) continue;
        const bool folder = entry.kind == EntryKind::Folder;
        if (Excluded(rel, entry.name, folder)) continue;
        if (!folder) {
            if (files != nullptr) CollectFile(*files, slot, root, rel, entry);
            continue;
        }
        if (const int stored =
                StoreEntry(scratch.folders, root, rel, entry.name, scratch.tooLongPath);
            stored != 0) {
            return stored;
        }
    } while (search.Next(&entry));
    if (search.Error() == 0) return 0;
    // A folder that failed part-way lists nothing at all: what was read of it is not all it
    // holds.
    scratch.folders.Clear();
    if (files != nullptr) {
        const std::size_t at = static_cast<std::size_t>(slot);
        files->list->Truncate(files->list->Count() - files->slotFiles[at]);
        files->regular.Resize(static_cast<std::size_t>(files->list->Count()));  // smaller
        files->slotFiles[at] = 0;
        if (files->problemSlot == slot) files->problemSlot = -1;
    }
    return -1;
}

bool SumFileWork(const char* root, TreeFiles& files, int slotCount, int threads) {
    static_assert(kMaxRunThreads >= 1);
    GrowingArray<int> first;
    if (!first.Resize(static_cast<std::size_t>(slotCount))) return false;
    for (int slot = 0, at = 0; slot < slotCount; ++slot) {
        first[static_cast<std::size_t>(slot)] = at;
        at += files.slotFiles[static_cast<std::size_t>(slot)];
    }
    std::atomic<int> next{0};
    std::thread helpers[kMaxRunThreads];
    const int wanted = threads - 1 < kMaxRunThreads ? threads - 1 : kMaxRunThreads;
    int started = 0;
    while (started < wanted &&
           StartThread(helpers[started], [&] { SumSlots(root, files, first, slotCount, next); })) {
        ++started;
    }
    SumSlots(root, files, first, slotCount, next);
    for (int t = 0; t < started; ++t) helpers[t].join();
    return true;
}
