// The pool of comparing threads.
#include "compare_pool.h"

#include <atomic>

#include "atomic_wait.h"
#include "batch_reader.h"
#include "file_compare.h"
#include "file_system.h"
#include "path_text.h"
#include "verify_state.h"

using platform::BatchReader;
using platform::PairFinding;
using platform::PairOutcome;
using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

namespace {

// The most items a worker takes at once; fewer towards the end, so that the workers end
// together.
constexpr int kBatchItems = 64;
// Pairs of files up to this size are read in batches (see platform::BatchReader), where the
// descriptor table would cost most; one block of each file of a pair in flight, so that the
// buffers of a batch take a page each. Larger files are compared on their own, in larger
// blocks, as the cold-read and split rules want.
constexpr std::size_t kBatchedFileBytes = 4096;
// Bytes compared in a batch are added to the run's count in steps of at least this many.
constexpr std::uint64_t kCountedBytes = 256 * 1024;

// A verdict slot holds kPending, or a result packed as 1 + verdict + 8 x sameFile + 16 x error;
// for a pair that differs, whose error is 0, 16 x (1 + the index of what was known of it), or
// 0 where nothing was.
constexpr int kPending = 0;
static_assert(static_cast<int>(Verdict::VerifyUnreadable) < 7);
constexpr int kMostDifferences = 0x7FFFFFFF / 16 - 2;

bool Differs(Verdict verdict) {
    return verdict == Verdict::Differs || verdict == Verdict::SizeDiffers;
}

int Packed(const CompareResult& result, int above) {
    return 1 + static_cast<int>(result.verdict) + (result.sameFile ? 8 : 0) + 16 * above;
}

CompareResult Unpacked(int value) {
    const Verdict verdict = static_cast<Verdict>((value - 1) % 8);
    return {verdict, Differs(verdict) ? 0 : (value - 1) / 16, ((value - 1) & 8) != 0};
}

int& VerdictSlot(RunStorage& storage, int k) {
    return storage.pairing.plan.verdict[static_cast<std::size_t>(k)];
}

std::atomic_ref<int> VerdictOf(RunStorage& storage, int k) {
    return std::atomic_ref<int>(VerdictSlot(storage, k));
}

}  // namespace

void PairPaths(const RunRequest& request, const RunStorage& storage, int k, char* baseFile,
               char* verifyFile) {
    // Each side's own entry names its file: on a case-sensitive file system a correctly
    // copied DOCS/a.txt must be found as DOCS/a.txt, not as the Base spelling Docs/a.txt.
    const std::size_t pair = static_cast<std::size_t>(k);
    JoinPath(baseFile, kPairPathCapacity, request.basePath,
             storage.base.files[storage.pairing.plan.baseEntry[pair]]);
    JoinPath(verifyFile, kPairPathCapacity, request.verifyPath,
             storage.verify.files[storage.pairing.plan.verifyEntry[pair]]);
}

bool ProvenBefore(const RunRequest& request, const RunStorage& storage, int k) {
    if (request.pairAlreadyProven == nullptr) return false;
    const std::size_t pair = static_cast<std::size_t>(k);
    return request.pairAlreadyProven(storage.base.files[storage.pairing.plan.baseEntry[pair]],
                                     storage.verify.files[storage.pairing.plan.verifyEntry[pair]]);
}

CompareResult ComparePair(const RunRequest& request, RunStorage& storage, int k, int helpers,
                          SpinningReader* spinning) {
    char baseFile[kPairPathCapacity];
    char verifyFile[kPairPathCapacity];
    PairPaths(request, storage, k, baseFile, verifyFile);
    // Two files the listings showed as regular need no second look at what they are: their
    // contents are compared at once (the open still refuses one that changed kind since).
    const std::size_t pair = static_cast<std::size_t>(k);
    if (storage.base.treeFiles.ListedRegular(storage.pairing.plan.baseEntry[pair]) &&
        storage.verify.treeFiles.ListedRegular(storage.pairing.plan.verifyEntry[pair])) {
        return CompareContents(request, baseFile, verifyFile, helpers, spinning);
    }
    return CompareFilesWithReason(request, baseFile, verifyFile, helpers, spinning);
}

