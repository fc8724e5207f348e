// Win32 implementation of the comparison reads, with unbuffered reads from the device.
#include <windows.h>
#include <winioctl.h>

#include <cerrno>
#include <cstring>

#include "fault_injection.h"
#include "file_system.h"
#include "input_file.h"
#include "sector_alignment.h"
#include "win32_error.h"
#include "win32_path.h"

namespace platform {

namespace {

// One ReadFile asks for at most this much, a multiple of every sector size.
constexpr std::size_t kLargestRequest = std::size_t{1} << 30;

// The sector size of the volume that holds `path`, or 0 when it cannot be told.
std::size_t SectorSizeOf(const WidePath& path) {
    WidePath volume;
    if (GetVolumePathNameW(path.text, volume.text, kWidePathCapacity) == 0) return 0;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceW(volume.text, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                          &clusters) == 0) {
        return 0;
    }
    return bytesPerSector;
}

HANDLE OpenForReading(const WidePath& path, DWORD flags) {
    return CreateFileW(path.text, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// True when the path itself (not followed) is a reparse point: a symbolic link or a junction.
bool IsReparsePoint(const WidePath& path) {
    const DWORD attributes = GetFileAttributesW(path.text);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The reparse data of a link (its tag and target, as the file system stores them) into
// `data`; 0 when the path is no link or cannot be read.
DWORD ReparseData(const char* path, unsigned char* data) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) return 0;
    const HANDLE link = OpenForAttributes(wide.text, FILE_FLAG_OPEN_REPARSE_POINT);
    if (link == INVALID_HANDLE_VALUE) return 0;
    DWORD length = 0;
    if (DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data,
                        MAXIMUM_REPARSE_DATA_BUFFER_SIZE, &length, nullptr) == 0) {
        length = 0;
    }
    CloseHandle(link);
    return length;
}

// The size and last write time of an open file; the time counts 100 ns from 1601 on.
FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    constexpr std::int64_t kFrom1601To1970 = 116'444'736'000'000'000;  // in 100 ns
    const std::int64_t ticks =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return {
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow),
        (ticks - kFrom1601To1970) * 100};
}

}  // namespace

FileKind QueryFileKind(const char* path) {
    const PathStatus status = QueryPathStatus(path);
    if (status == PathStatus::Unreachable) {
        WidePath wide;
        return ToWidePath(path, &wide) && IsReparsePoint(wide) ? FileKind::DanglingLink
                                                               : FileKind::Missing;
    }
    return status == PathStatus::Folder ? FileKind::Directory : FileKind::Regular;
}

