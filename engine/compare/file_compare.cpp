// Block-by-block comparison of two files.
#include "file_compare.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "file_system.h"
#include "input_file.h"
#include "read_buffer.h"
#include "run_threads.h"
#include "spinning_reader.h"
#include "verify_state.h"

using platform::BlockDeviceSize;
using platform::DeviceNumberOf;
using platform::FileKind;
using platform::FolderEntry;
using platform::FolderSearch;
using platform::InputFile;
using platform::IsLink;
using platform::kDeviceAlignment;
using platform::QueryFileKind;
using platform::ReadBuffer;
using platform::ReadSource;
using platform::SameLinkTarget;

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
struct Blocks {
    static constexpr std::size_t kBytes = kFullBlockBytes;
    alignas(kDeviceAlignment) char base[kBytes];
    alignas(kDeviceAlignment) char verify[kBytes];
};

constexpr CompareResult kEqual{Verdict::Equal, 0};
constexpr CompareResult kDiffers{Verdict::Differs, 0};

// Two files that differ from byte `at` on.
CompareResult DiffersAt(unsigned long long at) {
    return {.verdict = Verdict::Differs, .error = 0, .firstDifference = static_cast<long long>(at)};
}

// The first of `count` bytes at which two blocks differ, or `count` when they agree on all.
std::size_t FirstDifferingByte(const char* a, const char* b, std::size_t count) {
    std::size_t at = 0;
    while (at < count && a[at] == b[at]) ++at;
    return at;
}

// Blocks of baseCount and verifyCount bytes, read at `at` from the start of both files: equal
// (false), or differing at the offset given in `offset`.
bool BlocksDiffer(const char* baseBlock, const char* verifyBlock, std::size_t baseCount,
                  std::size_t verifyCount, unsigned long long at, unsigned long long& offset) {
    if (baseCount == verifyCount && std::memcmp(baseBlock, verifyBlock, baseCount) == 0) {
        return false;
    }
    const std::size_t common = baseCount < verifyCount ? baseCount : verifyCount;
    offset = at + FirstDifferingByte(baseBlock, verifyBlock, common);
    return true;
}

// The verdict on a failed read of either file, the Base file's first.
CompareResult ReadFailure(const InputFile& base, const InputFile& verify) {
    if (base.Failed()) return {Verdict::BaseUnreadable, base.Error()};
    return {Verdict::VerifyUnreadable, verify.Error()};
}

CompareResult QuickCompare(InputFile& base, InputFile& verify, Blocks& blocks) {
    VerifyState& s = verifyState();
    const std::size_t baseCount = base.Read(blocks.base, kQuickCheckBytes);
    // A read from the device asks for whole blocks; only the first 10,000 bytes count.
    std::size_t verifyCount = verify.Read(blocks.verify, AlignUp(kQuickCheckBytes));
    if (verifyCount > kQuickCheckBytes) verifyCount = kQuickCheckBytes;
    s.bytesCompared.fetch_add(static_cast<double>(baseCount));
    if (base.Failed() || verify.Failed()) return ReadFailure(base, verify);
    unsigned long long offset = 0;
    if (BlocksDiffer(blocks.base, blocks.verify, baseCount, verifyCount, 0, offset)) {
        return DiffersAt(offset);
    }
    return kEqual;
}

// Passes of one block from each file until both end together, a pass differs, or a stop
// request ends the comparison without a verdict of difference. `readPass` fills the two
// blocks and gives their counts.
template <typename ReadPass>
CompareResult ComparePasses(InputFile& base, InputFile& verify, const char* baseBlock,
                            const char* verifyBlock, ReadPass readPass) {
    VerifyState& s = verifyState();
    for (unsigned long long at = 0;;) {
        std::size_t baseCount = 0;
        std::size_t verifyCount = 0;
        readPass(baseCount, verifyCount);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        // A failed read ends the comparison: two streams failing alike would otherwise pass
        // for equal, or repeat passes for ever.
        if (base.Failed() || verify.Failed()) return ReadFailure(base, verify);
        // A file that grew or shrank since it was opened is compared as it is found.
        unsigned long long offset = 0;
        if (BlocksDiffer(baseBlock, verifyBlock, baseCount, verifyCount, at, offset)) {
            return DiffersAt(offset);
        }
        at += baseCount;
        if (base.AtEnd() != verify.AtEnd()) return DiffersAt(at);
        if (base.AtEnd()) return kEqual;
        if (StopRequested()) return kEqual;
    }
}

