// Classification of the two paths, the file-to-file mode, and the closing of every run.
#include "verification_run.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "exclude_patterns.h"
#include "file_compare.h"
#include "file_system.h"
#include "folder_tree.h"
#include "input_file.h"
#include "list_memory.h"
#include "metadata_compare.h"
#include "path_text.h"
#include "read_plan.h"
#include "report_lines.h"
#include "run_report.h"
#include "run_sink.h"
#include "sha256.h"
#include "snapshot_run.h"
#include "spinning_reader.h"

using platform::FileKind;
using platform::LastFileError;
using platform::PathStatus;
using platform::QueryFileKind;
using platform::QueryPathStatus;

namespace {

RunOutcome CompareTwoFiles(const RunRequest& request) {
    VerifyState& s = verifyState();
    s.twoFiles.store(1);
    s.comparingFiles.store(1);
    s.compareStartOffset.store(0);
    s.baseFileCount.store(1);
    s.missingFolders.store(-1);
    s.extraFolders.store(-1);
    s.missingFiles.store(-1);
    s.badFiles.store(0);
    s.unreadableFiles.store(0);
    s.totalBytes.store(GetFileWork(request, request.basePath));
    s.workEstimate.store(200000.0 * s.baseFileCount.load() + s.totalBytes.load());
    const ReadPlan plan = ChooseReadPlan(request);
    CompareResult result{Verdict::Equal, 0};
    if (plan.spinning && !request.quickCheck) {
        SpinningReader reader(plan.sidesAtOnce);
        result = CompareContents(request, request.basePath, request.verifyPath, 0, &reader);
    } else {
        result = CompareContents(request, request.basePath, request.verifyPath, plan.threads - 1);
    }
    if (result.sameFile) NoteSameFile(request, nullptr, nullptr, request.verifyPath);
    if (result.verdict != Verdict::Equal) {
        ReportBadFile(request, result, nullptr, nullptr, request.basePath, request.verifyPath);
    }
    MetadataDifference difference;
    if (result.verdict == Verdict::Equal && !result.sameFile && !StopRequested() &&
        s.metadataCompared.load() != 0 &&
        MetadataDiffers(request, request.basePath, request.verifyPath, false, &difference)) {
        ReportMetadataDifference(request, difference, request.verifyPath, nullptr, nullptr);
    }
    if (StopRequested()) return RunOutcome::StoppedByUser;
    s.filesVerified.fetch_add(1);
    s.comparingFiles.store(0);
    s.totalErrors.store(s.badFiles.load());
    return RunOutcome::Completed;
}

// What a path given to a run is when it exists but holds no fixed bytes to verify, or null.
// Reading /dev/zero never ends, /dev/null is empty whatever it stands for, and reading a FIFO
// or socket takes data meant for another program: none of them may pass for identical.
const char* RefusedKindOf(const char* path) {
    switch (QueryFileKind(path)) {
        case FileKind::CharacterDevice:
            return "a character device";
        case FileKind::Fifo:
            return "a FIFO";
        case FileKind::Socket:
            return "a socket";
        default:
            return nullptr;
    }
}

// What a run found: how it ended, and for a path it could not open why (an errno value, or
// what the path is when it holds no fixed data to verify).
struct Finding {
    RunOutcome outcome;
    int openError = 0;
    const char* refusedKind = nullptr;
};

// A snapshot has only its Base Path, an against run only its Verify Path: each must be a
// folder or disk.
Finding ClassifyOneTree(const RunRequest& request, RunStorage& storage, const char* path,
                        RunOutcome unreadable, RunOutcome (*run)(const RunRequest&, RunStorage&)) {
    const PathStatus status = QueryPathStatus(path);
    if (status == PathStatus::Unreachable) return {unreadable, LastFileError()};
    if (status != PathStatus::Folder) return {RunOutcome::KindMismatch};
    return {run(request, storage)};
}

Finding Classify(const RunRequest& request, RunStorage& storage) {
    switch (request.mode) {
        case RunMode::Snapshot:
            return ClassifyOneTree(request, storage, request.basePath,
                                   RunOutcome::BasePathUnreadable, TakeSnapshot);
        case RunMode::Against:
            return ClassifyOneTree(request, storage, request.verifyPath,
                                   RunOutcome::VerifyPathUnreadable, VerifyAgainstList);
        case RunMode::Compare:
            break;
    }
    const PathStatus baseStatus = QueryPathStatus(request.basePath);
    const int baseError = LastFileError();
    const PathStatus verifyStatus = QueryPathStatus(request.verifyPath);
    const int verifyError = LastFileError();
    // Everything wrong with the Base Path is told before anything about the Verify Path.
    if (baseStatus == PathStatus::Unreachable) return {RunOutcome::BasePathUnreadable, baseError};
    if (const char* kind = RefusedKindOf(request.basePath); kind != nullptr) {
        return {RunOutcome::BasePathUnreadable, 0, kind};
    }
    if (verifyStatus == PathStatus::Unreachable) {
        return {RunOutcome::VerifyPathUnreadable, verifyError};
    }
    if (const char* kind = RefusedKindOf(request.verifyPath); kind != nullptr) {
        return {RunOutcome::VerifyPathUnreadable, 0, kind};
    }
    const bool baseIsFolder = baseStatus == PathStatus::Folder;
    const bool verifyIsFolder = verifyStatus == PathStatus::Folder;
    if (baseIsFolder != verifyIsFolder) return {RunOutcome::KindMismatch};
    return {baseIsFolder ? VerifyFolderTrees(request, storage) : CompareTwoFiles(request)};
}

// The closing lines of a snapshot, which has only its Base tree; null where it shares the
// line of a verification.
const char* SnapshotClosingLine(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed:
            return report::snapshot::kCompleted;
        case RunOutcome::StoppedByUser:
            return report::snapshot::kStopped;
        case RunOutcome::BasePathUnreadable:
            return report::snapshot::kUnreadable;
        case RunOutcome::KindMismatch:
            return report::snapshot::kOfAFile;
        case RunOutcome::OutOfMemory:
            return report::snapshot::kOutOfMemory;
        case RunOutcome::BaseTooManyFolders:
            return report::snapshot::kTooManyFolders;
        case RunOutcome::BaseTooManyFiles:
            return report::snapshot::kTooManyFiles;
        case RunOutcome::BasePathTooLong:
            return report::snapshot::kPathTooLong;
        case RunOutcome::WorkerNotStarted:
            return report::snapshot::kNotStarted;
        case RunOutcome::ListNotWritten:
            return report::snapshot::kListNotWritten;
        default:
            return nullptr;
    }
}

