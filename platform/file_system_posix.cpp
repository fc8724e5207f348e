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

namespace platform {

// An open search: a folder stream, or none for a single entry already delivered on opening.
struct SearchState {
    DIR* folder = nullptr;
    EntryDetail detail = EntryDetail::Everything;
    LinkRule links = LinkRule::Follow;
};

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

// A file's size as its status gives it; a folder has none.
std::uint64_t SizeOfStatus(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
}

void FillFromStatus(const struct stat& info, FolderEntry* entry) {
    const bool isFolder = S_ISDIR(info.st_mode);
    entry->kind = isFolder ? EntryKind::Folder : EntryKind::File;
    entry->size = SizeOfStatus(info);
    entry->regular = S_ISREG(info.st_mode);
}

// A name that does not fit cannot occur on POSIX (NAME_MAX is 255), but is cut safely rather
// than written past the record.
void CopyName(const char* name, FolderEntry* entry) {
    const std::size_t length = strnlen(name, kEntryNameCapacity - 1);
    std::memcpy(entry->name, name, length);
    entry->name[length] = '\0';
}

void FillEntry(const SearchState& search, const dirent* found, FolderEntry* entry) {
    CopyName(found->d_name, entry);
    entry->size = 0;
    entry->regular = false;
    entry->serial = 0;
    // A folder has no size to ask for; a file's size is asked for only when wanted.
    if (found->d_type == DT_DIR ||
        (search.detail == EntryDetail::KindOnly && found->d_type == DT_REG)) {
        entry->kind = found->d_type == DT_DIR ? EntryKind::Folder : EntryKind::File;
        entry->regular = found->d_type == DT_REG;
        if (entry->regular) entry->serial = static_cast<std::uint64_t>(found->d_ino);
        return;
    }
    const bool asEntry = search.links == LinkRule::AsEntry;
    if (asEntry && found->d_type == DT_LNK) {
        entry->kind = EntryKind::File;
        return;
    }
    struct stat info;
    if (!InjectedFailure(FaultCall::Status) && fstatat(dirfd(search.folder), found->d_name, &info,
                                                       asEntry ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
        FillFromStatus(info, entry);
        if (S_ISLNK(info.st_mode)) entry->size = 0;
    } else {
        entry->kind = EntryKind::File;  // a link that leads nowhere
    }
}

bool IsFolderPattern(const char* pattern, std::size_t length) {
    return length >= 2 && pattern[length - 1] == '*' && pattern[length - 2] == kPathSeparator;
}

// Opens the search of `pattern` and delivers its first entry; null when nothing can be
// searched, with the reason in lastError.
SearchState* StartSearch(const char* pattern, FolderEntry* entry, EntryDetail detail,
                         LinkRule links) {
    const std::size_t length = std::strlen(pattern);
    if (!IsFolderPattern(pattern, length)) {
        // One entry: the path itself, named by its last component.
        struct stat info;
        if (length == 0) {
            lastError = ENOENT;
            return nullptr;
        }
        if (Stat(pattern, &info) != 0) return Failed<SearchState*>(nullptr);
        const char* slash = std::strrchr(pattern, kPathSeparator);
        CopyName(slash != nullptr && slash[1] != '\0' ? slash + 1 : pattern, entry);
        FillFromStatus(info, entry);
        return new (std::nothrow) SearchState{};
    }

    // The folder is the pattern without its separator and asterisk, so that a folder path of
    // the longest length the system takes is opened; "/*" keeps its separator: the root.
    char folderPath[kMaxPathBytes + 1];
    const std::size_t folderLength = length == 2 ? 1 : length - 2;
    if (folderLength > static_cast<std::size_t>(kMaxPathBytes)) {
        lastError = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(folderPath, pattern, folderLength);
    folderPath[folderLength] = '\0';
    DIR* folder = InjectedFailure(FaultCall::List) ? nullptr : opendir(folderPath);
    if (folder == nullptr) return Failed<SearchState*>(nullptr);
    errno = 0;
    const dirent* first = InjectedFailure(FaultCall::List) ? nullptr : readdir(folder);
    // A folder without even "." is one that cannot be read, whatever errno says.
    lastError = first == nullptr ? (errno != 0 ? errno : ENOENT) : 0;
    SearchState* search =
        first != nullptr ? new (std::nothrow) SearchState{folder, detail, links} : nullptr;
    if (search == nullptr) {
        if (first != nullptr) lastError = ENOMEM;
        closedir(folder);
        return nullptr;
    }
    FillEntry(*search, first, entry);
    return search;
}

}  // namespace

PathStatus QueryPathStatus(const char* path) {
    struct stat info;
    if (path[0] == '\0') {
        lastError = ENOENT;
        return PathStatus::Unreachable;
    }
    if (Stat(path, &info) != 0) return Failed(PathStatus::Unreachable);
    return S_ISDIR(info.st_mode) ? PathStatus::Folder : PathStatus::File;
}

std::uint64_t FileSizeAt(const char* path) {
    struct stat info;
    if (Stat(path, &info) != 0) return Failed(std::uint64_t{0});
    return SizeOfStatus(info);
}

FolderSizes::FolderSizes(const char* folder)
    : folder_(open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderSizes::~FolderSizes() {
    if (folder_ >= 0) close(folder_);
}

std::uint64_t FolderSizes::SizeOf(const char* name, const char* path) const {
    if (folder_ < 0) return FileSizeAt(path);
    struct stat info;
    if (InjectedFailure(FaultCall::Status) || fstatat(folder_, name, &info, 0) != 0) {
        return Failed(std::uint64_t{0});
    }
    return SizeOfStatus(info);
}

FolderSearch::FolderSearch(const char* pattern, FolderEntry* entry, EntryDetail detail,
                           LinkRule links)
    : state_(StartSearch(pattern, entry, detail, links)) {}

FolderSearch::~FolderSearch() {
    if (state_ == nullptr) return;
    if (state_->folder != nullptr) closedir(state_->folder);
    delete state_;
}

bool FolderSearch::Next(FolderEntry* entry) {
    lastError = 0;
    if (state_->folder == nullptr) return false;
    errno = 0;
    const dirent* found = InjectedFailure(FaultCall::List) ? nullptr : readdir(state_->folder);
    if (found == nullptr) {
        lastError = errno;  // 0 at the end of the folder
        return false;
    }
    FillEntry(*state_, found, entry);
    return true;
}

bool FolderSearch::FolderIdentity(FolderId* id) const {
    struct stat info;
    if (state_->folder == nullptr || fstat(dirfd(state_->folder), &info) != 0) return false;
    id->device = static_cast<std::uint64_t>(info.st_dev);
    id->inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

int LastFileError() { return lastError; }

}  // namespace platform
