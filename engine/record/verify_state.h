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

struct ChecksumList;
enum class ChecksumLineForm;

// The tree an own entry of the run lies in: either (a run of one tree), Base or Verify.
enum class OwnTree : unsigned char { Either, Base, Verify };
class ExcludeList;
class RunSink;

inline constexpr int kReportCapacity = 10000;  // 9,999 characters + NUL
inline constexpr int kReportReserve = 200;     // problem lines stop at 9,800 characters
inline constexpr int kTimestampCapacity = 100;

struct VerifyState {
    // Inputs, written only while no run is in progress.
    char basePath[kPathCapacity] = {};
    char verifyPath[kPathCapacity] = {};
    std::atomic<RunMode> mode{RunMode::Compare};
    // Against: the list, parsed before the run, which empties it once its Base lists hold it.
    ChecksumList* checksumList = nullptr;
    // Snapshot and Against: the checksum list as the user named it ("-": stdout or stdin), for
    // front ends that name it.
    const char* listName = nullptr;
    // Snapshot and Against: the entries of the tree that are the run's own files, the rest
    // empty: the checksum list when it lies inside the tree, the new list a snapshot writes
    // beside it, and the file standard output is written to. The listing leaves them out, so
    // that they are neither recorded (half written) nor extra. A run of two folders keeps its
    // ledger and the ledger's journal files here, each in the tree it lies in.
    static constexpr int kOwnFiles = 6;
    char ownEntries[kOwnFiles][kPathCapacity] = {};
    OwnTree ownTrees[kOwnFiles] = {};
    // Snapshot and Against: where the list lies inside the tree, the entry of its folder
    // joined with the start of the names of the new lists written beside it
    // ("meta/.SHA256SUMS.new-", see new_lists.h); empty for none. Such a new list is left out
    // as the own entries are, whichever run left it there.
    char ownNewLists[kPathCapacity] = {};
    // Entries left out of both trees, before they are paired: never listed, read or reported
    // but in the note of the pattern that took them. Null for none.
    ExcludeList* excludes = nullptr;
    std::atomic<int> quickCheck{0};
    // Two-tree and two-file runs: the metadata to compare beside the data of each pair whose
    // data is identical (metadata_compare.h), 0 for none; a difference in modification time
    // of at most mtimeTolerance seconds is none.
    std::atomic<unsigned> metadataChoice{0};
    std::atomic<int> mtimeTolerance{0};
    std::atomic<int> readFromDevice{0};
    // A folder that cannot be listed is reported and skipped, with its counterpart, instead of
    // ending the run.
    std::atomic<int> keepGoing{0};
    // Links are followed: a link to a folder is that folder, a link to a file that file. At 0
    // a link is an entry of its own, compared by the target text it holds and never followed.
    std::atomic<int> followLinks{1};
    // Entries pair only by their exact names, as diff and rsync pair them: a name spelled in
    // another case is missing on one side and extra on the other.
    std::atomic<int> caseSensitive{0};
    // A missing file found again as an extra file of the same content counts as moved, in
    // movedFiles, instead of missing and extra; so does a folder whose every file moved.
    std::atomic<int> allowMoves{0};
    // Threads a run works on: 0 chooses from the usable processors; 1 does all the work on the
    // run's own thread, in order (both trees collected one after the other, every pair compared in
    // its turn), which makes every stop test point exact.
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

    // Where the run's events go (run_sink.h); null for nowhere. Set only while no run is in
    // progress.
    RunSink* sink = nullptr;
    // Snapshot runs: receives each checksum line ("\n"-terminated), on the run's own thread in
    // the order of the Base files, and answers 0, or the errno of a write of the list that
    // failed, which ends the run as ListNotWritten; and each file that could not be read, with
    // its error (see file_hash.h), in the same order.
    int (*checksumLineSink)(const char* line, std::size_t length) = nullptr;
    // Snapshot runs: called once every line has been given, before the closing line, to put
    // the whole list in its place; answers as checksumLineSink does.
    int (*checksumListEnd)() = nullptr;
    ChecksumLineForm checksumLineForm{};  // Snapshot: the form of its lines, sha256sum's own first
    void (*unreadableObserver)(const char* path, int error) = nullptr;
    // Snapshot runs: receives each file hashed, by its path relative to the root, with its
    // size and modification time when it was opened and after its last byte was read, in the
    // same order (a scrub checks them against its ledger); the digest is null for a file that
    // fileAlreadyProven left unread.
    void (*hashedFileSink)(const char* relative, const Sha256Digest* digest,
                           const platform::FileStamp& opened,
                           const platform::FileStamp& ended) = nullptr;
    // Snapshot runs: asked for each file before it is hashed, on whichever of the run's threads
    // hashes it, by its path relative to the root; true when it was proven before and is
    // unchanged since, so that it is not read. Null: every file is read.
    bool (*fileAlreadyProven)(const char* relative) = nullptr;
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