// True when a folder below the root of the Base tree (or the Verify tree) could not be listed:
// a run without keep-going ends there, though its path opened.
bool FolderBelowUnlisted(const RunStorage* storage, bool base) {
    if (storage == nullptr) return false;
    const UnlistedFolders& unlisted = base ? storage->base.unlisted : storage->verify.unlisted;
    for (int i = 0; i < unlisted.entries.Count(); ++i) {
        if (unlisted.entries[i][0] != '\0') return true;
    }
    return false;
}

const char* FixedClosingLine(const RunRequest& request, const RunStorage* storage,
                             RunOutcome outcome) {
    if (request.mode == RunMode::Snapshot) {
        if (const char* line = SnapshotClosingLine(outcome); line != nullptr) return line;
    }
    if (outcome == RunOutcome::BasePathUnreadable && FolderBelowUnlisted(storage, true)) {
        return report::kBaseFolderUnlisted;
    }
    if (outcome == RunOutcome::VerifyPathUnreadable && FolderBelowUnlisted(storage, false)) {
        return report::kVerifyFolderUnlisted;
    }
    switch (outcome) {
        case RunOutcome::Completed:
            return report::kCompleted;
        case RunOutcome::StoppedByUser:
            return report::kStopped;
        case RunOutcome::BasePathUnreadable:
            return report::kBaseUnreadable;
        case RunOutcome::VerifyPathUnreadable:
            return report::kVerifyUnreadable;
        case RunOutcome::KindMismatch:
            return report::kKindMismatch;
        case RunOutcome::OutOfMemory:
            return report::kOutOfMemory;
        case RunOutcome::BaseTooManyFolders:
            return report::kBaseTooManyFolders;
        case RunOutcome::VerifyTooManyFolders:
            return report::kVerifyTooManyFolders;
        case RunOutcome::BaseTooManyFiles:
            return report::kBaseTooManyFiles;
        case RunOutcome::VerifyTooManyFiles:
            return report::kVerifyTooManyFiles;
        case RunOutcome::BasePathTooLong:
            return report::kBasePathTooLong;
        case RunOutcome::VerifyPathTooLong:
            return report::kVerifyPathTooLong;
        case RunOutcome::WorkerNotStarted:
            return report::kWorkerNotStarted;
        case RunOutcome::ReportNotWritten:
            break;  // its sink is told nothing more
        case RunOutcome::ListNotWritten:
            return report::snapshot::kListNotWritten;
    }
    return report::kStopped;
}

