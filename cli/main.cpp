// qorin-verify: sets the inputs, starts the run as the dialog does, watches the shared record
// until the worker ends, and maps how the run ended to the exit status.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "arguments.h"
#include "line_printer.h"
#include "run_start.h"
#include "status_line.h"
#include "stop_signals.h"
#include "verify_state.h"

namespace {

constexpr int kIdentical = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;
constexpr int kStopped = 130;

// The status line is refreshed at the dialog's 200 ms; the end of the run is looked for more
// often, so that a short run in a script does not wait out a whole refresh period.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(200);
constexpr auto kEndPollPeriod = std::chrono::milliseconds(2);

// A file or folder that could not be read leaves the copy unverified, whatever else was found:
// that is trouble, as cmp and diff report it, not a difference.
int ExitStatusFor(const VerifyState& s) {
    switch (s.outcome.load()) {
        case RunOutcome::Completed:
            if (s.unreadableFiles.load() > 0 || s.unreadableFolders.load() > 0) return kTrouble;
            return s.totalErrors.load() == 0 ? kIdentical : kDifferent;
        case RunOutcome::StoppedByUser:
            return kStopped;
        default:
            return kTrouble;
    }
}

// A terminal that can move its cursor: a "dumb" one would print the escapes as they stand.
bool StderrShowsStatus() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) != 0 && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

void WatchRun(bool showStatus) {
    VerifyState& s = verifyState();
    StatusDisplay display;
    auto nextRefresh = std::chrono::steady_clock::now() + kRefreshPeriod;
    while (s.running.load(std::memory_order_acquire) != 0) {
        std::this_thread::sleep_for(kEndPollPeriod);
        if (showStatus && std::chrono::steady_clock::now() >= nextRefresh) {
            RefreshStatusLine(display, static_cast<std::int64_t>(std::time(nullptr)));
            nextRefresh += kRefreshPeriod;
        }
    }
    EraseStatusLine();
}

int Verify(const CommandLine& line) {
    VerifyState& s = verifyState();
    std::snprintf(s.basePath, sizeof s.basePath, "%s", line.base);
    std::snprintf(s.verifyPath, sizeof s.verifyPath, "%s", line.verify);
    s.quickCheck.store(line.quick ? 1 : 0);
    s.readFromDevice.store(line.fromDevice ? 1 : 0);
    s.keepGoing.store(line.keepGoing ? 1 : 0);
    s.runThreads.store(line.threads);
    s.lineObserver = PrintReportLine;
    InstallStopSignals();
    ClearRunRecord();
    StartRun();
    // StartRun clears stopRequested after printing the begin line: a stop asked for by then
    // (a signal, or a begin line that could not be written) is asked for again.
    if (StopSignalReceived() || StdoutWriteError() != 0) s.stopRequested.store(1);
    WatchRun(StderrShowsStatus());
    PrintSummaryLine();
    if (const int error = StdoutWriteError(); error != 0) {
        std::fprintf(stderr, "qorin-verify: cannot write the report: %s\n", std::strerror(error));
        return kTrouble;
    }
    return ExitStatusFor(s);
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseArguments(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            PrintHelp(stdout);
            return kIdentical;
        case CommandLine::Action::Version:
            std::printf("qorin-verify %s\n", QORIN_VERSION);
            return kIdentical;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "%s\n", line.error);
            return kTrouble;
        case CommandLine::Action::Verify:
            break;
    }
    return Verify(line);
}