namespace {

// A batch reads regular files alone, and tells no sizes: those of a pair that differs are
// asked for, for it alone, beside the first byte that differs where the batch found it.
CompareResult Measured(const ComparePool& pool, Verdict verdict, int k,
                       long long firstDifference = -1) {
    char baseFile[kPairPathCapacity];
    char verifyFile[kPairPathCapacity];
    PairPaths(pool.Request(), pool.Storage(), k, baseFile, verifyFile);
    return {.verdict = verdict,
            .error = 0,
            .baseSize = static_cast<long long>(platform::FileSizeAt(baseFile)),
            .verifySize = static_cast<long long>(platform::FileSizeAt(verifyFile)),
            .firstDifference = firstDifference};
}

CompareResult ResultOf(const ComparePool& pool, const PairFinding& finding, int k) {
    switch (finding.outcome) {
        case PairOutcome::SameFile:
            return {Verdict::Equal, 0, true};
        case PairOutcome::Differs:
            return Measured(pool, Verdict::Differs, k, finding.firstDifference);
        case PairOutcome::SizeDiffers:
            return Measured(pool, Verdict::SizeDiffers, k);
        case PairOutcome::BaseFailed:
            return {Verdict::BaseUnreadable, finding.error};
        case PairOutcome::VerifyFailed:
            return {Verdict::VerifyUnreadable, finding.error};
        default:
            return {Verdict::Equal, 0};
    }
}

// The pairs of one batch that the listings showed as two regular files, for the batch reader;
// those it declines are kept for the worker to compare on its own.
class PooledPairs final : public platform::PairBatch {
  public:
    explicit PooledPairs(ComparePool& pool) : pool_(pool) {}
    ~PooledPairs() { verifyState().bytesCompared.fetch_add(static_cast<double>(bytes_)); }

    void Add(int k) { pairs_[count_++] = k; }
    int Count() const override { return count_; }
    void Paths(int i, char* baseFile, char* verifyFile, std::size_t capacity) const override {
        const RunRequest& request = pool_.Request();
        const RunStorage& storage = pool_.Storage();
        const std::size_t pair = static_cast<std::size_t>(pairs_[i]);
        const int room = static_cast<int>(capacity);
        JoinPath(baseFile, room, request.basePath,
                 storage.base.files[storage.pairing.plan.baseEntry[pair]]);
        JoinPath(verifyFile, room, request.verifyPath,
                 storage.verify.files[storage.pairing.plan.verifyEntry[pair]]);
    }
    void ListedSerials(int i, unsigned* base, unsigned* verify) const override {
        const RunStorage& storage = pool_.Storage();
        const std::size_t pair = static_cast<std::size_t>(pairs_[i]);
        *base = storage.base.treeFiles.SerialTag(storage.pairing.plan.baseEntry[pair]);
        *verify = storage.verify.treeFiles.SerialTag(storage.pairing.plan.verifyEntry[pair]);
    }
    void Found(int i, PairFinding finding) override {
        if (finding.outcome == PairOutcome::Declined) {
            declined_[declinedCount_++] = pairs_[i];
        } else {
            pool_.Publish(pairs_[i], ResultOf(pool_, finding, pairs_[i]));
        }
    }
    void Compared(std::uint64_t baseBytes) override {
        bytes_ += baseBytes;
        if (bytes_ >= kCountedBytes) {
            verifyState().bytesCompared.fetch_add(static_cast<double>(bytes_));
            bytes_ = 0;
        }
    }
    bool StopRequested() const override { return ::StopRequested(); }

    int DeclinedCount() const { return declinedCount_; }
    int Declined(int i) const { return declined_[i]; }

  private:
    ComparePool& pool_;
    int pairs_[kBatchItems];
    int count_ = 0;
    int declined_[kBatchItems];
    int declinedCount_ = 0;
    std::uint64_t bytes_ = 0;
};

}  // namespace

ComparePool::ComparePool(const RunRequest& request, RunStorage& storage, int threads, int pairCount,
                         PairWork work)
    : request_(request), storage_(storage), work_(work), batches_(work == ComparePooledPair) {
    for (int k = 0; k < pairCount; ++k) VerdictOf(storage_, k).store(kPending);
    for (int t = 0; t < threads && StartThread(threads_[t], [this] { Work(); }); ++t) {
        started_.fetch_add(1);
    }
}

ComparePool::~ComparePool() {
    for (int t = 0; t < started_.load(); ++t) threads_[t].join();
}

int ComparePool::Take(int& count) {
    FinalPairs& final = storage_.pairing.plan.finalPairs;
    // While the plan grows every batch is a whole one; once it is complete, batches shrink
    // towards its end.
    int want = kBatchItems;
    if (final.Complete()) {
        const int left = final.Count() - nextPair_.load(std::memory_order_relaxed);
        const int share = left / (4 * (started_.load() > 0 ? started_.load() : 1));
        want = share < 1 ? 1 : share > kBatchItems ? kBatchItems : share;
    }
    const int first = nextPair_.fetch_add(want);
    count = want;
    return first;
}