// One note per exclude pattern, in the order given, with the entries it took; 0 says that a
// pattern took nothing, which is most often a pattern mistyped.
void ReportExcluded(const RunRequest& request, const ExcludeList& excludes) {
    for (std::size_t i = 0; i < excludes.Size(); ++i) {
        const char* pattern = excludes.Pattern(i).c_str();
        const int count = excludes.Count(i);
        char format[sizeof report::kExcluded + 16];  // the count in, the pattern's %s kept
        if (count == 1) {
            std::snprintf(format, sizeof format, "%s", report::kExcludedOne);
        } else {
            std::snprintf(format, sizeof format, report::kExcluded, count, "%s");
        }
        char line[kLineCapacity];
        FormatPathLine(line, format, pattern);
        SendNote(request, {.kind = NoteKind::Excluded,
                           .text = line,
                           .count = static_cast<std::uint64_t>(count),
                           .pattern = pattern});
    }
}

}  // namespace

void FormatClosingLine(const RunRequest& request, const RunStorage* storage, RunOutcome outcome,
                       char* line, int capacity) {
    if (outcome == RunOutcome::Completed) {
        FormatTimestamp();
        std::snprintf(line, static_cast<std::size_t>(capacity),
                      FixedClosingLine(request, storage, outcome), verifyState().timestampText);
    } else {
        // The limit lines name the most entries a list can count; the other lines have no %d.
        std::snprintf(line, static_cast<std::size_t>(capacity),
                      FixedClosingLine(request, storage, outcome), kMaxListEntries);
    }
}

