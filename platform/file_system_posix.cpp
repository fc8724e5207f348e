// POSIX implementation of the file-system services.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "fault_injection.h"
#include "file_system.h"

namespace {

thread_local int lastError = 0;

// Notes errno as the reason of the failing call and returns `result`.
template <typename T>
T Failed(T result) {
    lastError = errno;
    return result;
}

int Stat(const char* path, struct stat* info) {
    if (InjectedFailure(FaultCall::Status)) return -1;
    return stat(path, info);
}

// An open search: a folder stream, or a single entry already delivered by FindFirstFileA.
struct Search {
    DIR* folder = nullptr;
    FindDetail detail = FindDetail::Everything;
};

void FillFromStatus(const struct stat& info, WIN32_FIND_DATAA* data) {
    const bool isFolder = S_ISDIR(info.st_mode);
    data->dwFileAttributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const std::uint64_t size = isFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// A name that does not fit cFileName cannot occur on POSIX (NAME_MAX is 255), but is cut
// safely rather than written past the record.
void CopyName(const char* name, WIN32_FIND_DATAA* data) {
    std::strncpy(data->cFileName, name, kFindNameCapacity - 1);
    data->cFileName[kFindNameCapacity - 1] = '\0';
}

void FillEntry(Search& search, const dirent* entry, WIN32_FIND_DATAA* data) {
    CopyName(entry->d_name, data);
    data->nFileSizeHigh = 0;
    data->nFileSizeLow = 0;
    // A folder has no size to ask for; a file's size is asked for only when wanted.
    if (entry->d_type == DT_DIR ||
        (search.detail == FindDetail::DirectoryBitOnly && entry->d_type == DT_REG)) {
        data->dwFileAttributes =
            entry->d_type == DT_DIR ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        return;
    }
    struct stat info;
    if (!InjectedFailure(FaultCall::Status) &&
        fstatat(dirfd(search.folder), entry->d_name, &info, 0) == 0) {
        FillFromStatus(info, data);
    } else {
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;  // a link that leads nowhere
    }
}

bool IsFolderPattern(const char* pattern, std::size_t length) {
    return length >= 2 && pattern[length - 1] == '*' && pattern[length - 2] == kPathSeparator;
}

}  // namespace

DWORD GetFileAttributesA(const char* path) {
    struct stat info;
    if (path[0] == '\0') {
        lastError = ENOENT;
        return INVALID_FILE_ATTRIBUTES;
    }
    if (Stat(path, &info) != 0) return Failed(INVALID_FILE_ATTRIBUTES);
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

std::uint64_t FileSizeAt(const char* path) {
    struct stat info;
    if (Stat(path, &info) != 0) return Failed(std::uint64_t{0});
    if (S_ISDIR(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data, FindDetail detail) {
    const std::size_t length = std::strlen(pattern);
    if (!IsFolderPattern(pattern, length)) {
        // One entry: the path itself, named by its last component.
        struct stat info;
        if (length == 0) {
            lastError = ENOENT;
            return INVALID_HANDLE_VALUE;
        }
        if (Stat(pattern, &info) != 0) return Failed(INVALID_HANDLE_VALUE);
        const char* slash = std::strrchr(pattern, kPathSeparator);
        CopyName(slash != nullptr && slash[1] != '\0' ? slash + 1 : pattern, data);
        FillFromStatus(info, data);
        Search* single = new (std::nothrow) Search{};
        return single != nullptr ? static_cast<HANDLE>(single) : INVALID_HANDLE_VALUE;
    }

    // The folder is the pattern without its separator and asterisk, so that a folder path of
    // the longest length the system takes is opened; "/*" keeps its separator: the root.
    char folderPath[kMaxPathBytes + 1];
    const std::size_t folderLength = length == 2 ? 1 : length - 2;
    if (folderLength > static_cast<std::size_t>(kMaxPathBytes)) {
        lastError = ENAMETOOLONG;
        return INVALID_HANDLE_VALUE;
    }
    std::memcpy(folderPath, pattern, folderLength);
    folderPath[folderLength] = '\0';
    DIR* folder = InjectedFailure(FaultCall::List) ? nullptr : opendir(folderPath);
    if (folder == nullptr) return Failed(INVALID_HANDLE_VALUE);
    errno = 0;
    const dirent* first = InjectedFailure(FaultCall::List) ? nullptr : readdir(folder);
    // A folder without even "." is one that cannot be read, whatever errno says.
    lastError = first == nullptr ? (errno != 0 ? errno : ENOENT) : 0;
    Search* search = first != nullptr ? new (std::nothrow) Search{folder, detail} : nullptr;
    if (search == nullptr) {
        if (first != nullptr) lastError = ENOMEM;
        closedir(folder);
        return INVALID_HANDLE_VALUE;
    }
    FillEntry(*search, first, data);
    return search;
}

int FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    Search* search = static_cast<Search*>(handle);
    lastError = 0;
    if (search->folder == nullptr) return 0;
    errno = 0;
    const dirent* entry = InjectedFailure(FaultCall::List) ? nullptr : readdir(search->folder);
    if (entry == nullptr) {
        lastError = errno;  // 0 at the end of the folder
        return 0;
    }
    FillEntry(*search, entry, data);
    return 1;
}

int LastFileError() { return lastError; }

bool FindFolderId(HANDLE handle, FolderId* id) {
    const Search* search = static_cast<const Search*>(handle);
    struct stat info;
    if (search->folder == nullptr || fstat(dirfd(search->folder), &info) != 0) return false;
    id->device = static_cast<std::uint64_t>(info.st_dev);
    id->inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

int FindClose(HANDLE handle) {
    Search* search = static_cast<Search*>(handle);
    if (search->folder != nullptr) closedir(search->folder);
    delete search;
    return 1;
}