CompareResult SequentialCompare(InputFile& base, InputFile& verify, Blocks& blocks) {
    return ComparePasses(base, verify, blocks.base, blocks.verify,
                         [&](std::size_t& baseCount, std::size_t& verifyCount) {
                             baseCount = base.Read(blocks.base, Blocks::kBytes);
                             verifyCount = verify.Read(blocks.verify, Blocks::kBytes);
                         });
}

// A file not in the cache is read in the kernel's read-ahead windows, which start small and
// grow: its first small blocks each wait for the medium, one file after the other. Asked for
// at once, the first kColdStartBytes of both files are on their way together. A file already
// in the cache is left alone: the request would cost a walk over its cached pages.
// A file of one block is left alone too: its first read asks for all of it.
void StartColdReads(InputFile& base, InputFile& verify) {
    const std::uint64_t size = base.Size();
    if (size <= kFullBlockBytes) return;
    const std::size_t count =
        size < kColdStartBytes ? static_cast<std::size_t>(size) : kColdStartBytes;
    if (!base.CachedAt(0)) base.ReadAhead(0, count);
    if (!verify.CachedAt(0)) verify.ReadAhead(0, count);
}

// From the device, where the Verify file's reads wait for the medium and have no read-ahead:
// the Base file's block is asked for first and read after the Verify one, so that the two
// are read at the same time rather than one after the other. `blocks` holds a block of each.
CompareResult DeviceSequentialCompare(InputFile& base, InputFile& verify, char* blocks) {
    char* baseBlock = blocks;
    char* verifyBlock = blocks + kDeviceBlockBytes;
    std::uint64_t at = 0;
    return ComparePasses(base, verify, baseBlock, verifyBlock,
                         [&](std::size_t& baseCount, std::size_t& verifyCount) {
                             base.ReadAhead(at, kDeviceBlockBytes);
                             verifyCount = verify.Read(verifyBlock, kDeviceBlockBytes);
                             baseCount = base.Read(baseBlock, kDeviceBlockBytes);
                             at += baseCount;
                         });
}

// The device blocks of the calling thread, kept from its first comparison from the device to
// its end. Too large for a stack, and taken anew for every file they cost a mapping and its
// unmapping each (glibc maps blocks this large), which stop every thread of the process.
// (Not on Windows: mingw-w64 frees a thread's thread_local storage before it runs their
// destructors, and the blocks' destructor would free what it reads from freed storage.)
#ifndef _WIN32
char* ThreadDeviceBlocks() {
    thread_local const ReadBuffer blocks(2 * kDeviceBlockBytes);
    return blocks.Data();
}
#endif

// The bytes [from, to) of two files of equal size, in blocks of `blockBytes`. Ends early when
// another range has found a difference or a stop is requested. From the device, requests are
// whole device blocks; only the last one, at the end of the file, delivers fewer.
// A difference it finds itself goes into `found`: the offset of its first differing byte.
void CompareRange(InputFile& base, InputFile& verify, unsigned long long from,
                  unsigned long long to, std::atomic<bool>& differs, char* baseBlock,
                  char* verifyBlock, std::size_t blockBytes, long long& found) {
    VerifyState& s = verifyState();
    for (unsigned long long at = from; at < to && !differs.load();) {
        const std::size_t want =
            to - at < blockBytes ? static_cast<std::size_t>(to - at) : blockBytes;
        const std::size_t baseCount = base.ReadAt(baseBlock, want, at);
        const std::size_t verifyCount = verify.ReadAt(verifyBlock, AlignUp(want), at);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        if (baseCount != want || verifyCount != want ||
            std::memcmp(baseBlock, verifyBlock, want) != 0) {
            const std::size_t common = std::min({baseCount, verifyCount, want});
            found = static_cast<long long>(at + FirstDifferingByte(baseBlock, verifyBlock, common));
            differs.store(true);
            break;
        }
        at += want;
        if (StopRequested()) break;
    }
}

// A range compared on its own thread, in blocks of its own. Device blocks are too large for a
// stack and come once per range from a read buffer, which lets each of them go to the device
// as one request.
void CompareRangeIn(InputFile& base, InputFile& verify, unsigned long long from,
                    unsigned long long to, std::atomic<bool>& differs, bool fromDevice,
                    long long& found) {
    if (fromDevice) {
        const ReadBuffer buffer(2 * kDeviceRangeBlockBytes);
        if (char* blocks = buffer.Data(); blocks != nullptr) {
            return CompareRange(base, verify, from, to, differs, blocks,
                                blocks + kDeviceRangeBlockBytes, kDeviceRangeBlockBytes, found);
        }
    }
    Blocks blocks;
    CompareRange(base, verify, from, to, differs, blocks.base, blocks.verify, Blocks::kBytes,
                 found);
}