RunOutcome RunVerification(const RunRequest& request) {
    VerifyState& s = verifyState();
    Finding found{RunOutcome::OutOfMemory};
    std::unique_ptr<RunStorage> storage(new (std::nothrow) RunStorage);
    // The run's own lists report when they cannot grow; this catches what the standard
    // containers of the checksum-list runs throw, so that no run ends the process.
    ChooseMetadataCompared(request);
    try {
        if (storage != nullptr) found = Classify(request, *storage);
    } catch (const std::bad_alloc&) {
        found = {RunOutcome::OutOfMemory};
    }
    RunOutcome outcome = found.outcome;
    if (request.excludes != nullptr) ReportExcluded(request, *request.excludes);
    char line[kLineCapacity];
    if (const int same = s.sameFiles.load(); same > 0) {
        if (same == 1) {
            std::snprintf(line, sizeof line, "%s", report::kOneSameFile);
        } else {
            std::snprintf(line, sizeof line, report::kSameFiles, same);
        }
        SendNote(
            request,
            {.kind = NoteKind::SameFiles, .text = line, .count = static_cast<std::uint64_t>(same)});
    }
    if (const int moved = s.movedFiles.load(); moved > 0 && request.allowMoves) {
        if (moved == 1) {
            std::snprintf(line, sizeof line, "%s", report::kOneMovedFile);
        } else {
            std::snprintf(line, sizeof line, report::kMovedFiles, moved);
        }
        SendNote(request, {.kind = NoteKind::MovedFiles,
                           .text = line,
                           .count = static_cast<std::uint64_t>(moved)});
    }
    if (const int dangling = s.danglingLinkPairs.load(); dangling > 0) {
        if (dangling == 1) {
            std::snprintf(line, sizeof line, "%s", report::kOneDanglingLink);
        } else {
            std::snprintf(line, sizeof line, report::kDanglingLinks, dangling);
        }
        SendNote(request, {.kind = NoteKind::DanglingLinks,
                           .text = line,
                           .count = static_cast<std::uint64_t>(dangling)});
    }
    NoteMetadataNotKept(request);
    if (const std::uint64_t beyond = s.verifyBytesBeyond.load(); beyond > 0) {
        char count[24];
        std::snprintf(count, sizeof count, "%llu", static_cast<unsigned long long>(beyond));
        std::snprintf(line, sizeof line, report::kVerifyBytesBeyond, count);
        SendNote(request, {.kind = NoteKind::VerifyBytesBeyond, .text = line, .count = beyond});
    }
    const bool snapshot = request.mode == RunMode::Snapshot;
    if (const int cached = s.cachedReads.load(); cached > 0) {
        if (cached == 1) {
            std::snprintf(line, sizeof line, "%s",
                          snapshot ? report::snapshot::kOneCachedRead : report::kOneCachedRead);
        } else {
            std::snprintf(line, sizeof line,
                          snapshot ? report::snapshot::kCachedReads : report::kCachedReads, cached);
        }
        SendNote(request, {.kind = NoteKind::CachedReads,
                           .text = line,
                           .count = static_cast<std::uint64_t>(cached)});
    }
    if (const int noData = s.noDataEntries.load(); noData > 0) {
        if (noData == 1) {
            std::snprintf(line, sizeof line, "%s",
                          snapshot ? report::kOneNoDataNotRecorded : report::kOneNoDataNotChecked);
        } else {
            std::snprintf(line, sizeof line,
                          snapshot ? report::kNoDataNotRecorded : report::kNoDataNotChecked,
                          noData);
        }
        SendNote(request, {.kind = NoteKind::EntriesWithoutData,
                           .text = line,
                           .count = static_cast<std::uint64_t>(noData)});
    }
    // A run that a folder below a root ended points at the option that goes on past it.
    const bool endedAtAFolder =
        (outcome == RunOutcome::BasePathUnreadable && FolderBelowUnlisted(storage.get(), true)) ||
        (outcome == RunOutcome::VerifyPathUnreadable && FolderBelowUnlisted(storage.get(), false));
    if (endedAtAFolder && request.mode != RunMode::Snapshot) {
        SendNote(request, {.kind = NoteKind::KeepGoingHint, .text = report::kKeepGoingHint});
    }
    // A quick check that compared files says so, so that its verdict is not taken for a full
    // one's.
    const bool compared = outcome == RunOutcome::Completed || outcome == RunOutcome::StoppedByUser;
    if (compared && request.mode == RunMode::Compare && request.quickCheck) {
        SendNote(request, {.kind = NoteKind::QuickCheck, .text = report::kQuickCheck});
    }
    // A sink that could not write ended the run, whatever the run had come to.
    if (s.sinkFailed.load() != 0) outcome = RunOutcome::ReportNotWritten;
    FormatClosingLine(request, storage.get(), outcome, line, sizeof line);
    EndEvent end{.outcome = outcome, .text = line};
    // The path named by an UNABLE TO OPEN line, when it could not even be queried or is not a
    // file, folder or disk.
    if ((found.openError != 0 || found.refusedKind != nullptr) &&
        (outcome == RunOutcome::BasePathUnreadable ||
         outcome == RunOutcome::VerifyPathUnreadable)) {
        end.failure = {.error = found.openError,
                       .refusedKind = found.refusedKind,
                       .path = outcome == RunOutcome::BasePathUnreadable ? request.basePath
                                                                         : request.verifyPath};
    }
    // The list, and why it could not be written.
    if (outcome == RunOutcome::ListNotWritten) {
        const char* list = request.listName != nullptr ? request.listName : "";
        end.failure = {.error = storage != nullptr ? storage->listError : 0,
                       .path = std::strcmp(list, "-") == 0 ? "standard output" : list};
    }
    SendEnd(request, end);
    // What the run's lists took goes back to the system as the run ends.
    storage.reset();
    platform::ReturnFreedMemory();
    s.outcome.store(outcome);
    platform::ReleaseThreadHashState();
    MarkRunEnded();  // nothing of the record is written after
    return outcome;
}