void ComparePool::Publish(int k, const CompareResult& result) {
    int above = result.error;
    if (Differs(result.verdict)) {
        std::lock_guard<std::mutex> guard(differencesLock_);
        const int index = static_cast<int>(differences_.size());
        above = index < kMostDifferences && differences_.Append({result.baseSize, result.verifySize,
                                                                 result.firstDifference})
                    ? 1 + index
                    : 0;
    }
    VerdictOf(storage_, k).store(Packed(result, above));
    if (waitingFor_.load() == k) WakeAllWaiters(VerdictSlot(storage_, k));
}

CompareResult ComparePool::WorkOn(int k) {
    // Threads with nothing left to take help with a large pair.
    const int idle = started_.load() - busy_.load();
    const FinalPairs& final = storage_.pairing.plan.finalPairs;
    const bool lastPairs = final.Complete() && nextPair_.load() >= final.Count();
    return work_(request_, storage_, k, lastPairs ? idle : 0);
}

void ComparePool::Work() {
    BatchReader reader;
    const bool batches = batches_ && reader.Start();
    const platform::PairReading reading{kBatchedFileBytes, request_.quickCheck,
                                        kBatchedFileBytes + 1, request_.readFromDevice};
    // A batch taken is worked through as its items become final; it ends early when the plan
    // turns out to end inside it.
    int count = 0;
    for (int first = Take(count);; first = Take(count)) {
        const int end = first + count;
        int at = first;
        for (int final = storage_.pairing.plan.finalPairs.Await(at); at < final && at < end;
             final = storage_.pairing.plan.finalPairs.Await(at)) {
            const int upto = final < end ? final : end;
            busy_.fetch_add(1);
            WorkThrough(at, upto, batches ? &reader : nullptr, reading);
            busy_.fetch_sub(1);
            at = upto;
        }
        if (at < end) return;  // the plan ended before this batch did
    }
}

void ComparePool::WorkThrough(int first, int end, BatchReader* reader,
                              const platform::PairReading& reading) {
    const RunStorage& storage = storage_;
    // After a stop request a pair is not read: its turn never comes.
    if (StopRequested()) {
        for (int k = first; k < end; ++k) Publish(k, {Verdict::Equal, 0});
        return;
    }
    int own[kBatchItems];
    int owned = 0;
    if (reader != nullptr) {
        PooledPairs pairs(*this);
        for (int k = first; k < end; ++k) {
            if (ProvenBefore(request_, storage_, k)) {
                Publish(k, {Verdict::Equal, 0});
                continue;
            }
            const std::size_t pair = static_cast<std::size_t>(k);
            if (storage.base.treeFiles.ListedRegular(storage.pairing.plan.baseEntry[pair]) &&
                storage.verify.treeFiles.ListedRegular(storage.pairing.plan.verifyEntry[pair])) {
                pairs.Add(k);
            } else {
                own[owned++] = k;
            }
        }
        if (pairs.Count() > 0) reader->Compare(pairs, reading);
        for (int i = 0; i < pairs.DeclinedCount(); ++i) own[owned++] = pairs.Declined(i);
    } else {
        for (int k = first; k < end; ++k) {
            if (ProvenBefore(request_, storage_, k)) {
                Publish(k, {Verdict::Equal, 0});
            } else {
                own[owned++] = k;
            }
        }
    }
    for (int i = 0; i < owned; ++i) {
        Publish(own[i], StopRequested() ? CompareResult{Verdict::Equal, 0} : WorkOn(own[i]));
    }
}

CompareResult ComparePool::Result(int k) {
    const std::atomic_ref<int> verdict = VerdictOf(storage_, k);
    for (int v = verdict.load();; v = verdict.load()) {
        if (v != kPending) {
            CompareResult result = Unpacked(v);
            if (const int above = (v - 1) / 16; Differs(result.verdict) && above > 0) {
                std::lock_guard<std::mutex> guard(differencesLock_);
                const Difference& known = differences_[static_cast<std::size_t>(above - 1)];
                result.baseSize = known.baseSize;
                result.verifySize = known.verifySize;
                result.firstDifference = known.firstDifference;
            }
            return result;
        }
        // Told before the last look, so that a verdict kept after that look wakes the wait.
        waitingFor_.store(k);
        if (verdict.load() != kPending) continue;
        WaitWhileEqual(VerdictSlot(storage_, k), kPending);
    }
}
