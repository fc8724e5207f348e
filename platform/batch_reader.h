// Comparing many pairs of regular files at once, opened, read and closed in batches: on Linux
// through io_uring with direct descriptors, which never take the process's descriptor table
// (whose lock stops open and close from scaling over threads). Elsewhere, and where the
// kernel refuses io_uring, there is no batch reader and every pair is compared on its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What comparing one pair found. Failed: the Base file (or, with the Base file readable, the
// Verify file) could not be opened, asked for its status or read; `error` says why. Declined:
// not a pair of regular files of a size the batch reads, a file that ended before its size,
// or a stop request came first: the caller compares it on its own.
enum class PairOutcome : int {
    Equal,
    SameFile,
    Differs,
    SizeDiffers,
    BaseFailed,
    VerifyFailed,
    Declined,
};

struct PairFinding {
    PairOutcome outcome;
    int error = 0;  // the errno value, for the two Failed outcomes
    // Differs: the offset of the first byte that differs (where one file ends, the end of the
    // shorter one).
    std::int64_t firstDifference = -1;
};

// The pairs of one batch, and where their findings go.
class PairBatch {
  public:
    virtual int Count() const = 0;
    // Writes the full paths of pair i, each at most `capacity` bytes with its NUL.
    virtual void Paths(int i, char* baseFile, char* verifyFile, std::size_t capacity) const = 0;
    // Tags of the serial numbers (inodes) that the folder listings gave for the two files of
    // pair i, 0 where a listing gave none. Two files whose tags are known and differ are two
    // files, not one.
    virtual void ListedSerials(int i, unsigned* base, unsigned* verify) const = 0;
    virtual void Found(int i, PairFinding finding) = 0;
    // Bytes of the Base file of a pair compared, told as its finding is known.
    virtual void Compared(std::uint64_t baseBytes) = 0;
    // Checked before a pair starts and between its blocks: once true, a pair in progress is
    // Equal and a pair not started is Declined.
    virtual bool StopRequested() const = 0;

  protected:
    ~PairBatch() = default;
};

// How a batch reads its pairs: both files of a pair in passes of `blockBytes`, until they end
// or differ; with `onePass`, only the first pass (a quick check). Pairs of `declineFrom` bytes
// and more are declined. With `verifyFromDevice`, the Verify file is read from the medium
// (O_DIRECT), and `blockBytes` must be a multiple of 4096; a Verify file that cannot be read
// so is declined.
struct PairReading {
    std::size_t blockBytes;
    bool onePass;
    std::uint64_t declineFrom;
    bool verifyFromDevice;
};

// The batch reader of one thread. Not shared between threads.
class BatchReader {
  public:
    BatchReader() = default;
    ~BatchReader();
    BatchReader(const BatchReader&) = delete;
    BatchReader& operator=(const BatchReader&) = delete;

    // Sets the reader up on first use; false when this thread has none (as
    // BatchReadingAvailable says), and every pair is then the caller's. Each thread of a run
    // finds that out as it starts.
    bool Start();
    // Compares every pair of `batch`, several at once, each finding given as it is known.
    void Compare(PairBatch& batch, const PairReading& reading);

  private:
    struct Ring;
    Ring* ring_ = nullptr;
    bool tried_ = false;
};

// Whether this process can read in batches: on Linux when the kernel offers io_uring with what
// the reader needs (not refused by kernel.io_uring_disabled or a seccomp filter) and the
// environment does not hold QORIN_NO_IO_URING=1. Asks the kernel each time.
bool BatchReadingAvailable();

}  // namespace platform
