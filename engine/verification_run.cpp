// Classification of the two paths, the file-to-file mode, and the closing of every run.
#include "verification_run.h"

#include <cstdio>

#include "file_compare.h"
#include "file_system.h"
#include "folder_tree.h"
#include "path_text.h"
#include "read_plan.h"
#include "report_lines.h"
#include "spinning_reader.h"

namespace {

RunOutcome CompareTwoFiles() {
    VerifyState& s = verifyState();
    s.comparingFiles.store(1);
    s.compareStartOffset.store(0);
    s.baseFileCount.store(1);
    s.missingFolders.store(-1);
    s.extraFolders.store(-1);
    s.missingFiles.store(-1);
    s.badFiles.store(0);
    s.totalBytes.store(GetFileWork(s.basePath));
    s.workEstimate.store(200000.0 * s.baseFileCount.load() + s.totalBytes.load());
    const ReadPlan plan = ChooseReadPlan();
    bool equal = true;
    if (plan.spinning && s.quickCheck.load() == 0) {
        SpinningReader reader(plan.sidesAtOnce);
        equal = CompareFiles(s.basePath, s.verifyPath, 0, &reader);
    } else {
        equal = CompareFiles(s.basePath, s.verifyPath, plan.threads - 1);
    }
    if (!equal) {
        s.badFiles.fetch_add(1);
        char line[kLineCapacity];
        FormatPathLine(line, report::kBadFile, s.verifyPath, nullptr);
        AppendReport(line);
        s.reportChanged.store(1);
    }
    if (StopRequested()) return RunOutcome::StoppedByUser;
    s.filesVerified.fetch_add(1);
    s.comparingFiles.store(0);
    s.totalErrors.store(s.badFiles.load());
    return RunOutcome::Completed;
}

RunOutcome Classify() {
    VerifyState& s = verifyState();
    const DWORD baseAttributes = GetFileAttributesA(s.basePath);
    const DWORD verifyAttributes = GetFileAttributesA(s.verifyPath);
    if (baseAttributes == INVALID_FILE_ATTRIBUTES) return RunOutcome::BasePathUnreadable;
    if (verifyAttributes == INVALID_FILE_ATTRIBUTES) return RunOutcome::VerifyPathUnreadable;
    const bool baseIsFolder = (baseAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool verifyIsFolder = (verifyAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (baseIsFolder != verifyIsFolder) return RunOutcome::KindMismatch;
    return baseIsFolder ? VerifyFolderTrees() : CompareTwoFiles();
}

const char* FixedClosingLine(RunOutcome outcome) {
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
    }
    return report::kStopped;
}

}  // namespace

void FormatClosingLine(RunOutcome outcome, char* line, int capacity) {
    if (outcome == RunOutcome::Completed) {
        FormatTimestamp();
        std::snprintf(line, static_cast<std::size_t>(capacity), report::kCompleted,
                      verifyState().timestampText);
    } else {
        std::snprintf(line, static_cast<std::size_t>(capacity), "%s", FixedClosingLine(outcome));
    }
}

unsigned RunVerification(void* /*ignored*/) {
    VerifyState& s = verifyState();
    const RunOutcome outcome = Classify();
    char line[kLineCapacity];
    if (const int cached = s.cachedReads.load(); cached > 0) {
        std::snprintf(line, sizeof line, report::kCachedReads, cached);
        AppendClosingLine(line);
    }
    FormatClosingLine(outcome, line, sizeof line);
    AppendClosingLine(line);
    s.reportChanged.store(1);
    s.outcome.store(outcome);
    s.running.store(0, std::memory_order_release);  // nothing of the record is written after
    return 0;
}
