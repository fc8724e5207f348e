// Reading a file's metadata through GetFileInformationByHandle. Windows keeps no POSIX owners:
// they read 0 on both sides; the permission bits say what the C library's stat says, 0444 for
// a read-only file and 0666 for any other, and the attributes are kept beside them.
#include <windows.h>

#include <cerrno>

#include "file_metadata.h"
#include "win32_path.h"

namespace platform {

bool ReadFileMetadata(const char* path, bool followLinks, FileMetadata& out) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const HANDLE file =
        OpenForAttributes(wide.text, followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!read) {
        errno = EIO;
        return false;
    }
    constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    out.attributes = info.dwFileAttributes & kShown;
    out.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    // 100-nanosecond ticks since 1601 to seconds and nanoseconds since 1970.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
    const std::int64_t since = static_cast<std::int64_t>(ticks - kEpochTicks);
    out.mtimeSeconds = since / 10000000;
    out.mtimeNanoseconds = static_cast<std::int32_t>(since % 10000000 * 100);
    out.links = info.nNumberOfLinks;
    out.symbolicLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

FolderMetadata::FolderMetadata(const char*) {}

FolderMetadata::~FolderMetadata() = default;

bool FolderMetadata::Read(const char*, const char* path, bool followLinks,
                          FileMetadata& out) const {
    return ReadFileMetadata(path, followLinks, out);
}

std::string ReadExtendedAttributes(const char*, bool) { return {}; }

std::string ReadAccessControl(const char*, bool) { return {}; }

std::string UserName(std::uint32_t) { return {}; }

std::string GroupName(std::uint32_t) { return {}; }

KeptMetadata MetadataKeptAt(const char*) { return {}; }

}  // namespace platform
