// Compares the matched pairs of a run ahead of the run's own turn, on a few threads, so that
// the run can take the verdicts strictly in order while the reading goes on in parallel.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "batch_reader.h"
#include "file_compare.h"
#include "growing_array.h"
#include "run_request.h"
#include "run_storage.h"
#include "run_threads.h"
#include "verify_state.h"

class SpinningReader;

// Compares pair k of the run's plan; `helpers` and `spinning` as for CompareFiles.
CompareResult ComparePair(const RunRequest& request, RunStorage& storage, int k, int helpers,
                          SpinningReader* spinning = nullptr);

// The work of one item k of a pool: its verdict, Equal also when cut short by a stop request.
// `helpers` is how many idle threads the item may use besides its own.
using PairWork = CompareResult (*)(const RunRequest& request, RunStorage& storage, int k,
                                   int helpers);

// ComparePair as the work of a pool, whose threads never read through a SpinningReader.
inline CompareResult ComparePooledPair(const RunRequest& request, RunStorage& storage, int k,
                                       int helpers) {
    return ComparePair(request, storage, k, helpers);
}

// Workers over the items of a run, each taking a batch of items at a time from item 0 up. The
// pairs of the plan are read in batches where the platform can (see platform::BatchReader).
class ComparePool {
  public:
    // Starts up to `threads` workers over items 0 .. pairCount-1 of the run of `request`, by
    // default the pairs of its plan in `storage`, each taken once plan.finalPairs says it is
    // final; the verdicts are kept in the plan.
    ComparePool(const RunRequest& request, RunStorage& storage, int threads, int pairCount,
                PairWork work = ComparePooledPair);
    // The workers that could be started; with none, no verdict ever comes.
    int Started() const { return started_.load(); }
    const RunRequest& Request() const { return request_; }
    RunStorage& Storage() const { return storage_; }
    // Waits for the workers. After a stop request they end within one block.
    ~ComparePool();
    ComparePool(const ComparePool&) = delete;
    ComparePool& operator=(const ComparePool&) = delete;

    // Waits for the verdict of pair k: Equal also when cut short by a stop request.
    CompareResult Result(int k);

    // Keeps the verdict of item k and wakes the run when it waits for that one.
    void Publish(int k, const CompareResult& result);
    // The verdict of item k from a worker of its own, with the threads idle now as helpers
    // once no item is left to take.
    CompareResult WorkOn(int k);

  private:
    void Work();
    // Takes the next batch of items: its first, and in `count` its size. Items of it beyond
    // the plan's end are none.
    int Take(int& count);
    // Items [first, end), all final: through `reader` where it takes them, else each on its own.
    void WorkThrough(int first, int end, platform::BatchReader* reader,
                     const platform::PairReading& reading);

    std::atomic<int> started_{0};
    const RunRequest& request_;
    RunStorage& storage_;
    PairWork work_;
    bool batches_;  // the plan's pairs, read through the platform's batch reader
    std::atomic<int> nextPair_{0};
    std::atomic<int> busy_{0};
    std::atomic<int> waitingFor_{-1};  // the item whose verdict the run waits for
    std::thread threads_[kMaxRunThreads];
    // What the comparisons knew of the pairs found to differ (their sizes and first differing
    // byte), kept for those pairs alone: the packed verdict of such a pair holds its index.
    struct Difference {
        long long baseSize, verifySize, firstDifference;
    };
    std::mutex differencesLock_;
    GrowingArray<Difference> differences_;
};

// True when the run's pairAlreadyProven takes pair k of its plan as proven: it is taken as equal
// and not read.
bool ProvenBefore(const RunRequest& request, const RunStorage& storage, int k);

// The full paths of pair k of the run's plan: its Base file and the Verify entry it
// consumed, each under its own root. Each holds kPairPathCapacity bytes.
inline constexpr int kPairPathCapacity = kPathCapacity;
void PairPaths(const RunRequest& request, const RunStorage& storage, int k, char* baseFile,
               char* verifyFile);
