// Folder listing over the file-system services.
#include "folder_listing.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "file_compare.h"
#include "file_system.h"
#include "path_text.h"
#include "run_threads.h"
#include "verify_state.h"

namespace {

// The search pattern root/*, or root/rel/*. A root and an entry always fit the buffer.
void BuildPattern(char* pattern, std::size_t capacity, const char* root, const char* rel) {
    char folder[kPathCapacity + kEntryCapacity + 2];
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

// Writes the entry text for `name` into `entry`: the name, or rel/name. When it would not fit,
// the full path that could not be stored goes into longPath and false is returned.
bool StoreEntry(char* entry, const char* root, const char* rel, const char* name, char* longPath) {
    int length = rel == nullptr
                     ? std::snprintf(entry, kEntryCapacity, "%s", name)
                     : std::snprintf(entry, kEntryCapacity, "%s%c%s", rel, kPathSeparator, name);
    if (length < kEntryCapacity) return true;
    char relative[2 * kEntryCapacity + 2];
    if (rel == nullptr) {
        std::snprintf(relative, sizeof relative, "%s", name);
    } else {
        std::snprintf(relative, sizeof relative, "%s%c%s", rel, kPathSeparator, name);
    }
    JoinPath(longPath, kLongPathCapacity, root, relative);
    return false;
}

// Walks one folder and calls take(data) for every entry other than "." and "..". take
// returns 0 to go on, or a result that ends the walk. -1 when the search cannot be started or
// the folder cannot be read to its end (LastFileError() then says why).
template <typename Take>
int WalkFolder(const char* root, const char* rel, FindDetail detail, Take take) {
    char pattern[kPathCapacity + kEntryCapacity + 4];
    BuildPattern(pattern, sizeof pattern, root, rel);
    WIN32_FIND_DATAA data;
    FindSearch search(pattern, &data, detail);
    if (!search.IsOpen()) return -1;
    do {
        if (IsDotEntry(data.cFileName)) continue;
        if (const int result = take(data); result != 0) return result;
    } while (search.Next(&data));
    return search.Error() == 0 ? 0 : -1;
}

// Takes one file of the folder listed under `slot` into the tree's file list.
void CollectFile(TreeFiles& files, int slot, const char* root, const char* rel,
                 const WIN32_FIND_DATAA& data) {
    if (files.problemSlot >= 0) return;
    if (files.collected == kFileListCapacity) {
        files.problemSlot = slot;
        files.problem = kListTooMany;
        return;
    }
    if (!StoreEntry(files.entry[files.collected], root, rel, data.cFileName, files.longPath)) {
        files.problemSlot = slot;
        files.problem = kListTooLong;
        return;
    }
    const char* listEntry = verifyState().listEntry;
    if (listEntry[0] != '\0' && std::strcmp(files.entry[files.collected], listEntry) == 0) return;
    ++files.collected;
    ++files.slotFiles[slot];
}

// Sums the work bytes of the files of the slots taken from `next`, one slot at a time;
// first[slot] is the slot's first file.
void SumSlots(const char* root, TreeFiles& files, const int* first, int slotCount,
              std::atomic<int>& next) {
    for (int slot = next.fetch_add(1); slot < slotCount; slot = next.fetch_add(1)) {
        double work = 0.0;
        for (int i = first[slot]; i < first[slot] + files.slotFiles[slot]; ++i) {
            char path[kPathCapacity + kEntryCapacity + 2];
            JoinPath(path, sizeof path, root, files.entry[i]);
            work += WorkBytesOf(FileSizeAt(path));
        }
        files.slotWork[slot] = work;
    }
}

}  // namespace

int ListFolder(const char* root, const char* rel, FolderScratch& scratch, TreeFiles* files,
               int slot) {
    scratch.count = 0;
    if (root[0] == '\0') return -1;
    if (files != nullptr) {
        files->slotFiles[slot] = 0;
        files->slotWork[slot] = 0.0;
    }
    int count = 0;
    const int listed =
        WalkFolder(root, rel, FindDetail::DirectoryBitOnly, [&](const WIN32_FIND_DATAA& data) {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                if (files != nullptr) CollectFile(*files, slot, root, rel, data);
                return 0;
            }
            if (count == kFolderListCapacity) return kListTooMany;
            if (!StoreEntry(scratch.folders.entry[count], root, rel, data.cFileName,
                            scratch.tooLongPath)) {
                return kListTooLong;
            }
            scratch.count = ++count;
            return 0;
        });
    if (listed == -1) {
        // A folder that failed part-way lists nothing at all: what was read of it is not
        // all it holds.
        scratch.count = 0;
        if (files != nullptr) {
            files->collected -= files->slotFiles[slot];
            files->slotFiles[slot] = 0;
            if (files->problemSlot == slot) files->problemSlot = -1;
        }
    }
    return listed;
}

void SumFileWork(const char* root, TreeFiles& files, int slotCount, int threads) {
    static_assert(kMaxRunThreads >= 1);
    int first[kFolderListCapacity + 1];
    for (int slot = 0, at = 0; slot < slotCount; at += files.slotFiles[slot++]) first[slot] = at;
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
}
