// The pool of comparing threads.
#include "compare_pool.h"

#include <atomic>

#include "atomic_wait.h"
#include "file_compare.h"
#include "path_text.h"
#include "verify_state.h"

using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

namespace {

// A verdict slot holds kPending, or a result packed as 1 + verdict + 8 x sameFile + 16 x error.
constexpr int kPending = 0;
static_assert(static_cast<int>(Verdict::VerifyUnreadable) < 7);

int Packed(const CompareResult& result) {
    return 1 + static_cast<int>(result.verdict) + (result.sameFile ? 8 : 0) + 16 * result.error;
}

CompareResult Unpacked(int value) {
    return {static_cast<Verdict>((value - 1) % 8), (value - 1) / 16, ((value - 1) & 8) != 0};
}

// True when the listing of entry i of a tree's file list showed a regular file.
bool ListedRegular(const TreeFiles& files, int i) {
    const std::size_t at = static_cast<std::size_t>(i);
    return at < files.regular.size() && files.regular[at] != 0;
}

int& VerdictSlot(int k) { return verifyState().plan.verdict[static_cast<std::size_t>(k)]; }

std::atomic_ref<int> VerdictOf(int k) { return std::atomic_ref<int>(VerdictSlot(k)); }

}  // namespace

void PairPaths(int k, char* baseFile, char* verifyFile) {
    VerifyState& s = verifyState();
    // Each side's own entry names its file: on a case-sensitive file system a correctly
    // copied DOCS/a.txt must be found as DOCS/a.txt, not as the Base spelling Docs/a.txt.
    const std::size_t pair = static_cast<std::size_t>(k);
    JoinPath(baseFile, kPairPathCapacity, s.basePath, s.baseFiles[s.plan.baseEntry[pair]]);
    JoinPath(verifyFile, kPairPathCapacity, s.verifyPath, s.verifyFiles[s.plan.verifyEntry[pair]]);
}

CompareResult ComparePair(int k, int helpers, SpinningReader* spinning) {
    char baseFile[kPairPathCapacity];
    char verifyFile[kPairPathCapacity];
    PairPaths(k, baseFile, verifyFile);
    // Two files the listings showed as regular need no second look at what they are: their
    // contents are compared at once (the open still refuses one that changed kind since).
    const VerifyState& s = verifyState();
    const std::size_t pair = static_cast<std::size_t>(k);
    if (ListedRegular(s.baseTreeFiles, s.plan.baseEntry[pair]) &&
        ListedRegular(s.verifyTreeFiles, s.plan.verifyEntry[pair])) {
        return CompareContents(baseFile, verifyFile, helpers, spinning);
    }
    return CompareFilesWithReason(baseFile, verifyFile, helpers, spinning);
}

ComparePool::ComparePool(int threads, int pairCount, PairWork work) : work_(work) {
    for (int k = 0; k < pairCount; ++k) VerdictOf(k).store(kPending);
    for (int t = 0; t < threads && StartThread(threads_[t], [this] { Work(); }); ++t) {
        started_.fetch_add(1);
    }
}

ComparePool::~ComparePool() {
    for (int t = 0; t < started_.load(); ++t) threads_[t].join();
}

void ComparePool::Work() {
    VerifyState& s = verifyState();
    FinalPairs& final = s.plan.finalPairs;
    for (int k = nextPair_.fetch_add(1); k < final.Await(k); k = nextPair_.fetch_add(1)) {
        // After a stop request a pair is not read: its turn never comes.
        CompareResult result{Verdict::Equal, 0};
        if (s.stopRequested.load() == 0) {
            // Threads with nothing left to take help with a large pair.
            const int idle = started_.load() - busy_.fetch_add(1) - 1;
            const bool lastPairs = final.Complete() && nextPair_.load() >= final.Count();
            result = work_(k, lastPairs ? idle : 0);
            busy_.fetch_sub(1);
        }
        const std::atomic_ref<int> verdict = VerdictOf(k);
        verdict.store(Packed(result));
        WakeAllWaiters(VerdictSlot(k));
    }
}

CompareResult ComparePool::Result(int k) {
    const std::atomic_ref<int> verdict = VerdictOf(k);
    for (int v = verdict.load();; v = verdict.load()) {
        if (v != kPending) return Unpacked(v);
        WaitWhileEqual(VerdictSlot(k), kPending);
    }
}
