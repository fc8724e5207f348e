// Clearing the record and starting the worker.
#include "run_start.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "detached_thread.h"
#include "exclude_patterns.h"
#include "report_lines.h"
#include "run_sink.h"
#include "verification_run.h"
#include "verify_state.h"

using platform::StartDetachedThread;

void ClearRunRecord() {
    VerifyState& s = verifyState();
    for (auto* count : {&s.baseFolderCount, &s.foldersVerified, &s.baseFileCount,
                        &s.verifyFileCount, &s.filesVerified}) {
        count->store(0);
    }
    for (auto* counter : {&s.missingFolders, &s.extraFolders, &s.missingFiles, &s.extraFiles,
                          &s.badFiles, &s.totalErrors, &s.unreadableFiles, &s.unreadableFolders}) {
        counter->store(-1);
    }
    for (auto* flag : {&s.twoFiles, &s.reportOverflow, &s.scanningFolders, &s.matchingFolders,
                       &s.listingFiles, &s.comparingFiles, &s.elapsedShown, &s.etaShown}) {
        flag->store(0);
    }
}

namespace {

// Copies `path` into a path of the record, unless it is that path already (the dialog's).
void SetPath(char* to, const char* path) {
    if (to != path) std::snprintf(to, kPathCapacity, "%s", path);
}

// What the dialog shows of the run's inputs.
void ShowRequest(VerifyState& s, const RunRequest& request) {
    SetPath(s.basePath, request.basePath);
    SetPath(s.verifyPath, request.verifyPath);
    s.mode.store(request.mode);
    s.excludes = request.excludes;
    s.quickCheck.store(request.quickCheck ? 1 : 0);
    s.readFromDevice.store(request.readFromDevice ? 1 : 0);
    s.keepGoing.store(request.keepGoing ? 1 : 0);
}

// The worker of a run: it owns its copy of the request, and lets it go once the run has ended.
unsigned RunWorker(void* request) {
    std::unique_ptr<const RunRequest> own(static_cast<const RunRequest*>(request));
    RunVerification(*own);
    return 0;
}

}  // namespace

bool StartRun(const RunRequest& request) {
    VerifyState& s = verifyState();
    ShowRequest(s, request);
    // Cleared before the begin line goes out, so that a stop asked for as soon as a front end
    // sees that line is not lost.
    s.stopRequested.store(0);
    s.sinkFailed.store(0);
    s.lastEtaSecond.store(0);
    s.startTime.store(static_cast<std::int64_t>(std::time(nullptr)));
    FormatTimestamp();
    SendBeginLine(request);
    s.cachedReads.store(0);
    s.danglingLinkPairs.store(0);
    s.sameFiles.store(0);
    s.movedFiles.store(0);
    s.verifyBytesBeyond.store(0);
    s.noDataEntries.store(0);
    // The run adds to these as it lists and compares, and sizes its plan from them: a run
    // started without ClearRunRecord must not count the last run's files as its own.
    for (auto* count : {&s.baseFolderCount, &s.foldersVerified, &s.baseFileCount,
                        &s.verifyFileCount, &s.filesVerified}) {
        count->store(0);
    }
    if (request.excludes != nullptr) request.excludes->ResetCounts();
    s.running.store(1);
    s.totalBytes.store(0.0);
    s.bytesCompared.store(0.0);
    // The worker's own copy of the request: what it points to lasts until the run has ended.
    RunRequest* own = new (std::nothrow) RunRequest(request);
    if (own != nullptr && StartDetachedThread(RunWorker, own)) return true;
    delete own;
    SendEnd(request, {.outcome = RunOutcome::WorkerNotStarted,
                      .text = request.mode == RunMode::Snapshot ? report::snapshot::kNotStarted
                                                                : report::kWorkerNotStarted});
    s.outcome.store(RunOutcome::WorkerNotStarted);
    MarkRunEnded();
    return false;
}

bool AwaitRunEnd(std::chrono::milliseconds most) {
    VerifyState& s = verifyState();
    std::unique_lock<std::mutex> lock(s.endLock);
    return s.runEnded.wait_for(lock, most,
                               [&s] { return s.running.load(std::memory_order_acquire) == 0; });
}

RunOutcome LastRunOutcome() { return verifyState().outcome.load(); }

void RequestStop() { verifyState().stopRequested.store(1); }

std::atomic<int>& StopRequestFlag() { return verifyState().stopRequested; }
