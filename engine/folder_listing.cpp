// Folder listing over the file-system services.
#include "folder_listing.h"

#include <cstdio>
#include <cstring>

#include "file_compare.h"
#include "file_system.h"
#include "path_text.h"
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
// the full path that could not be stored goes into tooLongPath and false is returned.
bool StoreEntry(char* entry, const char* root, const char* rel, const char* name) {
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
    JoinPath(verifyState().tooLongPath, kLongPathCapacity, root, relative);
    return false;
}

// Walks one folder and calls take(data) for every entry other than "." and "..". take
// returns 0 to go on, or a result that ends the walk. -1 when the search cannot be started.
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
    return 0;
}

}  // namespace

int ListSubfolders(const char* root, const char* rel) {
    VerifyState& s = verifyState();
    s.scratchFolderCount.store(0);
    if (root[0] == '\0') return -1;
    int count = 0;
    const int result =
        WalkFolder(root, rel, FindDetail::DirectoryBitOnly, [&](const WIN32_FIND_DATAA& data) {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return 0;
            if (count == kFolderListCapacity) return kListTooMany;
            if (!StoreEntry(s.scratchFolders.entry[count], root, rel, data.cFileName)) {
                return kListTooLong;
            }
            s.scratchFolderCount.store(++count);
            return 0;
        });
    return result;
}

double ListFiles(const char* root, const char* rel, int* result, bool withWork) {
    VerifyState& s = verifyState();
    s.scratchFileCount.store(0);
    double work = 0.0;
    int count = 0;
    const int walked =
        WalkFolder(root, rel, withWork ? FindDetail::Everything : FindDetail::DirectoryBitOnly,
                   [&](const WIN32_FIND_DATAA& data) {
                       if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
                       if (count == kFileListCapacity) return kListTooMany;
                       if (!StoreEntry(s.scratchFiles.entry[count], root, rel, data.cFileName)) {
                           return kListTooLong;
                       }
                       work += WorkBytesOf(FileSizeOf(data));
                       s.scratchFileCount.store(++count);
                       return 0;
                   });
    if (result != nullptr) *result = walked == -1 ? 0 : walked;
    return walked == -1 ? 0.0 : work;
}
