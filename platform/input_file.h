// Reading files for comparison: what kind of thing a path names, and a read-only file whose
// reads fill their request unless the file ends or fails, as a buffered stream's do.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace platform {

// What a path names, links followed. Special files are never opened for reading: opening a
// FIFO blocks, and opening some devices has effects of its own. DanglingLink is a symbolic
// link that leads nowhere (its target is missing, out of reach, or a loop of links).
enum class FileKind {
    Missing,
    Regular,
    Directory,
    Fifo,
    Socket,
    CharacterDevice,
    BlockDevice,
    DanglingLink,
};

FileKind QueryFileKind(const char* path);

// True when both paths are symbolic links holding the same target text.
bool SameLinkTarget(const char* a, const char* b);

// True when the path itself, not followed, is a symbolic link (on Windows, a reparse point).
bool IsLink(const char* path);
// The target text a link holds (on Windows, its reparse data as stored) into `out`; its length,
// or -1 when the path is no link or the text does not fit in `capacity` bytes.
long ReadLinkText(const char* path, char* out, std::size_t capacity);

// The device number (major and minor together) that the character or block device node a path
// names stands for, links followed; 0 for anything else or a path that cannot be reached.
std::uint64_t DeviceNumberOf(const char* path);

// The size of the block device a path names (links followed), asked of the device itself: its
// directory entry says 0. 0 when it cannot be opened.
std::uint64_t BlockDeviceSize(const char* path);

// Where a file's bytes come from. Cache: ordinary reads, served from the page cache when the
// bytes are there. Device: the medium itself, so that a copy whose cached pages still hold
// what was written is checked against what the medium really holds.
enum class ReadSource { Cache, Device };

// Buffers and request sizes of reads from the device are multiples of this (the largest
// logical block size in common use); so are the file offsets they start at. A device whose own
// alignment does not divide it is read through the cache, its pages dropped first.
inline constexpr std::size_t kDeviceAlignment = 4096;

// An open or read that a signal interrupted (EINTR) is tried again, up to this many times in a
// row. A file whose every read is interrupted (a FUSE file system can answer so) is then
// unreadable with that reason, rather than read for ever while a stop waits for the read.
inline constexpr int kInterruptedTries = 64;

// A file's size and modification time (nanoseconds since 1970); size -1 where unknown.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what a path names, links followed; size -1 when it cannot be asked.
FileStamp StampAt(const char* path);

// A regular file, or a block device read as a file of its size, open for reading. The
// destructor closes it.
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file or a block device; false (nothing open, Error() the reason) for
    // anything else or when it cannot be opened.
    // From the device, reads bypass the cache (O_DIRECT; FILE_FLAG_NO_BUFFERING on Windows)
    // where the file system allows it; elsewhere on Linux the file's dirty pages are written
    // back and its cached pages dropped first, and ReadThroughCache() tells when that could
    // not be confirmed (on Windows: whenever the cache could not be bypassed).
    bool Open(const char* path, ReadSource source = ReadSource::Cache);

    // The size when the file was opened.
    std::uint64_t Size() const { return size_; }
    bool IsBlockDevice() const { return blockDevice_; }
    // The size and modification time when the file was opened, and as they are now: a file
    // written while it is read ends with another stamp than it opened with.
    FileStamp OpenedStamp() const { return opened_; }
    FileStamp CurrentStamp() const;
    // Makes the file end at `size` when it is longer (a disk written with a smaller image):
    // Size() is then `size`, and reads deliver nothing past it.
    void EndAt(std::uint64_t size) {
        if (size < size_) size_ = end_ = size;
    }
    // True when both are open on one and the same file (the same device and inode; on Windows
    // the same volume and file index): a link or a hard link from one tree into the other, or
    // one path given twice.
    bool IsSameFileAs(const InputFile& other) const {
        return identityKnown_ && other.identityKnown_ && device_ == other.device_ &&
               inode_ == other.inode_;
    }

    // Reads up to `count` bytes from the current position. Fewer are delivered only when the
    // file ends (AtEnd() is then set) or a read fails (Failed() is then set). A read that
    // delivers exactly the bytes that were left does not set AtEnd(): the next one does.
    // On POSIX, a read that comes back short exactly at Size() is the end, without a further
    // read to see it; a file that grew since it was opened reads past Size() and goes on.
    // From the device, `buffer` and `count` must be multiples of kDeviceAlignment.
    std::size_t Read(void* buffer, std::size_t count);
    bool AtEnd() const { return atEnd_; }
    bool Failed() const { return failed_.load(); }
    // The errno value of the failed open or read, or 0.
    int Error() const { return error_.load(); }

    // Reads up to `count` bytes at `offset` without moving the position; fewer only at the end
    // of the file or on a failure (Failed() is then set). From the device, `buffer`, `count`
    // and `offset` must be multiples of kDeviceAlignment, and the first read from the device
    // must be at offset 0 on one thread: a file system that refuses direct reads only then
    // says so, and the file falls back to its dropped cache. Several threads may read at once.
    std::size_t ReadAt(void* buffer, std::size_t count, std::uint64_t offset);

    // Asks the system to start reading [offset, offset + count) into the cache, and returns
    // at once: a read of those bytes that follows waits less, or not at all. Nothing for a
    // file read from the device, whose reads never go through the cache.
    void ReadAhead(std::uint64_t offset, std::size_t count);
    // True when the byte at `offset` is in the cache now, so that a read of it would not wait
    // for the medium; false when it is not, when the system cannot tell, or the file ends
    // before it. Costs one small read; moves nothing.
    bool CachedAt(std::uint64_t offset);

    // From the device: true when the bytes could not be shown to come from the medium.
    bool ReadThroughCache() const { return throughCache_; }
    // The alignment direct reads of this file need (the device's; on Windows the volume's
    // sector size), or 0 when its reads go through the cache.
    std::size_t DirectAlignment() const { return direct_ ? alignment_ : 0; }

  private:
    // Of `got` bytes read at `offset`, those before the end set by EndAt. A file that grows
    // while it is read is otherwise read as it is found.
    std::size_t WithinEnd(std::uint64_t offset, std::size_t got) const {
        if (offset >= end_) return 0;
        return end_ - offset < got ? static_cast<std::size_t>(end_ - offset) : got;
    }
    void Fail(int error) {
        error_ = error != 0 ? error : EIO;  // before the flag, so that whoever sees it sees why
        failed_ = true;
    }
    std::uint64_t position_ = 0;  // where the next Read starts
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(~std::uintptr_t{0});  // INVALID_HANDLE_VALUE: none
#else
    void FallBackToDroppedCache();
    bool HasMediumBelowCache() const;

    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
    FileStamp opened_;
    std::uint64_t end_ = ~std::uint64_t{0};
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool identityKnown_ = false;
    bool blockDevice_ = false;
    bool direct_ = false;
    bool atEnd_ = false;
    // Atomic: the threads that read ranges of one file at once may each fail.
    std::atomic<bool> failed_{false};
    bool throughCache_ = false;
    std::atomic<int> error_{0};
    std::size_t alignment_ = kDeviceAlignment;
};

}  // namespace platform
