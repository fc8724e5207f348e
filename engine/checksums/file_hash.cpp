// SHA-256 of a file, through the system's library (sha256.h).
#include "file_hash.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "error_text.h"
#include "file_compare.h"
#include "sha256.h"
#include "verify_state.h"

using platform::FileKind;
using platform::InputFile;
using platform::IsLink;
using platform::kDeviceAlignment;
using platform::kMaxPathBytes;
using platform::QueryFileKind;
using platform::ReadLinkText;
using platform::ReadSource;
using platform::Sha256;

namespace {

// Reads from the device need a buffer at an aligned address, and alignas gives every block one, on
// the stack or from new alike. The bytes get no initial value, so only as many as a Read returned
// may be used.
template <std::size_t Bytes>
struct alignas(kDeviceAlignment) Block {
    static constexpr std::size_t kBytes = Bytes;
    char bytes[Bytes];
};

// A quick snapshot reads one block of this size for the first kQuickCheckBytes of a file.
constexpr std::size_t kQuickBlockBytes = 16 * 1024;
// The first condition lets one full read cover the whole prefix; the second keeps the read length
// a multiple of the device alignment.
static_assert(kQuickBlockBytes >= kQuickCheckBytes && kQuickBlockBytes % kDeviceAlignment == 0);

// A snapshot with the quick check hashes what a quick run compares: the first
// kQuickCheckBytes of each file, then its size (8 bytes, least significant first), so that two
// files agree where a quick run finds them equal.
bool QuickSnapshot(const RunRequest& request) {
    return request.mode == RunMode::Snapshot && request.quickCheck;
}

// Hashes the file's bytes, at most `limit` of them, and with `quick` then its size.
template <typename Buffer>
HashResult HashBlocks(InputFile& file, Sha256& context, Buffer& buffer, Sha256Digest& digest,
                      int& error, std::atomic<double>& bytesRead, bool quick = false) {
    const std::size_t limit = quick ? kQuickCheckBytes : SIZE_MAX;
    std::size_t hashed = 0;
    for (;;) {
        const std::size_t count = file.Read(buffer.bytes, Buffer::kBytes);
        // Counted before the failure test and before the trimming below: the counter tells what
        // was read, which in a quick snapshot can be more than what is hashed.
        bytesRead.fetch_add(static_cast<double>(count));
        if (file.Failed()) {
            error = file.Error();
            return HashResult::Unreadable;
        }
        // Trims the block to what is left of the prefix. With a limit of 4096, say, a read of
        // 16384 bytes gives min(16384, 4096 - 0) = 4096 and the loop ends; reads of 3000 and 3000
        // give 3000 and then 1096. As hashed never passes limit, the subtraction cannot wrap.
        const std::size_t taken = std::min(count, limit - hashed);
        if (taken > 0 && !context.Update(buffer.bytes, taken)) {
            error = ENOMEM;
            return HashResult::Unreadable;
        }
        hashed += taken;
        // Tested before the stop request, so that a file whose bytes are all in is still finished
        // and reported as Hashed.
        if (file.AtEnd() || hashed == limit) break;
        if (StopRequested()) return HashResult::Stopped;
    }
    if (quick) {
        unsigned char size[8];
        // Taken from the stamp of the opening, since the reading may have ended at the prefix. A
        // size of 300 (0x12c) is hashed as 2c 01 and six zero bytes, whatever the byte order of
        // the machine.
        auto left = static_cast<std::uint64_t>(file.OpenedStamp().size);
        for (unsigned char& byte : size) {
            byte = static_cast<unsigned char>(left & 0xff);
            left >>= 8;
        }
        if (!context.Update(size, sizeof size)) {
            error = ENOMEM;
            return HashResult::Unreadable;
        }
    }
    // Finish is given no length, so the digest's array must be exactly as long as what it writes.
    static_assert(Sha256Digest::kBytes == Sha256::kBytes);
    if (!context.Finish(digest.bytes)) {
        error = ENOMEM;
        return HashResult::Unreadable;
    }
    return HashResult::Hashed;
}

// The SHA-256 of the target text a link holds, for runs that never follow links.
HashResult HashLinkText(const char* path, Sha256Digest& digest, int& error) {
    char text[kMaxPathBytes + 1];
    const long length = ReadLinkText(path, text, sizeof text);
    Sha256 context;
    if (length < 0) {
        error = errno != 0 ? errno : EINVAL;
        return HashResult::Unreadable;
    }
    // The length bounds the text, so no terminating NUL is needed or hashed. Each step runs only
    // when the one before it worked.
    if (!context.Ready() || !context.Update(text, static_cast<std::size_t>(length)) ||
        !context.Finish(digest.bytes)) {
        error = ENOMEM;
        return HashResult::Unreadable;
    }
    return HashResult::Hashed;
}

}  // namespace

