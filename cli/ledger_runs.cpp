#include "ledger_runs.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "canonical_path.h"
#include "console.h"
#include "json_report.h"
#include "ledger.h"
#include "ledger_run.h"
#include "line_printer.h"
#include "report_lines.h"
#include "run_steps.h"
#include "run_summary.h"
#include "scrub_book.h"
#include "scrub_report.h"
#include "stop_signals.h"
#include "verify_state.h"

using platform::CanonicalPath;
using platform::kPathSeparator;

namespace {

// A path as the ledger knows its tree: absolute and free of links, where it can be reached.
std::string LedgerRoot(const char* path) {
    char canonical[kPathCapacity];
    return CanonicalPath(path, canonical, sizeof canonical) ? canonical : path;
}

// A time of the ledger in local time, as the notes name it: "2027-01-03 22:10".
std::string LedgerTime(std::int64_t seconds) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// What the runs of two folders record of the options they ran with.
std::string VerifyOptions(const CommandLine& line) {
    std::string options;
    if (line.fromDevice) options += " --from-device";
    if (line.keepGoing) options += " --keep-going";
    if (line.noFollow) options += " --no-follow";
    if (line.caseSensitive) options += " --case-sensitive";
    if (line.allowMoves) options += " --allow-moves";
    if (!line.excludes.empty()) options += " --exclude ...";
    if (line.resume) options += " --resume";
    if (line.olderThan != 0) options += " --older-than " + std::to_string(line.olderThan) + "s";
    return options.empty() ? options : options.substr(1);
}

// The ledger's own entries in the trees of the one run of the tool.
char ledgerEntries[RunRequest::kOwnFiles][kPathCapacity];

// A note of files left unread, from its form in the report's vocabulary and the words it is
// formatted with: "%lld" for the count, which the run gives once it is known.
template <typename... Words>
std::string NoteForm(const char* form, Words... words) {
    char note[kLineCapacity];
    std::snprintf(note, sizeof note, form, words...);
    return note;
}

// The files a run of the ledger need not read again, as --resume and --older-than choose them
// (a budget chooses otherwise), and the note that counts them, in its two forms: `found` says
// how they were found ("IDENTICAL", "GOOD"), `stoppedRun` what run stopped ("RUN", "SCRUB"),
// `noStoppedRun` what the tool says when there is none to resume.
struct ProvenBefore {
    std::vector<ledger::FileRecord> files;
    std::string many;
    std::string one;
};
ProvenBefore FilesProvenBefore(const CommandLine& line, ledger::Ledger& ledger,
                               std::int64_t started, const std::string& found,
                               const std::string& stoppedRun, const char* noStoppedRun) {
    ProvenBefore proven;
    if (line.resume) {
        std::int64_t stopped = 0;
        proven.files = ledger.ResumableFiles(stopped);
        const std::string when = LedgerTime(stopped);
        proven.many = NoteForm(report::proven::kByStoppedRun, "%lld", found.c_str(),
                               stoppedRun.c_str(), when.c_str());
        proven.one = NoteForm(report::proven::kOneByStoppedRun, found.c_str(), stoppedRun.c_str(),
                              when.c_str());
        if (stopped == 0) PrintDiagnostic(noStoppedRun);
    }
    if (line.olderThan != 0) {
        auto recent = ledger.FilesProvenSince(started - line.olderThan);
        proven.files.insert(proven.files.end(), recent.begin(), recent.end());
        if (!line.resume) {
            const std::string since = LedgerTime(started - line.olderThan);
            proven.many = NoteForm(report::proven::kSince, "%lld", found.c_str(), since.c_str());
            proven.one = NoteForm(report::proven::kOneSince, found.c_str(), since.c_str());
        }
    }
    return proven;
}

// What a scrub's runs record of the options they ran with.
std::string ScrubOptions(const CommandLine& line) {
    std::string options = "--scrub";
    if (line.fromDevice) options += " --from-device";
    if (line.keepGoing) options += " --keep-going";
    if (line.noFollow) options += " --no-follow";
    if (!line.excludes.empty()) options += " --exclude ...";
    for (const char* accepted : line.accepted) options += std::string(" --accept ") + accepted;
    if (line.resume) options += " --resume";
    if (line.olderThan != 0) options += " --older-than " + std::to_string(line.olderThan) + "s";
    if (line.budget != 0) options += " --budget " + std::to_string(line.budget) + "s";
    return options;
}

// A path given to --accept, relative to the scrub's root: as the report names it (the root as
// given, then the file), through links to the root, or as it stands.
std::string AcceptedPath(const char* given, const char* root, const char* canonicalRoot) {
    for (const char* prefix : {root, canonicalRoot}) {
        const std::size_t length = std::strlen(prefix);
        if (std::strncmp(given, prefix, length) == 0 && given[length] == kPathSeparator) {
            return given + length + 1;
        }
    }
    char canonical[kPathCapacity];
    if (CanonicalPath(given, canonical, sizeof canonical)) {
        const std::size_t length = std::strlen(canonicalRoot);
        if (std::strncmp(canonical, canonicalRoot, length) == 0 &&
            canonical[length] == kPathSeparator) {
            return canonical + length + 1;
        }
    }
    return given;
}

}  // namespace

