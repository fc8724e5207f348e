// The one process-wide record of a verification run, shared by the worker thread that runs it
// and the front end (dialog or command line) that starts and watches it.
//
// Counters, flags and the two progress doubles are atomics, so a reader never sees a torn
// value; the report text sits behind a small lock, held while appending and while copying.
// `running` is cleared last with release semantics: a reader that loads 0 (acquire) also sees
// the closing line and the final counters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "file_system.h"
#include "input_file.h"
#include "path_capacity.h"
#include "run_events.h"
#include "sha256_digest.h"

class ExcludeList;

inline constexpr int kReportCapacity = 10000;  // 9,999 characters + NUL
inline constexpr int kReportReserve = 200;     // problem lines stop at 9,800 characters
inline constexpr int kTimestampCapacity = 100;

struct VerifyState {
    // What the dialog shows of the run and of its settings: the paths and the options a run
    // is started with, written by StartRun from its request (run_request.h, which says what
    // each is) and by the dialog while no run is in progress. The engine reads its inputs from
    // the request alone.
    char basePath[kPathCapacity] = {};
    char verifyPath[kPathCapacity] = {};
    std::atomic<RunMode> mode{RunMode::Compare};
    ExcludeList* excludes = nullptr;  // shown in the report's spool header
    std::atomic<int> quickCheck{0};
    std::atomic<int> readFromDevice{0};
    std::atomic<int> keepGoing{0};
    // The dialog's own settings, which it builds its requests from; StartRun leaves them as
    // they are. The metadata to compare (metadata_compare.h), 0 for none; links followed (at
    // 0 a link is an entry of its own); names paired only as spelled; the run's threads (0:
    // from the usable processors; 1: everything on the run's own thread, in order, which makes
    // every stop test point exact).
    std::atomic<unsigned> metadataChoice{0};
    std::atomic<int> followLinks{1};
    std::atomic<int> caseSensitive{0};
    std::atomic<int> runThreads{0};

    // Hand-over between the two threads.
    std::atomic<int> stopRequested{0};
    std::atomic<int> running{0};
    // Told when running is cleared (under endLock), for a front end that awaits the end.
    std::mutex endLock;
    std::condition_variable runEnded;
    std::atomic<RunOutcome> outcome{RunOutcome::Completed};  // valid once running is 0
    // Set when the sink could not write an event: the run ends as soon as it can, as
    // ReportNotWritten.
    std::atomic<int> sinkFailed{0};

    // Counters; the five problem counters and totalErrors hold -1 while they do not apply.
    std::atomic<int> baseFolderCount{0};
    std::atomic<int> verifyFolderCount{0};
    std::atomic<int> foldersVerified{0};
    std::atomic<int> baseFileCount{0};
    std::atomic<int> verifyFileCount{0};
    std::atomic<int> filesVerified{0};
    std::atomic<int> missingFolders{-1};
    std::atomic<int> extraFolders{-1};
    std::atomic<int> missingFiles{-1};
    std::atomic<int> extraFiles{-1};
    std::atomic<int> badFiles{-1};
    std::atomic<int> totalErrors{-1};
    std::atomic<int> cachedReads{0};        // Verify files that could not be read from the device
    std::atomic<int> danglingLinkPairs{0};  // links leading nowhere on both sides, same target
    std::atomic<int> sameFiles{0};          // pairs whose two sides are one and the same file
    std::atomic<int> movedFiles{0};         // missing files found again as extra files
    // Pairs of identical data whose metadata differs; -1 while metadata is not compared. What
    // the run compares of metadata once the attributes a root's file system lacks are left
    // out, and for each root (0 Base, 1 Verify) what it lacks of the choice.
    std::atomic<int> metadataDifferences{-1};
    std::atomic<unsigned> metadataCompared{0};
    unsigned metadataNotKept[2] = {};
    // What a Verify disk holds beyond the image (or smaller disk) it was compared with.
    std::atomic<std::uint64_t> verifyBytesBeyond{0};
    // Snapshot and Against: entries that hold no data, left out of the list or not counted
    // extra (see HoldsNoData).
    std::atomic<int> noDataEntries{0};
    // Bad files whose bytes could not be read, and folders that could not be listed; -1 while
    // they do not apply, like the problem counters.
    std::atomic<int> unreadableFiles{-1};
    std::atomic<int> unreadableFolders{-1};

    // Progress figures.
    std::atomic<double> totalBytes{0.0};
    std::atomic<double> bytesCompared{0.0};
    std::atomic<double> workEstimate{0.0};
    std::atomic<std::int64_t> startTime{0};
    std::atomic<int> compareStartOffset{0};
    std::atomic<int> lastEtaSecond{0};

    // Set by a run of two files, which has no folders: its folder counters do not apply.
    std::atomic<int> twoFiles{0};

    // Phase and display flags.
    std::atomic<int> scanningFolders{0};
    std::atomic<int> matchingFolders{0};
    std::atomic<int> listingFiles{0};
    std::atomic<int> comparingFiles{0};
    std::atomic<int> elapsedShown{0};
    std::atomic<int> etaShown{0};

    // Report: its lines, each ending in "\r\n", written by the dialog's report box alone (a
    // command-line run has none). reportText and reportLength are guarded by reportLock;
    // reportChanged is set by every append.
    std::mutex reportLock;
    char reportText[kReportCapacity] = {};
    int reportLength = 0;
    std::atomic<int> reportOverflow{0};
    std::atomic<int> reportChanged{0};
    char timestampText[kTimestampCapacity] = {};  // written on the thread that formats a line

    // Optional probe called before every stop test, on whichever of the run's threads makes it;
    // tests use it to request a stop at an exact point.
    void (*beforeStopTest)() = nullptr;
};

// The one record. It is allocated once and never destroyed, so a worker still running while
// the process exits touches nothing freed.
VerifyState& verifyState();

// Copies the report into `out` (kReportCapacity bytes) when it changed since the last call,
// clearing reportChanged before the copy so no change is ever lost. False when unchanged.
bool TakeChangedReport(char* out);
// Copies the report into `out` (kReportCapacity bytes) whatever its state.
void CopyReport(char* out);

// Writes timestampText for the current local time: "(Sat Jun 23 03:07:09 PM)".
void FormatTimestamp();
// The same for a given local time, into `out` (kTimestampCapacity bytes).
void FormatTimestampFor(const std::tm& local, char* out);

// Clears running, the last act of a run, and wakes whoever awaits the end (AwaitRunEnd).
void MarkRunEnded();

// Reads stopRequested afresh at one of the run's stop test points; a sink that failed stops
// the run too.
bool StopRequested();