bool SameLinkTarget(const char* a, const char* b) {
    unsigned char dataA[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    unsigned char dataB[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    const DWORD lengthA = ReparseData(a, dataA);
    return lengthA > 0 && ReparseData(b, dataB) == lengthA &&
           std::memcmp(dataA, dataB, lengthA) == 0;
}

bool IsLink(const char* path) {
    WidePath wide;
    return ToWidePath(path, &wide) && IsReparsePoint(wide);
}

long ReadLinkText(const char* path, char* out, std::size_t capacity) {
    unsigned char data[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    const DWORD length = ReparseData(path, data);
    if (length == 0 || length >= capacity) return -1;
    std::memcpy(out, data, length);
    return static_cast<long>(length);
}

std::uint64_t DeviceNumberOf(const char*) {
    return 0;  // a Windows folder holds no device nodes
}

std::uint64_t BlockDeviceSize(const char*) {
    return 0;  // a disk is verified through its drive letter's folder, never as \\.\PhysicalDrive
}

InputFile::~InputFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool InputFile::Open(const char* path, ReadSource source) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) {
        error_ = ENAMETOOLONG;
        return false;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    direct_ = false;
    const bool injected = InjectedFailure(FaultCall::Open);
    if (injected) error_ = errno;
    if (!injected && source == ReadSource::Device) {
        alignment_ = SectorSizeOf(wide);
        if (SectorSizeFits(alignment_)) {
            handle = OpenForReading(wide, FILE_FLAG_NO_BUFFERING);
            direct_ = handle != INVALID_HANDLE_VALUE;
        }
        // Without unbuffered reads there is no way to show the bytes come from the medium.
        throughCache_ = !direct_;
    }
    if (!injected && handle == INVALID_HANDLE_VALUE) {
        handle = OpenForReading(wide, FILE_FLAG_SEQUENTIAL_SCAN);
        if (handle == INVALID_HANDLE_VALUE) error_ = ErrnoFromWin32(GetLastError());
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    // A console, a pipe or a device opened by its name is never read: it could block or
    // never end.
    LARGE_INTEGER size{};
    const bool statusRead = !InjectedFailure(FaultCall::Status) &&
                            GetFileSizeEx(handle, &size) != 0 && size.QuadPart >= 0;
    if (!statusRead || GetFileType(handle) != FILE_TYPE_DISK) {
        error_ = !statusRead ? (errno != 0 ? errno : EIO) : ENODEV;
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    BY_HANDLE_FILE_INFORMATION info;
    identityKnown_ = GetFileInformationByHandle(handle, &info) != 0;
    if (identityKnown_) {
        device_ = info.dwVolumeSerialNumber;
        inode_ = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        opened_ = StampOf(info);
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    position_ = 0;
    return true;
}

FileStamp StampAt(const char* path) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) return {};
    // Attributes alone, shared with every other opener, as a status is asked.
    const HANDLE handle = CreateFileW(wide.text, FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known ? StampOf(info) : FileStamp{};
}

FileStamp InputFile::CurrentStamp() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle_ == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle_, &info) == 0) {
        return {};
    }
    return StampOf(info);
}

bool InputFile::CachedAt(std::uint64_t) {
    return false;  // Windows tells no one which pages its cache holds
}

void InputFile::ReadAhead(std::uint64_t, std::size_t) {
    // FILE_FLAG_SEQUENTIAL_SCAN already has the cache read ahead of a file read in order.
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count && !atEnd_) {
        std::size_t want = count - done;
        if (want > kLargestRequest) want = kLargestRequest;
        if (direct_ && !IsSectorAligned(out + done, want, position_, alignment_)) {
            Fail(EINVAL);  // Windows itself would fail it; Wine would not
            break;
        }
        if (InjectedFailure(FaultCall::Read)) {
            Fail(errno);
            break;
        }
        DWORD got = 0;
        if (ReadFile(handle_, out + done, static_cast<DWORD>(want), &got, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                atEnd_ = true;
            } else {
                Fail(ErrnoFromWin32(error));
            }
            break;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        done += got;
        position_ += got;
        // An unbuffered read is short only at the end of the file, and the next request
        // would start at an offset the device cannot read from.
        if (direct_ && got % alignment_ != 0) atEnd_ = true;
    }
    // A file made to end before its last byte ends where it was made to.
    if (const std::size_t kept = WithinEnd(position_ - done, done); kept < done) {
        done = kept;
        atEnd_ = true;
    }
    return done;
}

std::size_t InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::size_t want = count - done;
        if (want > kLargestRequest) want = kLargestRequest;
        if (direct_ && !IsSectorAligned(out + done, want, offset + done, alignment_)) {
            Fail(EINVAL);  // Windows itself would fail it; Wine would not
            break;
        }
        if (InjectedFailure(FaultCall::Read)) {
            Fail(errno);
            break;
        }
        // The offset goes with the request, so threads reading ranges of one file at once do
        // not share a file position.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        if (ReadFile(handle_, out + done, static_cast<DWORD>(want), &got, &at) == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_HANDLE_EOF) Fail(ErrnoFromWin32(error));
            break;
        }
        if (got == 0) break;
        done += got;
        // As in Read: a short unbuffered read is the end of the file.
        if (direct_ && got % alignment_ != 0) break;
    }
    return WithinEnd(offset, done);
}

}  // namespace platform