// A run of two folders kept in a ledger: each pair found identical recorded, and with
// --resume or --older-than the pairs proven before and unchanged since left unread.
int VerifyWithLedger(const CommandLine& line, RunRequest request) {
    std::string error;
    auto ledger = ledger::Ledger::Open(line.ledger, ledger::Ledger::Access::Run, error);
    const std::int64_t started = static_cast<std::int64_t>(std::time(nullptr));
    if (!ledger || !ledger->BeginRun(ledger::RunMode::Verify, LedgerRoot(line.base),
                                     LedgerRoot(line.verify), VerifyOptions(line), started)) {
        PrintDiagnostic(
            ("qorin-verify: " + Shown(ledger ? ledger->Error().c_str() : error.c_str())).c_str());
        return kTrouble;
    }
    LedgerRun run(*request.sink, *ledger, line.base, line.verify);
    auto [proven, many, one] = FilesProvenBefore(line, *ledger, started, "IDENTICAL", "RUN",
                                                 "qorin-verify: no stopped run of these folders to "
                                                 "resume in the ledger: every pair is read");
    if (!ledger->Error().empty()) {
        PrintDiagnostic(("qorin-verify: " + Shown(ledger->Error().c_str())).c_str());
        return kTrouble;
    }
    // With a budget every pair proven before and unchanged is read after the run, least
    // recently proven first; the run itself reads the others, never proven before all.
    if (line.budget != 0) {
        proven.clear();
        for (ledger::FileRecord& file : ledger->FilesByProofAge()) {
            if (file.proven != 0) proven.push_back(std::move(file));
        }
        many.clear();
        one.clear();
        run.Budget(std::chrono::steady_clock::now() + std::chrono::seconds(line.budget));
    }
    if (!ledger->Error().empty()) {
        PrintDiagnostic(("qorin-verify: " + Shown(ledger->Error().c_str())).c_str());
        return kTrouble;
    }
    run.LeaveOut(std::move(proven), many, one);
    NoteLedgerFiles(request, line.ledger, line.base, line.verify, ledgerEntries);
    request.basePath = line.base;
    request.verifyPath = line.verify;
    request.sink = &run;
    LedgerRun::Install(&run, request);
    const double seconds = StartAndWatch(line, request);
    LedgerRun::Install(nullptr, request);
    RunOutcome outcome = LastRunOutcome();
    if (line.budget != 0 && outcome == RunOutcome::Completed && run.Recorded()) {
        run.ReadByAge();
        if (StopRequested()) outcome = RunOutcome::StoppedByUser;
    }
    run.Finish();
    const char* ending = !run.Recorded()                        ? "failed"
                         : outcome == RunOutcome::Completed     ? "completed"
                         : outcome == RunOutcome::StoppedByUser ? "stopped"
                                                                : "failed";
    const bool ended = ledger->EndRun(ending, static_cast<std::int64_t>(std::time(nullptr)));
    PrintSummary(line, request, seconds);
    if (!run.Recorded() || !ended) {
        PrintDiagnostic(("qorin-verify: " + Shown(ledger->Error().c_str())).c_str());
        return kTrouble;
    }
    if (!ReportWritten()) return kTrouble;
    const int status = VerifyStatusFor(line, outcome);
    return status == kIdentical && run.FilesLeft() > 0 ? kIncomplete : status;
}

