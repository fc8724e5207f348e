// POSIX implementation of the comparison reads, with reads from the device on Linux.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fault_injection.h"
#include "input_file.h"

namespace platform {

namespace {

// File systems that keep their files in memory: there is no medium below the cache.
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kRamfsMagic = 0x858458f6;

bool FileSystemHasMedium(int fd) {
    struct statfs info;
    if (fstatfs(fd, &info) != 0) return false;
    return info.f_type != kTmpfsMagic && info.f_type != kRamfsMagic;
}

// True when none of the file's pages is in the page cache.
bool NoPageCached(int fd, std::uint64_t size) {
    if (size == 0) return true;
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return false;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    bool none = mincore(map, size, resident.data()) == 0;
    for (std::size_t i = 0; none && i < resident.size(); ++i) none = (resident[i] & 1) == 0;
    munmap(map, size);
    return none;
}

// A number read from a small sysfs file, or 0.
unsigned long ReadSysNumber(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long value = 0;
    if (got <= 0 || std::sscanf(text, "%lu", &value) != 1) return 0;
    return value;
}

// The logical block size of the block device a file lives on, from sysfs: the device's own
// queue, or its parent's for a partition. 0 when there is none to be found (a network or
// virtual file system).
unsigned long LogicalBlockSize(dev_t device) {
    char path[96];
    std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/queue/logical_block_size", major(device),
                  minor(device));
    if (const unsigned long size = ReadSysNumber(path); size != 0) return size;
    std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/../queue/logical_block_size",
                  major(device), minor(device));
    return ReadSysNumber(path);
}

// The alignment that direct reads of an open file need, for both the buffer and the offset:
// the kernel's own figures where it gives them (statx, Linux 6.1 and later; 0 there means the
// file cannot be read directly), else the device's logical block size, else kDeviceAlignment.
std::size_t DirectReadAlignment(int fd, dev_t device) {
    struct statx info;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &info) == 0 &&
        (info.stx_mask & STATX_DIOALIGN) != 0) {
        if (info.stx_dio_offset_align == 0) return 0;
        return info.stx_dio_offset_align > info.stx_dio_mem_align ? info.stx_dio_offset_align
                                                                  : info.stx_dio_mem_align;
    }
    const unsigned long block = LogicalBlockSize(device);
    return block != 0 ? block : kDeviceAlignment;
}

FileStamp StampOf(const struct stat& info) {
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

FileKind QueryFileKind(const char* path) {
    struct stat info;
    if (InjectedFailure(FaultCall::Status) || stat(path, &info) != 0) {
        return lstat(path, &info) == 0 && S_ISLNK(info.st_mode) ? FileKind::DanglingLink
                                                                : FileKind::Missing;
    }
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    if (S_ISDIR(info.st_mode)) return FileKind::Directory;
    if (S_ISFIFO(info.st_mode)) return FileKind::Fifo;
    if (S_ISSOCK(info.st_mode)) return FileKind::Socket;
    if (S_ISCHR(info.st_mode)) return FileKind::CharacterDevice;
    return FileKind::BlockDevice;
}

bool SameLinkTarget(const char* a, const char* b) {
    char targetA[PATH_MAX + 1];
    char targetB[PATH_MAX + 1];
    const long lengthA = ReadLinkText(a, targetA, sizeof targetA);
    return lengthA >= 0 && ReadLinkText(b, targetB, sizeof targetB) == lengthA &&
           std::memcmp(targetA, targetB, static_cast<std::size_t>(lengthA)) == 0;
}

bool IsLink(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

long ReadLinkText(const char* path, char* out, std::size_t capacity) {
    const ssize_t length = readlink(path, out, capacity);
    return length >= 0 && static_cast<std::size_t>(length) < capacity ? static_cast<long>(length)
                                                                      : -1;
}

std::uint64_t DeviceNumberOf(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) return 0;
    return static_cast<std::uint64_t>(info.st_rdev);
}

std::uint64_t BlockDeviceSize(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    std::uint64_t size = 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode) || ioctl(fd, BLKGETSIZE64, &size) != 0) {
        size = 0;
    }
    close(fd);
    return size;
}

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);  // never retried: the descriptor is gone even on EINTR
}

