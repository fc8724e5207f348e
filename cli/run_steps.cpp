#include "run_steps.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "canonical_path.h"
#include "console.h"
#include "copies_run.h"
#include "json_report.h"
#include "line_printer.h"
#include "own_entry.h"
#include "path_text.h"
#include "run_summary.h"
#include "status_line.h"
#include "verify_state.h"

using platform::PathStatus;
using platform::QueryPathStatus;

namespace {

// The status line is refreshed at the dialog's 200 ms while the end of the run is awaited.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(200);

// Awaits the end of the run; a stop signal reaches the run itself, which then ends.
void WatchRun(bool showStatus) {
    StatusDisplay display;
    while (!AwaitRunEnd(kRefreshPeriod)) {
        if (showStatus) RefreshStatusLine(display, static_cast<std::int64_t>(std::time(nullptr)));
    }
    EraseStatusLine();
}

// The run's own entries in its tree (see RunRequest::ownEntries), for the one run of the tool.
char ownEntries[RunRequest::kOwnFiles][kPathCapacity];

}  // namespace

int ExitStatusFor(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed: {
            const RunCounters counters = TakeRunCounters();
            if (counters.unreadableFiles > 0 || counters.unreadableFolders > 0) return kTrouble;
            return counters.totalErrors == 0 ? kIdentical : kDifferent;
        }
        case RunOutcome::StoppedByUser:
            return kStopped;
        default:
            return kTrouble;
    }
}

int VerifyStatusFor(const CommandLine& line, RunOutcome outcome) {
    const int status = ExitStatusFor(outcome);
    if (status == kIdentical && line.strictMetadata && TakeRunCounters().metadataDifferences > 0) {
        return kDifferent;
    }
    return status;
}

RunRequest RequestOf(const CommandLine& line, ExcludeList& excludes) {
    static TextPrinter printer;
    static JsonWriter writer;
    return {.readFromDevice = line.fromDevice,
            .keepGoing = line.keepGoing,
            .followLinks = !line.noFollow,
            .caseSensitive = line.caseSensitive,
            .allowMoves = line.allowMoves,
            .metadataChoice = line.metadata,
            .mtimeTolerance = line.mtimeTolerance,
            .threads = line.threads,
            .excludes = &excludes,
            .sink = line.json ? static_cast<RunSink*>(&writer) : &printer};
}

double StartAndWatch(const CommandLine& line, const RunRequest& request) {
    InstallStopSignals();
    ClearRunRecord();
    const auto started = std::chrono::steady_clock::now();
    StartRun(request);
    // StartRun clears stopRequested as it sends the begin line: a signal received by then is
    // asked for again.
    if (StopSignalReceived()) RequestStop();
    WatchRun(StatusLineWanted(line.progress));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void PrintSummary(const CommandLine& line, const RunRequest& request, double elapsedSeconds) {
    if (HoldCopySummary(request, elapsedSeconds)) return;
    PrintSummaryLine();
    if (line.json) PrintJsonSummary(request, elapsedSeconds);
}

bool ReportWritten() {
    if (const int error = StdoutWriteError(); error != 0) {
        std::fprintf(stderr, "qorin-verify: cannot write the report: %s\n", std::strerror(error));
        return false;
    }
    return true;
}

std::string Shown(const char* path) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", path);
    return shown;
}

bool IsFolderOrUnreachable(const char* option, const char* path) {
    if (QueryPathStatus(path) != PathStatus::File) return true;
    std::fprintf(stderr, "qorin-verify: %s takes a folder or disk: '%s' is not one\n", option,
                 Shown(path).c_str());
    return false;
}

const char* NoteOwnEntry(RunRequest& request, int slot, const char* path, const char* tree,
                         OwnTree side, const char* suffix) {
    request.ownEntries[slot] = ownEntries[slot];
    request.ownTrees[slot] = side;
    return EntryInTree(path, tree, suffix, ownEntries[slot]);
}
