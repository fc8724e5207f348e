// Win32 implementation of the file-system services: UTF-8 paths converted at the edge, the W
// functions below.
#include <cerrno>
#include <cstring>
#include <new>

#include "fault_injection.h"
#include "file_system.h"
#include "win32_api.h"
#include "win32_error.h"
#include "win32_path.h"

namespace {

thread_local int lastError = 0;

// Notes the reason of the failing call, GetLastError's as an errno value, and returns `result`.
template <typename T>
T FailedWin32(T result) {
    lastError = ErrnoFromWin32(win32::GetLastError());
    return result;
}

template <typename T>
T FailedWith(int error, T result) {
    lastError = error;
    return result;
}

static_assert(kFindNameCapacity >= 3 * (sizeof(win32::FindDataW::name) / 2 - 1) + 1,
              "every name a search delivers fits in UTF-8");

// An open search: a folder search, which first delivers "." and ".." of its own (as POSIX does,
// roots included: Windows gives them nowhere at a drive's root), or a single entry already
// delivered by FindFirstFileA.
struct Search {
    win32::Handle find = win32::kInvalidHandle;
    FindDetail detail = FindDetail::Everything;
    int dotsLeft = 0;
    bool folderSearch = false;
    bool pendingFirst = false;  // `first` holds an entry not yet delivered
    win32::FindDataW first;
    WidePath folder;  // the folder with its separator, for following reparse points
};

// The status of what a path leads to, reparse points (symbolic links, junctions) followed: the
// handle opened without FILE_FLAG_OPEN_REPARSE_POINT is the target's.
bool TargetStatus(const wchar_t* path, win32::HandleFileInformation* info) {
    const win32::Handle handle = OpenForAttributes(path);
    if (handle == win32::kInvalidHandle) return false;
    const bool known = win32::GetFileInformationByHandle(handle, info) != 0;
    win32::CloseHandle(handle);
    return known;
}

void SetStatus(bool isFolder, win32::Dword sizeHigh, win32::Dword sizeLow, WIN32_FIND_DATAA* data) {
    data->dwFileAttributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->nFileSizeHigh = isFolder ? 0 : sizeHigh;
    data->nFileSizeLow = isFolder ? 0 : sizeLow;
}

// Fills `data` from a found entry whose full path is folder + its name (or `self` for a single
// entry). A reparse point is described by its target; one that leads nowhere is an entry
// without the directory bit and with size 0, as a dangling link is on POSIX.
void FillEntry(const win32::FindDataW& found, const WidePath* folder, const wchar_t* self,
               FindDetail detail, WIN32_FIND_DATAA* data) {
    Utf16ToUtf8(reinterpret_cast<const char16_t*>(found.name), data->cFileName,
                sizeof data->cFileName);
    if ((found.attributes & win32::kAttributeReparsePoint) == 0) {
        SetStatus((found.attributes & win32::kAttributeDirectory) != 0, found.sizeHigh,
                  found.sizeLow, data);
        if (detail == FindDetail::DirectoryBitOnly) data->nFileSizeHigh = data->nFileSizeLow = 0;
        return;
    }
    WidePath joined;
    if (folder != nullptr) {
        std::size_t nameLength = 0;
        while (found.name[nameLength] != L'\0') ++nameLength;
        if (folder->length + nameLength + 1 > kWidePathCapacity) {
            SetStatus(false, 0, 0, data);
            return;
        }
        std::memcpy(joined.text, folder->text, folder->length * sizeof(wchar_t));
        std::memcpy(joined.text + folder->length, found.name, (nameLength + 1) * sizeof(wchar_t));
        self = joined.text;
    }
    win32::HandleFileInformation info;
    if (TargetStatus(self, &info)) {
        SetStatus((info.attributes & win32::kAttributeDirectory) != 0, info.sizeHigh, info.sizeLow,
                  data);
    } else {
        SetStatus(false, 0, 0, data);
    }
}

bool IsDotName(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void FillDot(int dotsLeft, WIN32_FIND_DATAA* data) {
    std::strcpy(data->cFileName, dotsLeft == 2 ? "." : "..");
    SetStatus(true, 0, 0, data);
}

bool IsFolderPattern(const char* pattern, std::size_t length) {
    return length >= 2 && pattern[length - 1] == '*' &&
           (pattern[length - 2] == '\\' || pattern[length - 2] == '/');
}

win32::Handle StartFind(const wchar_t* pattern, win32::FindDataW* found) {
    return win32::FindFirstFileExW(pattern, win32::kFindExInfoBasic, found,
                                   win32::kFindExSearchNameMatch, nullptr,
                                   win32::kFindFirstExLargeFetch);
}

// The attributes of what a path leads to, reparse points followed; kInvalidFileAttributes when
// it cannot be reached.
win32::Dword TargetAttributes(const WidePath& path, win32::FileAttributeData* status) {
    if (InjectedFailure(FaultCall::Status)) return FailedWith(errno, win32::kInvalidFileAttributes);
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
    if (win32::GetFileAttributesExW(text, win32::kGetFileExInfoStandard, status) == 0) {
        return FailedWin32(win32::kInvalidFileAttributes);
    }
    if ((status->attributes & win32::kAttributeReparsePoint) != 0) {
        win32::HandleFileInformation info;
        if (!TargetStatus(text, &info)) return FailedWin32(win32::kInvalidFileAttributes);
        status->attributes = info.attributes;
        status->sizeHigh = info.sizeHigh;
        status->sizeLow = info.sizeLow;
    }
    return status->attributes;
}

}  // namespace

DWORD GetFileAttributesA(const char* path) {
    WidePath wide;
    win32::FileAttributeData status;
    if (path[0] == '\0') return FailedWith(ENOENT, INVALID_FILE_ATTRIBUTES);
    if (!ToWidePath(path, &wide)) return FailedWith(ENAMETOOLONG, INVALID_FILE_ATTRIBUTES);
    const win32::Dword attributes = TargetAttributes(wide, &status);
    if (attributes == win32::kInvalidFileAttributes) return INVALID_FILE_ATTRIBUTES;
    return (attributes & win32::kAttributeDirectory) != 0 ? FILE_ATTRIBUTE_DIRECTORY
                                                          : FILE_ATTRIBUTE_NORMAL;
}

std::uint64_t FileSizeAt(const char* path) {
    WidePath wide;
    win32::FileAttributeData status;
    if (!ToWidePath(path, &wide)) return FailedWith(ENAMETOOLONG, std::uint64_t{0});
    const win32::Dword attributes = TargetAttributes(wide, &status);
    if (attributes == win32::kInvalidFileAttributes ||
        (attributes & win32::kAttributeDirectory) != 0) {
        return 0;
    }
    return (std::uint64_t{status.sizeHigh} << 32) | status.sizeLow;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data, FindDetail detail) {
    const std::size_t length = std::strlen(pattern);
    Search* search = new (std::nothrow) Search{};
    if (search == nullptr) return FailedWith(ENOMEM, INVALID_HANDLE_VALUE);
    search->detail = detail;
    WidePath wide;
    if (length == 0 || !ToWidePath(pattern, &wide)) {
        delete search;
        return FailedWith(length == 0 ? ENOENT : ENAMETOOLONG, INVALID_HANDLE_VALUE);
    }
    // One entry is asked for its status, a folder is listed: each fails as its own call.
    const bool folderSearch = IsFolderPattern(pattern, length);
    if (InjectedFailure(folderSearch ? FaultCall::List : FaultCall::Status)) {
        delete search;
        return FailedWith(errno, INVALID_HANDLE_VALUE);
    }
    if (!folderSearch) {
        // One entry: the path itself, named by its last component.
        win32::FindDataW found;
        const win32::Handle find = StartFind(wide.text, &found);
        if (find == win32::kInvalidHandle) {
            delete search;
            return FailedWin32(INVALID_HANDLE_VALUE);
        }
        win32::FindClose(find);
        FillEntry(found, nullptr, wide.text, detail, data);
        return search;
    }
    search->find = StartFind(wide.text, &search->first);
    // An empty drive's root has no entry at all, not even "." (ERROR_FILE_NOT_FOUND).
    if (search->find == win32::kInvalidHandle &&
        win32::GetLastError() != win32::kErrorFileNotFound) {
        delete search;
        return FailedWin32(INVALID_HANDLE_VALUE);
    }
    if (search->find == win32::kInvalidHandle) {
        WidePath folder = wide;
        folder.text[--folder.length] = L'\0';  // "X:\" of "X:\*"
        win32::FileAttributeData status;
        const win32::Dword attributes = TargetAttributes(folder, &status);
        if (attributes == win32::kInvalidFileAttributes ||
            (attributes & win32::kAttributeDirectory) == 0) {
            delete search;
            return FailedWith(attributes == win32::kInvalidFileAttributes ? lastError : ENOTDIR,
                              INVALID_HANDLE_VALUE);
        }
    }
    search->folderSearch = true;
    search->pendingFirst = search->find != win32::kInvalidHandle;
    search->folder = wide;
    search->folder.text[--search->folder.length] = L'\0';  // keeps the separator
    search->dotsLeft = 2;
    FillDot(search->dotsLeft--, data);
    return search;
}

int FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    Search* search = static_cast<Search*>(handle);
    if (search->dotsLeft > 0) {
        FillDot(search->dotsLeft--, data);
        return 1;
    }
    if (search->find == win32::kInvalidHandle) return FailedWith(0, 0);
    for (;;) {
        if (InjectedFailure(FaultCall::List)) return FailedWith(errno, 0);
        if (!search->pendingFirst && win32::FindNextFileW(search->find, &search->first) == 0) {
            // The end of the folder is no failure; anything else must not pass for one.
            const win32::Dword error = win32::GetLastError();
            return FailedWith(error == win32::kErrorNoMoreFiles ? 0 : ErrnoFromWin32(error), 0);
        }
        search->pendingFirst = false;
        if (IsDotName(search->first.name)) continue;  // delivered already
        FillEntry(search->first, &search->folder, nullptr, search->detail, data);
        return 1;
    }
}

bool FindFolderId(HANDLE handle, FolderId* id) {
    const Search* search = static_cast<const Search*>(handle);
    if (!search->folderSearch) return false;
    // The volume's serial number and the folder's file index, as NTFS keeps them.
    win32::HandleFileInformation info;
    if (!TargetStatus(search->folder.text, &info)) return false;
    id->device = info.volumeSerial;
    id->inode = (std::uint64_t{info.indexHigh} << 32) | info.indexLow;
    return true;
}

int FindClose(HANDLE handle) {
    Search* search = static_cast<Search*>(handle);
    if (search->find != win32::kInvalidHandle) win32::FindClose(search->find);
    delete search;
    return 1;
}

int LastFileError() { return lastError; }