// Without a default label a compiler can warn of a kind left out here. A folder gives false, which
// makes HashFile report it as Unreadable and not as NoData.
bool HoldsNoData(FileKind kind) {
    switch (kind) {
        case FileKind::Fifo:
        case FileKind::Socket:
        case FileKind::CharacterDevice:
        case FileKind::BlockDevice:
        case FileKind::DanglingLink:
            return true;
        case FileKind::Missing:
        case FileKind::Regular:
        case FileKind::Directory:
            return false;
    }
    return false;
}

ReadSource RunReadSource(const RunRequest& request) {
    return request.readFromDevice ? ReadSource::Device : ReadSource::Cache;
}

HashResult HashFile(const RunRequest& request, const char* path, ReadSource source,
                    Sha256Digest& digest, int& error) {
    return HashFile(request, path, source, digest, error, verifyState().bytesCompared, false);
}

HashResult HashFile(const RunRequest& request, const char* path, ReadSource source,
                    Sha256Digest& digest, int& error, std::atomic<double>& bytesRead,
                    bool listedRegular, HashStamps* stamps) {
    error = 0;
    FileKind kind = FileKind::Regular;
    // A file listed as regular skips both queries and keeps the kind Regular, so a failure to open
    // it is Unreadable, even if it was replaced since the listing.
    if (!listedRegular) {
        if (!request.followLinks && IsLink(path)) {
            return HashLinkText(path, digest, error);
        }
        // A link that leads nowhere is opened like a missing file, for the system's own reason.
        kind = QueryFileKind(path);
        if (kind != FileKind::Regular && kind != FileKind::Missing &&
            kind != FileKind::DanglingLink) {
            error = kNotRegularFile;
            return HoldsNoData(kind) ? HashResult::NoData : HashResult::Unreadable;
        }
    }
    InputFile file;
    if (!file.Open(path, source)) {
        error = file.Error() != 0 ? file.Error() : kNotRegularFile;
        // Only Regular, Missing and DanglingLink get this far, so NoData here means a link that
        // leads nowhere.
        return HoldsNoData(kind) ? HashResult::NoData : HashResult::Unreadable;
    }
    if (file.ReadThroughCache()) verifyState().cachedReads.fetch_add(1);
    Sha256 context;
    if (!context.Ready()) {
        error = ENOMEM;
        return HashResult::Unreadable;
    }
    if (stamps != nullptr) stamps->opened = file.OpenedStamp();
    HashResult result = HashResult::Unreadable;
    std::unique_ptr<Block<kDeviceBlockBytes>> deviceBlock;
    // When this allocation fails the pointer stays null, and the file is read through the block on
    // the stack below instead of being given up.
    if (source == ReadSource::Device)
        deviceBlock.reset(new (std::nothrow) Block<kDeviceBlockBytes>);
    if (QuickSnapshot(request)) {
        Block<kQuickBlockBytes> block;
        result = HashBlocks(file, context, block, digest, error, bytesRead, true);
    } else if (deviceBlock != nullptr) {
        result = HashBlocks(file, context, *deviceBlock, digest, error, bytesRead);
    } else {
        Block<kFullBlockBytes> block;
        result = HashBlocks(file, context, block, digest, error, bytesRead);
    }
    // Set whatever the result, so after a failure or a stop it tells the file's state at that
    // point and not after its last byte.
    if (stamps != nullptr) stamps->ended = file.CurrentStamp();
    return result;
}

std::string HashErrorText(int error) {
    // This value is no errno, so it must be caught before the system is asked for a text.
    if (error == kNotRegularFile) return "not a regular file";
    char text[256];
    platform::FormatErrorText(error, text, sizeof text);
    return text;
}
