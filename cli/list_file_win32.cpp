// The new list beside the old one, through _wopen(_O_EXCL), _commit and MoveFileExW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "list_file.h"
#include "wide_path.h"

namespace {

std::wstring Wide(const std::string& path) {
    std::u16string units(path.size() + 1, u'\0');
    std::size_t length = 0;
    if (!platform::Utf8ToUtf16(path.c_str(), units.data(), units.size(), &length)) return {};
    return std::wstring(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(length));
}

// The name of the new file: beside the list, and telling whose it is.
std::string ReplacementName(const std::string& list, unsigned attempt) {
    const std::size_t slash = list.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : list.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? list : list.substr(slash + 1);
    return folder + "." + name + ".new-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(attempt);
}

int ErrnoOfLastError() { return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO; }

}  // namespace

bool CreateReplacement(const char* list, ReplacementFile& file) {
    if (Wide(list).empty()) {
        errno = EINVAL;
        return false;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        file.path = ReplacementName(list, attempt);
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
