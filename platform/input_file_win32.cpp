// Win32 implementation of the comparison reads, with unbuffered reads from the device.
#include <cerrno>
#include <cstring>

#include "fault_injection.h"
#include "file_system.h"
#include "input_file.h"
#include "sector_alignment.h"
#include "win32_api.h"
#include "win32_error.h"
#include "win32_path.h"

namespace {

// One ReadFile asks for at most this much, a multiple of every sector size.
constexpr std::size_t kLargestRequest = std::size_t{1} << 30;

// The sector size of the volume that holds `path`, or 0 when it cannot be told.
std::size_t SectorSizeOf(const WidePath& path) {
    WidePath volume;
    if (win32::GetVolumePathNameW(path.text, volume.text, kWidePathCapacity) == 0) return 0;
    win32::Dword sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (win32::GetDiskFreeSpaceW(volume.text, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                 &clusters) == 0) {
        return 0;
    }
    return bytesPerSector;
}

win32::Handle OpenForReading(const WidePath& path, win32::Dword flags) {
    return win32::CreateFileW(path.text, win32::kGenericRead, win32::kShareAll, nullptr,
                              win32::kOpenExisting, flags, nullptr);
}

// True when the path itself (not followed) is a reparse point: a symbolic link or a junction.
bool IsReparsePoint(const WidePath& path) {
    const win32::Dword attributes = win32::GetFileAttributesW(path.text);
    return attributes != win32::kInvalidFileAttributes &&
           (attributes & win32::kAttributeReparsePoint) != 0;
}

// The reparse data of a link (its tag and target, as the file system stores them) into
// `data`; 0 when the path is no link or cannot be read.
win32::Dword ReparseData(const char* path, unsigned char* data) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) return 0;
    const win32::Handle link = OpenForAttributes(wide.text, win32::kFlagOpenReparsePoint);
    if (link == win32::kInvalidHandle) return 0;
    win32::Dword length = 0;
    if (win32::DeviceIoControl(link, win32::kFsctlGetReparsePoint, nullptr, 0, data,
                               win32::kMaximumReparseDataSize, &length, nullptr) == 0) {
        length = 0;
    }
    win32::CloseHandle(link);
    return length;
}

}  // namespace

FileKind QueryFileKind(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        WidePath wide;
        return ToWidePath(path, &wide) && IsReparsePoint(wide) ? FileKind::DanglingLink
                                                               : FileKind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
}

bool SameLinkTarget(const char* a, const char* b) {
    unsigned char dataA[win32::kMaximumReparseDataSize];
    unsigned char dataB[win32::kMaximumReparseDataSize];
    const win32::Dword lengthA = ReparseData(a, dataA);
    return lengthA > 0 && ReparseData(b, dataB) == lengthA &&
           std::memcmp(dataA, dataB, lengthA) == 0;
}

std::uint64_t BlockDeviceSize(const char*) {
    return 0;  // a disk is verified through its drive letter's folder, never as \\.\PhysicalDrive
}

InputFile::~InputFile() {
    if (handle_ != win32::kInvalidHandle) win32::CloseHandle(handle_);
}

bool InputFile::Open(const char* path, ReadSource source) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) {
        error_ = ENAMETOOLONG;
        return false;
    }
    win32::Handle handle = win32::kInvalidHandle;
    direct_ = false;
    const bool injected = InjectedFailure(FaultCall::Open);
    if (injected) error_ = errno;
    if (!injected && source == ReadSource::Device) {
        alignment_ = SectorSizeOf(wide);
        if (SectorSizeFits(alignment_)) {
            handle = OpenForReading(wide, win32::kFlagNoBuffering);
            direct_ = handle != win32::kInvalidHandle;
        }
        // Without unbuffered reads there is no way to show the bytes come from the medium.
        throughCache_ = !direct_;
    }
    if (!injected && handle == win32::kInvalidHandle) {
        handle = OpenForReading(wide, win32::kFlagSequentialScan);
        if (handle == win32::kInvalidHandle) error_ = ErrnoFromWin32(win32::GetLastError());
    }
    if (handle == win32::kInvalidHandle) return false;
    // A console, a pipe or a device opened by its name is never read: it could block or
    // never end.
    std::int64_t size = 0;
    const bool statusRead = !InjectedFailure(FaultCall::Status) &&
                            win32::GetFileSizeEx(handle, &size) != 0 && size >= 0;
    if (!statusRead || win32::GetFileType(handle) != win32::kFileTypeDisk) {
        error_ = !statusRead ? (errno != 0 ? errno : EIO) : ENODEV;
        win32::CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    size_ = static_cast<std::uint64_t>(size);
    position_ = 0;
    return true;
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
        win32::Dword got = 0;
        if (win32::ReadFile(handle_, out + done, static_cast<win32::Dword>(want), &got, nullptr) ==
            0) {
            const win32::Dword error = win32::GetLastError();
            if (error == win32::kErrorHandleEof) {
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
        win32::Overlapped at{};
        at.offset = static_cast<win32::Dword>((offset + done) & 0xFFFFFFFFu);
        at.offsetHigh = static_cast<win32::Dword>((offset + done) >> 32);
        win32::Dword got = 0;
        if (win32::ReadFile(handle_, out + done, static_cast<win32::Dword>(want), &got, &at) == 0) {
            const win32::Dword error = win32::GetLastError();
            if (error != win32::kErrorHandleEof) Fail(ErrnoFromWin32(error));
            break;
        }
        if (got == 0) break;
        done += got;
        // As in Read: a short unbuffered read is the end of the file.
        if (direct_ && got % alignment_ != 0) break;
    }
    return done;
}