// True when the file still ends at `size`: a file that grew since it was measured differs.
// The probe is a whole device block at a block boundary, which a read from the device needs.
bool EndsAt(InputFile& file, unsigned long long size) {
    alignas(kDeviceAlignment) char probe[kDeviceAlignment];
    const unsigned long long from = size / kDeviceAlignment * kDeviceAlignment;
    return file.ReadAt(probe, kDeviceAlignment, from) == size - from && !file.Failed();
}

// Compares a large pair of equal size in ranges, one per thread, both files read at once.
// Ranges start at multiples of the device block size, as reads from the device must.
CompareResult SplitCompare(InputFile& base, InputFile& verify, int helpers, bool fromDevice) {
    const unsigned long long size = base.Size();
    if (fromDevice) {
        // The first read from the device, on this thread alone (see InputFile::ReadAt).
        alignas(kDeviceAlignment) char first[kDeviceAlignment];
        verify.ReadAt(first, sizeof first, 0);
    }
    const int ranges = 1 + helpers;
    const unsigned long long step =
        (size / ranges + kFullBlockBytes - 1) / kFullBlockBytes * kFullBlockBytes;
    std::atomic<bool> differs{false};
    std::thread threads[kMaxRunThreads];
    bool started[kMaxRunThreads] = {};
    for (int r = 1; r < ranges; ++r) {
        const unsigned long long from = step * r < size ? step * r : size;
        const unsigned long long to = step * (r + 1) < size ? step * (r + 1) : size;
        auto range = [&base, &verify, from, to, &differs, fromDevice] {
            long long found = -1;  // a later range's difference need not be the first
            CompareRangeIn(base, verify, from, to, differs, fromDevice, found);
        };
        started[r] = StartThread(threads[r], range);
        if (!started[r]) range();
    }
    // The first range's own difference is the first of the files; one found in a later range
    // stopped the ranges before it short of their end.
    long long first = -1;
    CompareRangeIn(base, verify, 0, step < size ? step : size, differs, fromDevice, first);
    for (int r = 1; r < ranges; ++r) {
        if (started[r]) threads[r].join();
    }
    if (base.Failed() || verify.Failed()) return ReadFailure(base, verify);
    if (differs.load()) return {.verdict = Verdict::Differs, .error = 0, .firstDifference = first};
    if (StopRequested()) return kEqual;
    const bool ended = EndsAt(base, size) && EndsAt(verify, size);
    if (base.Failed() || verify.Failed()) return ReadFailure(base, verify);
    return ended ? kEqual : DiffersAt(size);
}

// The bytes of two open files, compared as the run's settings and `helpers` and `spinning`
// ask.
CompareResult CompareBytes(const RunRequest& request, InputFile& base, InputFile& verify,
                           int helpers, SpinningReader* spinning, bool fromDevice) {
    // Files of different sizes cannot hold the same bytes; neither needs to be read.
    if (base.Size() != verify.Size()) return {Verdict::SizeDiffers, 0};
    if (request.quickCheck) {
        Blocks blocks;
        return QuickCompare(base, verify, blocks);
    }
    if (spinning != nullptr && spinning->Ready()) {
        return ComparePasses(base, verify, spinning->BaseBlock(), spinning->VerifyBlock(),
                             [&](std::size_t& baseCount, std::size_t& verifyCount) {
                                 spinning->ReadPass(base, verify, baseCount, verifyCount);
                             });
    }
    // From the device too: reads at several places of a solid-state device at once keep more
    // of its queue busy than one reader waiting for each block in turn.
    if (helpers > 0 && base.Size() >= kSplitBytes) {
        // A range of at least kSplitBytes for each thread, and no more threads than a run has.
        unsigned long long most = base.Size() / kSplitBytes - 1;
        if (most > kMaxRunThreads - 1) most = kMaxRunThreads - 1;
        return SplitCompare(base, verify,
                            helpers < static_cast<int>(most) ? helpers : static_cast<int>(most),
                            fromDevice);
    }
    if (fromDevice) {
#ifdef _WIN32
        const ReadBuffer own(2 * kDeviceBlockBytes);
        char* blocks = own.Data();
#else
        char* blocks = ThreadDeviceBlocks();
#endif
        if (blocks != nullptr) return DeviceSequentialCompare(base, verify, blocks);
    }
    StartColdReads(base, verify);
    Blocks blocks;
    return SequentialCompare(base, verify, blocks);
}

}  // namespace

