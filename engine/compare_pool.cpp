// The pool of comparing threads.
#include "compare_pool.h"

#include "file_compare.h"
#include "path_text.h"
#include "verify_state.h"

namespace {

constexpr int kPending = 0;
constexpr int kEqual = 1;
constexpr int kDifferent = 2;

}  // namespace

bool ComparePair(int k, int helpers, SpinningReader* spinning) {
    VerifyState& s = verifyState();
    // Each side's own entry names its file: on a case-sensitive file system a correctly
    // copied DOCS/a.txt must be found as DOCS/a.txt, not as the Base spelling Docs/a.txt.
    char basePathFull[kPathCapacity + kEntryCapacity + 2];
    char verifyPathFull[kPathCapacity + kEntryCapacity + 2];
    JoinPath(basePathFull, sizeof basePathFull, s.basePath, s.baseFiles.entry[s.plan.baseEntry[k]]);
    JoinPath(verifyPathFull, sizeof verifyPathFull, s.verifyPath,
             s.verifyFiles.entry[s.plan.verifyEntry[k]]);
    return CompareFiles(basePathFull, verifyPathFull, helpers, spinning);
}

ComparePool::ComparePool(int threads, int pairCount) : pairCount_(pairCount) {
    ComparePlan& plan = verifyState().plan;
    for (int k = 0; k < pairCount; ++k) plan.verdict[k].store(kPending);
    for (int t = 0; t < threads && StartThread(threads_[t], [this] { Work(); }); ++t) {
        started_.fetch_add(1);
    }
}

ComparePool::~ComparePool() {
    for (int t = 0; t < started_.load(); ++t) threads_[t].join();
}

void ComparePool::Work() {
    VerifyState& s = verifyState();
    for (int k = nextPair_.fetch_add(1); k < pairCount_; k = nextPair_.fetch_add(1)) {
        bool equal = true;  // after a stop request a pair is not read: its turn never comes
        if (s.stopRequested.load() == 0) {
            // Threads with nothing left to take help with a large pair.
            const int idle = started_.load() - busy_.fetch_add(1) - 1;
            const bool lastPairs = nextPair_.load() >= pairCount_;
            equal = ComparePair(k, lastPairs ? idle : 0);
            busy_.fetch_sub(1);
        }
        s.plan.verdict[k].store(equal ? kEqual : kDifferent);
        s.plan.verdict[k].notify_all();
    }
}

bool ComparePool::Verdict(int k) {
    std::atomic<int>& verdict = verifyState().plan.verdict[k];
    for (int v = verdict.load();; v = verdict.load()) {
        if (v != kPending) return v == kEqual;
        verdict.wait(kPending);
    }
}