bool InputFile::Open(const char* path, ReadSource source) {
    // O_NONBLOCK keeps a path that became a FIFO since it was looked at from blocking the
    // open; the type is then checked on the open descriptor itself.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    direct_ = source == ReadSource::Device;
    for (int interrupted = 0;;) {
        fd = InjectedFailure(FaultCall::Open) ? -1 : open(path, flags | (direct_ ? O_DIRECT : 0));
        if (fd >= 0) break;
        if (errno == EINTR && ++interrupted < kInterruptedTries) continue;
        if (direct_ && errno == EINVAL) {  // the file system refuses direct reads
            direct_ = false;
            continue;
        }
        error_ = errno;
        return false;
    }
    struct stat info;
    const bool statusRead = !InjectedFailure(FaultCall::Status) && fstat(fd, &info) == 0;
    if (!statusRead || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))) {
        // What is no longer a regular file or a disk (a folder now, or a FIFO) cannot be
        // compared.
        error_ = !statusRead ? errno : S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        close(fd);
        return false;
    }
    // A block device's size is not in its status but asked of the device.
    std::uint64_t deviceSize = 0;
    if (S_ISBLK(info.st_mode) && ioctl(fd, BLKGETSIZE64, &deviceSize) != 0) {
        error_ = errno;
        close(fd);
        return false;
    }
    fd_ = fd;
    device_ = static_cast<std::uint64_t>(info.st_dev);
    inode_ = static_cast<std::uint64_t>(info.st_ino);
    identityKnown_ = true;
    blockDevice_ = S_ISBLK(info.st_mode);
    size_ = blockDevice_ ? deviceSize : static_cast<std::uint64_t>(info.st_size);
    opened_ = StampOf(info);
    if (direct_) alignment_ = DirectReadAlignment(fd_, blockDevice_ ? info.st_rdev : info.st_dev);
    const bool alignmentFits =
        alignment_ != 0 && alignment_ <= kDeviceAlignment && kDeviceAlignment % alignment_ == 0;
    if (source == ReadSource::Device && (!direct_ || !alignmentFits || !HasMediumBelowCache())) {
        FallBackToDroppedCache();
    }
    return true;
}

FileStamp StampAt(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return {};
    return StampOf(info);
}

FileStamp InputFile::CurrentStamp() const {
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0) return {};
    return StampOf(info);
}

void InputFile::FallBackToDroppedCache() {
    if (direct_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_DIRECT);
    direct_ = false;
    // Write back what is dirty, so that dropping the pages loses nothing and the next read
    // comes from the medium; then check that no page stayed behind.
    fdatasync(fd_);
    posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    throughCache_ = !HasMediumBelowCache() || !NoPageCached(fd_, size_);
}

void InputFile::ReadAhead(std::uint64_t offset, std::size_t count) {
    // Only a hint: a file system that ignores it costs the next read nothing.
    if (!direct_) {
        posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(count),
                      POSIX_FADV_WILLNEED);
    }
}

bool InputFile::CachedAt(std::uint64_t offset) {
#ifdef RWF_NOWAIT
    // A read with RWF_NOWAIT gives what the cache holds and fails with EAGAIN where it would
    // wait (Linux 4.14 and later; older kernels refuse the flag, and the answer is false).
    char byte;
    iovec one{&byte, 1};
    return !direct_ && preadv2(fd_, &one, 1, static_cast<off_t>(offset), RWF_NOWAIT) == 1;
#else
    return false;
#endif
}

// A block device is the medium itself; the file system of its node (devtmpfs) says nothing.
bool InputFile::HasMediumBelowCache() const { return blockDevice_ || FileSystemHasMedium(fd_); }

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    int interrupted = 0;
    while (done < count && !atEnd_) {
        const ssize_t got =
            InjectedFailure(FaultCall::Read) ? -1 : read(fd_, out + done, count - done);
        if (got > 0) {
            interrupted = 0;
            const bool wasShort = static_cast<std::size_t>(got) < count - done;
            done += static_cast<std::size_t>(got);
            // A direct read short of a whole block at the end of the file is its end: the
            // next request would start at an offset the device cannot read from. Before the
            // end (a FUSE or network file system may deliver less than asked) the rest is
            // read through the dropped cache, where any offset can be read.
            if (direct_ && static_cast<std::size_t>(got) % alignment_ != 0) {
                if (position_ + done < size_) {
                    FallBackToDroppedCache();
                } else {
                    atEnd_ = true;
                }
            }
            if (wasShort && position_ + done == size_) atEnd_ = true;
        } else if (got == 0) {
            atEnd_ = true;
        } else if (errno == EINVAL && direct_ && done == 0 && lseek(fd_, 0, SEEK_CUR) == 0) {
            FallBackToDroppedCache();  // refused at the first read rather than at the open
        } else if (errno != EINTR || ++interrupted >= kInterruptedTries) {
            Fail(errno);
            break;
        }
    }
    // A file made to end before its last byte ends where it was made to.
    if (const std::size_t kept = WithinEnd(position_, done); kept < done) {
        done = kept;
        atEnd_ = true;
    }
    position_ += done;
    return done;
}

std::size_t InputFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    int interrupted = 0;
    while (done < count) {
        const ssize_t got =
            InjectedFailure(FaultCall::Read)
                ? -1
                : pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got > 0) {
            interrupted = 0;
            done += static_cast<std::size_t>(got);
            // As in Read: a short direct read is the end of the file.
            if (direct_ && static_cast<std::size_t>(got) % alignment_ != 0) break;
        } else if (got == 0) {
            break;
        } else if (errno == EINVAL && direct_ && done == 0 && offset == 0) {
            FallBackToDroppedCache();  // refused at the first read rather than at the open
        } else if (errno != EINTR || ++interrupted >= kInterruptedTries) {
            Fail(errno);
            break;
        }
    }
    return WithinEnd(offset, done);
}

}  // namespace platform
