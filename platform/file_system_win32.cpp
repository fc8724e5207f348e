// Win32 implementation of the file-system services: UTF-8 paths converted at the edge, the W
// functions below.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "fault_injection.h"
#include "file_system.h"
#include "win32_error.h"
#include "win32_path.h"

namespace platform {

// An open search: a folder search, which first delivers "." and ".." of its own (as POSIX does,
// roots included: Windows gives them nowhere at a drive's root), or a single entry already
// delivered on opening.
struct SearchState {
    HANDLE find = INVALID_HANDLE_VALUE;
    EntryDetail detail = EntryDetail::Everything;
    LinkRule links = LinkRule::Follow;
    int dotsLeft = 0;
    bool folderSearch = false;
    bool pendingFirst = false;  // `first` holds an entry not yet delivered
    WIN32_FIND_DATAW first;
    WidePath folder;  // the folder with its separator, for following reparse points
};

namespace {

thread_local int lastError = 0;

// Notes the reason of the failing call, GetLastError's as an errno value, and returns `result`.
template <typename T>
T FailedWin32(T result) {
    lastError = ErrnoFromWin32(GetLastError());
    return result;
}

template <typename T>
T FailedWith(int error, T result) {
    lastError = error;
    return result;
}

static_assert(kEntryNameCapacity >= 3 * (sizeof(WIN32_FIND_DATAW::cFileName) / 2 - 1) + 1,
              "every name a search delivers fits in UTF-8");

// The status of what a path leads to, reparse points (symbolic links, junctions) followed: the
// handle opened without FILE_FLAG_OPEN_REPARSE_POINT is the target's.
bool TargetStatus(const wchar_t* path, BY_HANDLE_FILE_INFORMATION* info) {
    const HANDLE handle = OpenForAttributes(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return known;
}

void SetStatus(bool isFolder, DWORD sizeHigh, DWORD sizeLow, FolderEntry* entry) {
    entry->kind = isFolder ? EntryKind::Folder : EntryKind::File;
    entry->size = isFolder ? 0 : (std::uint64_t{sizeHigh} << 32) | sizeLow;
}

// Fills `entry` from a found entry whose full path is folder + its name (or `self` for a single
// entry). A reparse point is described by its target; one that leads nowhere is a File of size
// 0, as a dangling link is on POSIX.
void FillEntry(const WIN32_FIND_DATAW& found, const WidePath* folder, const wchar_t* self,
               EntryDetail detail, LinkRule links, FolderEntry* entry) {
    Utf16ToUtf8(reinterpret_cast<const char16_t*>(found.cFileName), entry->name,
                sizeof entry->name);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        links == LinkRule::AsEntry) {
        SetStatus(false, 0, 0, entry);
        return;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        SetStatus((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, found.nFileSizeHigh,
                  found.nFileSizeLow, entry);
        if (detail == EntryDetail::KindOnly) entry->size = 0;
        return;
    }
    WidePath joined;
    if (folder != nullptr) {
        std::size_t nameLength = 0;
        while (found.cFileName[nameLength] != L'\0') ++nameLength;
        if (folder->length + nameLength + 1 > kWidePathCapacity) {
            SetStatus(false, 0, 0, entry);
            return;
        }
        std::memcpy(joined.text, folder->text, folder->length * sizeof(wchar_t));
        std::memcpy(joined.text + folder->length, found.cFileName,
                    (nameLength + 1) * sizeof(wchar_t));
        self = joined.text;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (TargetStatus(self, &info)) {
        SetStatus((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, info.nFileSizeHigh,
                  info.nFileSizeLow, entry);
    } else {
        SetStatus(false, 0, 0, entry);
    }
}

bool IsDotName(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void FillDot(int dotsLeft, FolderEntry* entry) {
    std::strcpy(entry->name, dotsLeft == 2 ? "." : "..");
    SetStatus(true, 0, 0, entry);
}

bool IsFolderPattern(const char* pattern, std::size_t length) {
    return length >= 2 && pattern[length - 1] == '*' &&
           (pattern[length - 2] == '\\' || pattern[length - 2] == '/');
}

// FindExInfoBasic leaves out the 8.3 names, which nothing here reads: faster.
HANDLE StartFind(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
    return FindFirstFileExW(pattern, FindExInfoBasic, found, FindExSearchNameMatch, nullptr,
                            FIND_FIRST_EX_LARGE_FETCH);
}

// The attributes of what a path leads to, reparse points followed; INVALID_FILE_ATTRIBUTES
// when it cannot be reached.
DWORD TargetAttributes(const WidePath& path, WIN32_FILE_ATTRIBUTE_DATA* status) {
    if (InjectedFailure(FaultCall::Status)) return FailedWith(errno, INVALID_FILE_ATTRIBUTES);
    const wchar_t* text = path.text;
    // A share's root is only found with its trailing separator.
    WidePath withSeparator;
    if (IsUncShareRoot(reinterpret_cast<const char16_t*>(text)) && text[path.length - 1] != L'\\' &&
        path.length + 2 <= kWidePathCapacity) {
        std::memcpy(withSeparator.text, text, path.length * sizeof(wchar_t));
        withSeparator.text[path.length] = L'\\';
        withSeparator.text[path.length + 1] = L'\0';
        text = withSeparator.text;
    }
    if (GetFileAttributesExW(text, GetFileExInfoStandard, status) == 0) {
        return FailedWin32(INVALID_FILE_ATTRIBUTES);
    }
    if ((status->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!TargetStatus(text, &info)) return FailedWin32(INVALID_FILE_ATTRIBUTES);
        status->dwFileAttributes = info.dwFileAttributes;
        status->nFileSizeHigh = info.nFileSizeHigh;
        status->nFileSizeLow = info.nFileSizeLow;
    }
    return status->dwFileAttributes;
}

// Opens the search of `pattern` and delivers its first entry; null when nothing can be
// searched, with the reason in lastError.
SearchState* StartSearch(const char* pattern, FolderEntry* entry, EntryDetail detail,
                         LinkRule links) {
    const std::size_t length = std::strlen(pattern);
    SearchState* search = new (std::nothrow) SearchState{};
    if (search == nullptr) return FailedWith<SearchState*>(ENOMEM, nullptr);
    search->detail = detail;
    search->links = links;
    WidePath wide;
    if (length == 0 || !ToWidePath(pattern, &wide)) {
        delete search;
        return FailedWith<SearchState*>(length == 0 ? ENOENT : ENAMETOOLONG, nullptr);
    }
    // One entry is asked for its status, a folder is listed: each fails as its own call.
    const bool folderSearch = IsFolderPattern(pattern, length);
    if (InjectedFailure(folderSearch ? FaultCall::List : FaultCall::Status)) {
        delete search;
        return FailedWith<SearchState*>(errno, nullptr);
    }
    if (!folderSearch) {
        // One entry: the path itself, named by its last component.
        WIN32_FIND_DATAW found;
        const HANDLE find = StartFind(wide.text, &found);
        if (find == INVALID_HANDLE_VALUE) {
            delete search;
            return FailedWin32<SearchState*>(nullptr);
        }
        FindClose(find);
        FillEntry(found, nullptr, wide.text, detail, links, entry);
        return search;
    }
    search->find = StartFind(wide.text, &search->first);
    // An empty drive's root has no entry at all, not even "." (ERROR_FILE_NOT_FOUND).
    if (search->find == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
        delete search;
        return FailedWin32<SearchState*>(nullptr);
    }
    if (search->find == INVALID_HANDLE_VALUE) {
        WidePath folder = wide;
        folder.text[--folder.length] = L'\0';  // "X:\" of "X:\*"
        WIN32_FILE_ATTRIBUTE_DATA status;
        const DWORD attributes = TargetAttributes(folder, &status);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            delete search;
            return FailedWith<SearchState*>(
                attributes == INVALID_FILE_ATTRIBUTES ? lastError : ENOTDIR, nullptr);
        }
    }
    search->folderSearch = true;
    search->pendingFirst = search->find != INVALID_HANDLE_VALUE;
    search->folder = wide;
    search->folder.text[--search->folder.length] = L'\0';  // keeps the separator
    search->dotsLeft = 2;
    FillDot(search->dotsLeft--, entry);
    return search;
}

}  // namespace

PathStatus QueryPathStatus(const char* path) {
    WidePath wide;
    WIN32_FILE_ATTRIBUTE_DATA status;
    if (path[0] == '\0') return FailedWith(ENOENT, PathStatus::Unreachable);
    if (!ToWidePath(path, &wide)) return FailedWith(ENAMETOOLONG, PathStatus::Unreachable);
    const DWORD attributes = TargetAttributes(wide, &status);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathStatus::Unreachable;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathStatus::Folder : PathStatus::File;
}

std::uint64_t FileSizeAt(const char* path) {
    WidePath wide;
    WIN32_FILE_ATTRIBUTE_DATA status;
    if (!ToWidePath(path, &wide)) return FailedWith(ENAMETOOLONG, std::uint64_t{0});
    const DWORD attributes = TargetAttributes(wide, &status);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return (std::uint64_t{status.nFileSizeHigh} << 32) | status.nFileSizeLow;
}

FolderSizes::FolderSizes(const char* /*folder*/) {}

FolderSizes::~FolderSizes() = default;

std::uint64_t FolderSizes::SizeOf(const char* /*name*/, const char* path) const {
    return FileSizeAt(path);
}

FolderSearch::FolderSearch(const char* pattern, FolderEntry* entry, EntryDetail detail,
                           LinkRule links)
    : state_(StartSearch(pattern, entry, detail, links)) {}

FolderSearch::~FolderSearch() {
    if (state_ == nullptr) return;
    if (state_->find != INVALID_HANDLE_VALUE) FindClose(state_->find);
    delete state_;
}

bool FolderSearch::Next(FolderEntry* entry) {
    if (state_->dotsLeft > 0) {
        FillDot(state_->dotsLeft--, entry);
        return true;
    }
    if (state_->find == INVALID_HANDLE_VALUE) return FailedWith(0, false);
    for (;;) {
        if (InjectedFailure(FaultCall::List)) return FailedWith(errno, false);
        if (!state_->pendingFirst && FindNextFileW(state_->find, &state_->first) == 0) {
            // The end of the folder is no failure; anything else must not pass for one.
            const DWORD error = GetLastError();
            return FailedWith(error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error), false);
        }
        state_->pendingFirst = false;
        if (IsDotName(state_->first.cFileName)) continue;  // delivered already
        FillEntry(state_->first, &state_->folder, nullptr, state_->detail, state_->links, entry);
        return true;
    }
}

bool FolderSearch::FolderIdentity(FolderId* id) const {
    if (!state_->folderSearch) return false;
    // The volume's serial number and the folder's file index, as NTFS keeps them.
    BY_HANDLE_FILE_INFORMATION info;
    if (!TargetStatus(state_->folder.text, &info)) return false;
    id->device = info.dwVolumeSerialNumber;
    id->inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

int LastFileError() { return lastError; }

}  // namespace platform