int Scrub(const CommandLine& line, RunRequest request) {
    if (!IsFolderOrUnreachable("--scrub", line.base)) return kTrouble;
    // The ledger knows a tree by its path made absolute and free of links.
    char root[kPathCapacity];
    if (!CanonicalPath(line.base, root, sizeof root)) {
        std::snprintf(root, sizeof root, "%s", line.base);
    }
    std::string error;
    auto ledger = ledger::Ledger::Open(line.ledger, ledger::Ledger::Access::Run, error);
    const std::int64_t started = static_cast<std::int64_t>(std::time(nullptr));
    if (!ledger ||
        !ledger->BeginRun(ledger::RunMode::Scrub, root, "", ScrubOptions(line), started)) {
        PrintDiagnostic(
            ("qorin-verify: " + Shown(ledger ? ledger->Error().c_str() : error.c_str())).c_str());
        return kTrouble;
    }
    std::vector<std::string> accepted;
    for (const char* given : line.accepted)
        accepted.push_back(AcceptedPath(given, line.base, root));
    ledger::ScrubBook book(*ledger, std::move(accepted));
    // The ledger and its journal files are the run's own files when they lie in the tree.
    NoteOwnEntry(request, 0, line.ledger, line.base);
    NoteOwnEntry(request, 1, line.ledger, line.base, OwnTree::Either, "-wal");
    NoteOwnEntry(request, 3, line.ledger, line.base, OwnTree::Either, "-shm");
    char output[kPathCapacity];
    if (StdoutFilePath(output, sizeof output)) NoteOwnEntry(request, 2, output, line.base);
    request.basePath = line.base;
    request.mode = RunMode::Snapshot;
    TextPrinter printer;
    JsonWriter writer;
    ScrubReport report(line.json ? static_cast<RunSink&>(writer) : printer, book, line.base);
    auto [proven, many, one] = FilesProvenBefore(line, *ledger, started, "GOOD", "SCRUB",
                                                 "qorin-verify: no stopped scrub of this folder to "
                                                 "resume in the ledger: every file is read");
    // With a budget every file recorded and unchanged is left to be read after the run, least
    // recently proven first; the run itself reads the new and changed files.
    std::vector<ledger::FileRecord> byAge;
    const auto budgetEnds = std::chrono::steady_clock::now() + std::chrono::seconds(line.budget);
    if (line.budget != 0) {
        byAge = ledger->FilesByProofAge();
        proven = byAge;
        many.clear();
        one.clear();
        report.HoldEnd();
    }
    report.LeaveOut(std::move(proven), many, one);
    request.sink = &report;
    ScrubReport::Install(&report, request);
    StartAndWatch(line, request);
    ScrubReport::Install(nullptr, request);
    RunOutcome outcome = LastRunOutcome();
    const RunCounters counters = TakeRunCounters();
    if (line.budget != 0 && outcome == RunOutcome::Completed && book.Recorded() &&
        !report.ReadByAge(byAge, budgetEnds)) {
        outcome = RunOutcome::StoppedByUser;
    }
    report.Finish();
    const bool recorded = book.Recorded();
    const char* ending = !recorded                              ? "failed"
                         : outcome == RunOutcome::Completed     ? "completed"
                         : outcome == RunOutcome::StoppedByUser ? "stopped"
                                                                : "failed";
    const bool ended = ledger->EndRun(ending, static_cast<std::int64_t>(std::time(nullptr)));
    const ledger::ScrubBook::Counts& counts = book.counts();
    if (line.json) {
        PrintJsonCounts({{"files", counters.baseFiles},
                         {"good", counts.good},
                         {"left_out", counts.leftOut},
                         {"corrupt", counts.corrupt},
                         {"changed", counts.edited},
                         {"new", counts.added},
                         {"written_while_read", counts.moving},
                         {"missing", report.Missing()},
                         {"unreadable", report.Unreadable()},
                         {"files_left", report.FilesLeft()}});
    } else {
        std::fprintf(stderr,
                     "files %d: good %lld, left out %lld, corrupt %lld, changed %lld, new %lld, "
                     "written while read %lld, missing %lld, unreadable %lld\n",
                     counters.baseFiles, static_cast<long long>(counts.good),
                     static_cast<long long>(counts.leftOut), static_cast<long long>(counts.corrupt),
                     static_cast<long long>(counts.edited), static_cast<long long>(counts.added),
                     static_cast<long long>(counts.moving),
                     static_cast<long long>(report.Missing()),
                     static_cast<long long>(report.Unreadable()));
    }
    if (!recorded || !ended) {
        PrintDiagnostic(("qorin-verify: " + Shown(ledger->Error().c_str())).c_str());
        return kTrouble;
    }
    if (!ReportWritten()) return kTrouble;
    if (outcome != RunOutcome::Completed) return ExitStatusFor(outcome);
    if (report.Unreadable() > 0 || counters.unreadableFolders > 0) return kTrouble;
    if (counts.corrupt > 0 || report.Missing() > 0) return kDifferent;
    return report.FilesLeft() > 0 ? kIncomplete : kIdentical;
}
