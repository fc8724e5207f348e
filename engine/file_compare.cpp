// Block-by-block comparison of two files.
#include "file_compare.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "file_system.h"
#include "input_file.h"
#include "run_threads.h"
#include "verify_state.h"

namespace {

bool IsSpecial(FileKind kind) {
    return kind == FileKind::Fifo || kind == FileKind::Socket ||
           kind == FileKind::CharacterDevice || kind == FileKind::BlockDevice;
}

std::size_t AlignUp(std::size_t count) {
    return (count + kDeviceAlignment - 1) / kDeviceAlignment * kDeviceAlignment;
}

// The work area of one comparison: a block of each file, aligned for reads from the device.
// It lives on the comparing thread's stack, so a comparison from the cache allocates nothing.
template <std::size_t Bytes>
struct BlockPair {
    static constexpr std::size_t kBytes = Bytes;
    alignas(kDeviceAlignment) char base[Bytes];
    alignas(kDeviceAlignment) char verify[Bytes];
};
using Blocks = BlockPair<kFullBlockBytes>;
using DeviceBlocks = BlockPair<kDeviceBlockBytes>;  // too large for a stack: one per file

bool QuickCompare(InputFile& base, InputFile& verify, Blocks& blocks) {
    VerifyState& s = verifyState();
    const std::size_t baseCount = base.Read(blocks.base, kQuickCheckBytes);
    // A read from the device asks for whole blocks; only the first 10,000 bytes count.
    std::size_t verifyCount = verify.Read(blocks.verify, AlignUp(kQuickCheckBytes));
    if (verifyCount > kQuickCheckBytes) verifyCount = kQuickCheckBytes;
    s.bytesCompared.fetch_add(static_cast<double>(baseCount));
    if (base.Failed() || verify.Failed() || baseCount != verifyCount) return false;
    return std::memcmp(blocks.base, blocks.verify, baseCount) == 0;
}

// Passes of one block from each file until both end together, a pass differs, or a stop
// request ends the comparison without a verdict of difference.
template <typename Pair>
bool SequentialCompare(InputFile& base, InputFile& verify, Pair& blocks) {
    VerifyState& s = verifyState();
    for (;;) {
        const std::size_t baseCount = base.Read(blocks.base, Pair::kBytes);
        const std::size_t verifyCount = verify.Read(blocks.verify, Pair::kBytes);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        // A failed read ends the comparison as a difference: two streams failing alike
        // would otherwise pass for equal, or repeat passes for ever.
        if (base.Failed() || verify.Failed()) return false;
        if (baseCount != verifyCount) return false;
        if (std::memcmp(blocks.base, blocks.verify, baseCount) != 0) return false;
        if (base.AtEnd() != verify.AtEnd()) return false;
        if (base.AtEnd()) return true;
        if (StopRequested()) return true;
    }
}

// The bytes [from, to) of two files of equal size, a block at a time. Ends early when another
// range has found a difference or a stop is requested.
void CompareRange(InputFile& base, InputFile& verify, unsigned long long from,
                  unsigned long long to, std::atomic<bool>& differs) {
    VerifyState& s = verifyState();
    Blocks blocks;
    for (unsigned long long at = from; at < to && !differs.load();) {
        const std::size_t want =
            to - at < kFullBlockBytes ? static_cast<std::size_t>(to - at) : kFullBlockBytes;
        const std::size_t baseCount = base.ReadAt(blocks.base, want, at);
        const std::size_t verifyCount = verify.ReadAt(blocks.verify, want, at);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        if (baseCount != want || verifyCount != want ||
            std::memcmp(blocks.base, blocks.verify, want) != 0) {
            differs.store(true);
            break;
        }
        at += want;
        if (StopRequested()) break;
    }
}

// Compares a large pair of equal size in ranges, one per thread, both files read at once.
bool SplitCompare(InputFile& base, InputFile& verify, int helpers) {
    const unsigned long long size = base.Size();
    const int ranges = 1 + helpers;
    const unsigned long long step =
        (size / ranges + kFullBlockBytes - 1) / kFullBlockBytes * kFullBlockBytes;
    std::atomic<bool> differs{false};
    std::thread threads[kMaxRunThreads];
    bool started[kMaxRunThreads] = {};
    for (int r = 1; r < ranges; ++r) {
        const unsigned long long from = step * r < size ? step * r : size;
        const unsigned long long to = step * (r + 1) < size ? step * (r + 1) : size;
        auto range = [&base, &verify, from, to, &differs] {
            CompareRange(base, verify, from, to, differs);
        };
        started[r] = StartThread(threads[r], range);
        if (!started[r]) range();
    }
    CompareRange(base, verify, 0, step < size ? step : size, differs);
    for (int r = 1; r < ranges; ++r) {
        if (started[r]) threads[r].join();
    }
    if (differs.load() || base.Failed() || verify.Failed()) return false;
    if (StopRequested()) return true;
    // Both must end where they were measured: a file that grew since differs.
    char probe[1];
    return base.ReadAt(probe, 1, size) == 0 && verify.ReadAt(probe, 1, size) == 0;
}

}  // namespace

bool CompareFiles(const char* baseFile, const char* verifyFile, int helpers) {
    VerifyState& s = verifyState();
    const FileKind baseKind = QueryFileKind(baseFile);
    const FileKind verifyKind = QueryFileKind(verifyFile);
    if (IsSpecial(baseKind) || IsSpecial(verifyKind)) return baseKind == verifyKind;

    const bool fromDevice = s.readFromDevice.load() != 0;
    InputFile base;
    if (!base.Open(baseFile)) return false;
    InputFile verify;
    if (!verify.Open(verifyFile, fromDevice ? ReadSource::Device : ReadSource::Cache)) {
        return false;
    }
    if (verify.ReadThroughCache()) s.cachedReads.fetch_add(1);

    if (s.quickCheck.load() != 0) {
        Blocks blocks;
        return QuickCompare(base, verify, blocks);
    }
    // Files of different sizes cannot hold the same bytes; neither needs to be read.
    if (base.Size() != verify.Size()) return false;
    if (helpers > 0 && !fromDevice && base.Size() >= kSplitBytes) {
        // A range of at least kSplitBytes for each thread, and no more threads than a run has.
        unsigned long long most = base.Size() / kSplitBytes - 1;
        if (most > kMaxRunThreads - 1) most = kMaxRunThreads - 1;
        return SplitCompare(base, verify,
                            helpers < static_cast<int>(most) ? helpers : static_cast<int>(most));
    }
    if (fromDevice) {
        std::unique_ptr<DeviceBlocks> blocks(new (std::nothrow) DeviceBlocks);
        if (blocks != nullptr) return SequentialCompare(base, verify, *blocks);
    }
    Blocks blocks;
    return SequentialCompare(base, verify, blocks);
}

double WorkBytesOf(unsigned long long size) {
    const double bytes = static_cast<double>(size);
    return verifyState().quickCheck.load() != 0 && bytes > kQuickCheckBytes ? kQuickCheckBytes
                                                                            : bytes;
}

double GetFileWork(const char* filePath) {
    WIN32_FIND_DATAA data;
    FindSearch search(filePath, &data);
    if (!search.IsOpen()) return 0.0;
    return WorkBytesOf(FileSizeOf(data));
}
