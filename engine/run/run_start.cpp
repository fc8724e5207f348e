// Clearing the record and starting the worker.
#include "run_start.h"

#include <ctime>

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
    for (auto* flag : {&s.reportOverflow, &s.scanningFolders, &s.matchingFolders, &s.listingFiles,
                       &s.comparingFiles, &s.elapsedShown, &s.etaShown}) {
        flag->store(0);
    }
}

bool StartRun() {
    VerifyState& s = verifyState();
    // Cleared before the begin line goes out, so that a stop asked for as soon as a front end
    // sees that line is not lost.
    s.stopRequested.store(0);
    s.sinkFailed.store(0);
    s.lastEtaSecond.store(0);
    s.startTime.store(static_cast<std::int64_t>(std::time(nullptr)));
    FormatTimestamp();
    SendBeginLine();
    s.cachedReads.store(0);
    s.sameFiles.store(0);
    s.verifyBytesBeyond.store(0);
    s.noDataEntries.store(0);
    if (s.excludes != nullptr) s.excludes->ResetCounts();
    s.openError = 0;
    s.running.store(1);
    s.totalBytes.store(0.0);
    s.bytesCompared.store(0.0);
    if (StartDetachedThread(RunVerification)) return true;
    SendEnd({.outcome = RunOutcome::WorkerNotStarted,
             .text = s.mode.load() == RunMode::Snapshot ? report::snapshot::kNotStarted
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