CompareResult CompareFilesWithReason(const RunRequest& request, const char* baseFile,
                                     const char* verifyFile, int helpers,
                                     SpinningReader* spinning) {
    // Links not followed are equal when both are links holding the same target text, as
    // diff --no-dereference and rsync -l see them; a link is never equal to what it leads to.
    if (!request.followLinks) {
        const bool baseLink = IsLink(baseFile);
        if (const bool verifyLink = IsLink(verifyFile); baseLink || verifyLink) {
            return baseLink && verifyLink && SameLinkTarget(baseFile, verifyFile) ? kEqual
                                                                                  : kDiffers;
        }
    }
    const FileKind baseKind = QueryFileKind(baseFile);
    const FileKind verifyKind = QueryFileKind(verifyFile);
    if (IsSpecial(baseKind) || IsSpecial(verifyKind)) {
        if (baseKind != verifyKind) return kDiffers;
        const bool device =
            baseKind == FileKind::CharacterDevice || baseKind == FileKind::BlockDevice;
        return !device || DeviceNumberOf(baseFile) == DeviceNumberOf(verifyFile) ? kEqual
                                                                                 : kDiffers;
    }
    // A link that leads nowhere, copied faithfully (cp -a keeps links), holds the same target
    // text on both sides: equal, counted for the note that says no data was read for it.
    // Against anything else it is a bad file that cannot be opened, and the open below says so
    // with its reason.
    if (baseKind == FileKind::DanglingLink && verifyKind == FileKind::DanglingLink) {
        if (!SameLinkTarget(baseFile, verifyFile)) return kDiffers;
        verifyState().danglingLinkPairs.fetch_add(1);
        return kEqual;
    }
    return CompareContents(request, baseFile, verifyFile, helpers, spinning);
}

CompareResult CompareContents(const RunRequest& request, const char* baseFile,
                              const char* verifyFile, int helpers, SpinningReader* spinning) {
    VerifyState& s = verifyState();
    const bool fromDevice = request.readFromDevice;
    InputFile base;
    if (!base.Open(baseFile)) return {Verdict::BaseUnreadable, base.Error()};
    InputFile verify;
    if (!verify.Open(verifyFile, fromDevice ? ReadSource::Device : ReadSource::Cache)) {
        return {Verdict::VerifyUnreadable, verify.Error()};
    }
    // One file on both sides holds the same bytes; reading it twice would prove nothing.
    if (base.IsSameFileAs(verify)) return {Verdict::Equal, 0, true};
    if (verify.ReadThroughCache()) s.cachedReads.fetch_add(1);

    // A disk written with an image is rarely the image's size: what follows the image on it
    // is not part of the copy, and is not compared.
    if (verify.IsBlockDevice() && verify.Size() > base.Size()) {
        s.verifyBytesBeyond.store(verify.Size() - base.Size());
        verify.EndAt(base.Size());
    }
    CompareResult result = CompareBytes(request, base, verify, helpers, spinning, fromDevice);
    if (result.verdict == Verdict::Differs || result.verdict == Verdict::SizeDiffers) {
        result.baseSize = static_cast<long long>(base.Size());
        result.verifySize = static_cast<long long>(verify.Size());
    }
    return result;
}

bool CompareFiles(const RunRequest& request, const char* baseFile, const char* verifyFile,
                  int helpers, SpinningReader* spinning) {
    return CompareFilesWithReason(request, baseFile, verifyFile, helpers, spinning).verdict ==
           Verdict::Equal;
}

double WorkBytesOf(const RunRequest& request, unsigned long long size) {
    const double bytes = static_cast<double>(size);
    return request.quickCheck && bytes > kQuickCheckBytes ? kQuickCheckBytes : bytes;
}

double GetFileWork(const RunRequest& request, const char* filePath) {
    if (QueryFileKind(filePath) == FileKind::BlockDevice) {
        return WorkBytesOf(request, BlockDeviceSize(filePath));
    }
    FolderEntry entry;
    FolderSearch search(filePath, &entry);
    if (!search.IsOpen()) return 0.0;
    return WorkBytesOf(request, entry.size);
}
