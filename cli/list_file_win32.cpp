// The new list beside the old one, through _wopen(_O_EXCL), _commit and MoveFileExW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "list_file.h"
#include "new_lists.h"
#include "wide_path.h"

namespace {

std::wstring Wide(const std::string& path) {
    std::u16string units(path.size() + 1, u'\0');
    std::size_t length = 0;
    if (!platform::Utf8ToUtf16(path.c_str(), units.data(), units.size(), &length)) return {};
    return std::wstring(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(length));
}

// The list's folder ("" for the working folder, else ending in a separator) and its name.
struct ListPlace {
    std::string folder;
    std::string name;
};

ListPlace PlaceOf(const std::string& list) {
    const std::size_t slash = list.find_last_of("/\\");
    if (slash == std::string::npos) return {"", list};
    return {list.substr(0, slash + 1), list.substr(slash + 1)};
}

// The name of the new file: beside the list, and telling whose it is.
std::string ReplacementName(const ListPlace& place, unsigned attempt) {
    return place.folder + NewListPrefix(place.name.c_str()) +
           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
}

std::string Narrow(const wchar_t* name) {
    char text[MAX_PATH * 3 + 1];
    return platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(name), text, sizeof text) ? text
                                                                                             : "";
}

// Whether the process `id` has ended: it can no longer be opened. This process has made no
// new list yet: one named by its id is a dead one's.
bool Ended(unsigned long id) {
    if (id == GetCurrentProcessId()) return true;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process != nullptr) {
        CloseHandle(process);
        return false;
    }
    return GetLastError() == ERROR_INVALID_PARAMETER;
}

// Removes the new files beside the list that runs left behind when they were killed before
// they could remove them: files named as ReplacementName names them, by a process that has
// ended.
void RemoveLeftovers(const ListPlace& place) {
    const std::string prefix = NewListPrefix(place.name.c_str());
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Wide(place.folder + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0) {
            continue;
        }
        const std::string name = Narrow(found.cFileName);
        const unsigned long writer = NewListWriter(name.c_str(), prefix.c_str());
        if (writer != 0 && Ended(writer)) _wunlink(Wide(place.folder + name).c_str());
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
}

int ErrnoOfLastError() { return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO; }

}  // namespace

bool CreateReplacement(const char* list, ReplacementFile& file) {
    if (Wide(list).empty()) {
        errno = EINVAL;
        return false;
    }
    const ListPlace place = PlaceOf(list);
    RemoveLeftovers(place);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        file.path = ReplacementName(place, attempt);
        const std::wstring path = Wide(file.path);
        const int fd =
            _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        file.stream = _fdopen(fd, "wb");
        if (file.stream != nullptr) return true;
        const int error = errno;
        _close(fd);
        _wunlink(path.c_str());
        errno = error;
        return false;
    }
    return false;
}

// A link that leads nowhere is rare on Windows, where making one takes privileges: it is
// replaced by the list.
bool DanglingLinkTarget(const char* list, std::string& target) {
    target = list;
    return true;
}

bool CommitReplacement(ReplacementFile& file, const char* list) {
    bool written = std::fflush(file.stream) == 0 && _commit(_fileno(file.stream)) == 0;
    int error = errno;
    if (std::fclose(file.stream) != 0 && written) {
        written = false;
        error = errno;
    }
    file.stream = nullptr;
    const std::wstring path = Wide(file.path);
    if (written && MoveFileExW(path.c_str(), Wide(list).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (written) error = ErrnoOfLastError();
    _wunlink(path.c_str());
    errno = error;
    return false;
}

void DiscardReplacement(ReplacementFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    _wunlink(Wide(file.path).c_str());
}
