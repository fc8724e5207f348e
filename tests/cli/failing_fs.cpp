// A small read-only FUSE file system that fails the way a dying medium does, for the
// end-to-end test of qorin-verify on a real mount:
//   /good.txt   reads as it should;
//   /bad.bin    20,000 bytes whose reads past the first 8,192 fail with EIO;
//   /gone.txt   listed in its folder, but gone when it is opened (ENOENT);
//   /short.bin  200,000 intact bytes, each read delivering at most 1,000 of them (read
//               straight from the file system, as a network file system may deliver them);
//   /interrupted.bin  5,000 bytes whose every read fails with EINTR;
//   /locked/    a folder that cannot be listed (EACCES).
// The bytes of good.txt, bad.bin and short.bin are those that PatternByte() and kGoodText give, so
// the test can write an intact original beside it.
//
// Usage: failing_fs MOUNT_POINT [FUSE OPTIONS]; runs in the foreground until unmounted or
// sent SIGTERM.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kGoodText[] = "intact\n";
constexpr off_t kBadSize = 20000;
constexpr off_t kReadableBytes = 8192;
constexpr off_t kShortSize = 200000;
constexpr size_t kShortReadBytes = 1000;
constexpr off_t kInterruptedSize = 5000;

// Byte i of bad.bin: the same formula the test uses for the original.
char PatternByte(off_t i) { return static_cast<char>((i * 7 + 3) % 251); }

enum class Node { None, Root, Good, Bad, Gone, Short, Interrupted, Locked };

Node NodeAt(const char* path) {
    if (std::strcmp(path, "/") == 0) return Node::Root;
    if (std::strcmp(path, "/good.txt") == 0) return Node::Good;
    if (std::strcmp(path, "/bad.bin") == 0) return Node::Bad;
    if (std::strcmp(path, "/gone.txt") == 0) return Node::Gone;
    if (std::strcmp(path, "/short.bin") == 0) return Node::Short;
    if (std::strcmp(path, "/interrupted.bin") == 0) return Node::Interrupted;
    if (std::strcmp(path, "/locked") == 0) return Node::Locked;
    return Node::None;
}

off_t SizeOf(Node node) {
    switch (node) {
        case Node::Good:
            return sizeof kGoodText - 1;
        case Node::Bad:
            return kBadSize;
        case Node::Gone:
            return 5;  // what the listing claims
        case Node::Short:
            return kShortSize;
        case Node::Interrupted:
            return kInterruptedSize;
        default:
            return 0;
    }
}

void FillStatus(Node node, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    const bool folder = node == Node::Root || node == Node::Locked;
    info->st_mode = folder ? S_IFDIR | 0755 : S_IFREG | 0444;
    info->st_nlink = folder ? 2 : 1;
    info->st_size = SizeOf(node);
}

int GetAttributes(const char* path, struct stat* info, fuse_file_info*) {
    const Node node = NodeAt(path);
    if (node == Node::None || node == Node::Gone) return -ENOENT;
    FillStatus(node, info);
    return 0;
}

int OpenFolder(const char* path, fuse_file_info*) {
    const Node node = NodeAt(path);
    if (node == Node::Locked) return -EACCES;
    return node == Node::Root ? 0 : -ENOTDIR;
}

int ReadFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    struct stat info;
    FillStatus(Node::Root, &info);
    fill(buffer, ".", &info, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", &info, 0, fuse_fill_dir_flags{});
    const struct {
        const char* name;
        Node node;
    } entries[] = {{"good.txt", Node::Good},
                   {"bad.bin", Node::Bad},
                   {"gone.txt", Node::Gone},
                   {"short.bin", Node::Short},
                   {"interrupted.bin", Node::Interrupted},
                   {"locked", Node::Locked}};
    for (const auto& entry : entries) {
        FillStatus(entry.node, &info);
        fill(buffer, entry.name, &info, 0, fuse_fill_dir_flags{});
    }
    return 0;
}

int OpenFile(const char* path, fuse_file_info* file) {
    const Node node = NodeAt(path);
    if (node != Node::Good && node != Node::Bad && node != Node::Short &&
        node != Node::Interrupted) {
        return -ENOENT;
    }
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    // Past the page cache, so that a short read or a failure reaches the reader as it is.
    if (node == Node::Short || node == Node::Interrupted) file->direct_io = 1;
    return 0;
}

int ReadFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    const Node node = NodeAt(path);
    if (node == Node::Interrupted) return -EINTR;
    const off_t length = SizeOf(node);
    if (offset >= length) return 0;
    if (offset + static_cast<off_t>(size) > length) size = static_cast<size_t>(length - offset);
    if (node == Node::Short && size > kShortReadBytes) size = kShortReadBytes;
    if (node == Node::Bad && offset + static_cast<off_t>(size) > kReadableBytes) return -EIO;
    for (size_t i = 0; i < size; ++i) {
        buffer[i] = node == Node::Good ? kGoodText[offset + static_cast<off_t>(i)]
                                       : PatternByte(offset + static_cast<off_t>(i));
    }
    return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.opendir = OpenFolder;
    operations.readdir = ReadFolder;
    operations.open = OpenFile;
    operations.read = ReadFile;
    return fuse_main(argc, argv, &operations, nullptr);
}
