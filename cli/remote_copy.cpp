// The run of a copy on another machine: the far side's snapshot read on a thread of its own,
// BASE's snapshot taken by the engine here at the same time, then the two compared.
#include "remote_copy.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "error_text.h"
#include "file_system.h"
#include "json_report.h"
#include "line_printer.h"
#include "listed_tree.h"
#include "listed_tree_compare.h"
#include "name_case.h"
#include "path_text.h"
#include "report_lines.h"
#include "run_start.h"
#include "run_steps.h"
#include "run_summary.h"
#include "status_line.h"
#include "stop_signals.h"
#include "verify_state.h"

namespace {

// The far side's standard error kept to show why it failed: far more than its words take.
constexpr std::size_t kFarErrorBytes = 64 * 1024;

// BASE's snapshot, read from the engine's checksum lines on the run's thread.
ListedTreeReader* baseReader = nullptr;
bool baseTaken = true;

int TakeBaseLine(const char* line, std::size_t length) {
    if (baseTaken) baseTaken = baseReader->Feed({line, length});
    return 0;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kTimestampCapacity];
    FormatTimestampFor(local, text);
    return text;
}

// A line of `format` whose one %s is `path`, shown as report lines show names.
std::string LineOf(const char* format, const char* path) {
    char line[kLineCapacity];
    FormatPathLine(line, format, path);
    return line;
}

// The copy's root as given joined with an entry: "host:/data" and "a/b" give "host:/data/a/b",
// "host:" (the login's home) and "a/b" give "host:a/b".
std::string CopyPath(const char* root, const char* entry) {
    std::string path = root;
    if (!path.empty() && path.back() != ':' && path.back() != '/') path.push_back('/');
    for (const char* at = entry; *at != '\0'; ++at) {
        path.push_back(*at == platform::kPathSeparator ? '/' : *at);
    }
    return path;
}

// The engine's events of BASE's snapshot: the lines of BASE's own tree (a folder it cannot
// list, a path too long, a link loop) go on to the run's sink as a run of two folders sends
// them; its begin line and its end, which are the snapshot's, are kept back.
class BaseTreeLines final : public RunSink {
  public:
    explicit BaseTreeLines(RunSink& out) : out_(out) {}
    SinkAnswer Begin(const BeginEvent&) override { return SinkAnswer::Continue; }
    SinkAnswer Problem(const ProblemEvent& event) override {
        if (event.kind == LineKind::CannotListFolder && event.relative != nullptr) {
            folderUnlisted_ = true;
        }
        return out_.Problem(event);
    }
    SinkAnswer Note(const NoteEvent& event) override {
        return event.kind == NoteKind::LinkLoop ? out_.Note(event) : SinkAnswer::Continue;
    }
    void End(const EndEvent& event) override {
        if (event.failure.text != nullptr) reason_ = event.failure.text;
        if (event.failure.path != nullptr) failedPath_ = event.failure.path;
    }

    bool folderUnlisted_ = false;
    std::string reason_;
    std::string failedPath_;

  private:
    RunSink& out_;
};

// What came back from the far side.
struct FarSide {
    ListedTree tree;
    ChecksumListProblem problem;
    bool taken = true;
    std::string errors;
    platform::ChildEnd end;
};

// The far side's standard error, each line shown after "qorin-verify: HOST: ", without the
// lines of its own report (its begin, closing and summary lines), which speak of its snapshot.
void PrintFarWords(const RemotePath& remote, const std::string& errors) {
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t end = errors.find('\n', at);
        if (end == std::string::npos) end = errors.size();
        const std::string text = errors.substr(at, end - at);
        at = end + 1;
        if (text.empty() || text.rfind("Begin Snapshot - ", 0) == 0 ||
            text.rfind("SNAPSHOT ", 0) == 0 || text.rfind("base folders ", 0) == 0 ||
            text.rfind("UNABLE TO ", 0) == 0 || text.rfind("NOTE: ", 0) == 0) {
            continue;
        }
        const std::string shown = "qorin-verify: " + remote.host + ": " + text;
        PrintDiagnostic(LineOf("%s", shown.c_str()).c_str());
    }
}

// Why the far side gave no whole list, for the closing line's diagnostic.
std::string FarFailure(const FarSide& far, const char* shell) {
    if (far.end.refusal != nullptr) return far.end.refusal;
    if (!far.end.started) {
        char text[256];
        platform::FormatErrorText(far.end.startError, text, sizeof text);
        return std::string("cannot run ") + shell + ": " + text;
    }
    if (!far.taken && far.problem.line == 0) return far.problem.what;
    if (!far.taken) {
        return "the far side's list is not one, at line " + std::to_string(far.problem.line) +
               ": " + far.problem.what;
    }
    if (far.end.exited && far.end.exitCode == 0) return "the far side's list ended before its end";
    if (far.end.exited) {
        return "the far side ended with exit status " + std::to_string(far.end.exitCode) +
               " before its list was whole";
    }
    return "the far side was ended by signal " + std::to_string(far.end.signal) +
           " before its list was whole";
}

// The closing line of a run whose BASE could not be listed to its end, as a run of two folders
// closes it.
const char* BaseClosingLine(RunOutcome outcome, bool folderUnlisted) {
    switch (outcome) {
        case RunOutcome::StoppedByUser:
            return report::kStopped;
        case RunOutcome::BasePathUnreadable:
            return folderUnlisted ? report::kBaseFolderUnlisted : report::kBaseUnreadable;
        case RunOutcome::OutOfMemory:
            return report::kOutOfMemory;
        case RunOutcome::BaseTooManyFolders:
            return report::kBaseTooManyFolders;
        case RunOutcome::BaseTooManyFiles:
            return report::kBaseTooManyFiles;
        case RunOutcome::BasePathTooLong:
            return report::kBasePathTooLong;
        default:
            return report::kWorkerNotStarted;
    }
}

// Sends the findings of the comparison as a run's problem lines: false when the sink failed.
bool ReportFindings(RunSink& sink, const ListedTreeComparison& c, const char* base,
                    const char* copy) {
    for (const ListedFinding& f : c.findings) {
        const std::string basePath = f.base != nullptr ? JoinedPath(base, f.base) : "";
        // A missing item is named under the copy in Base's spelling, as a run names it.
        const std::string copyPath = CopyPath(copy, f.copy != nullptr ? f.copy : f.base);
        ProblemEvent event{.relative = f.copy != nullptr ? f.copy : f.base,
                           .path = copyPath.c_str(),
                           .baseEntry = f.base,
                           .verifyEntry = f.copy};
        const char* format = nullptr;
        switch (f.kind) {
            case ListedFindingKind::CannotListFolder:
                event.kind = LineKind::CannotListFolder;
                event.failure = {.path = copyPath.c_str(), .text = f.reason};
                format = report::kCannotListFolder;
                break;
            case ListedFindingKind::MissingFolder:
                event.kind = LineKind::MissingFolder;
                format = report::kMissingFolder;
                break;
            case ListedFindingKind::ExtraFolder:
                event.kind = LineKind::ExtraFolder;
                format = report::kExtraFolder;
                break;
            case ListedFindingKind::NameDiffers: {
                if (platform::ComposedName(f.base) != platform::ComposedName(f.copy)) {
                    event.kind = LineKind::CaseDiffers;
                    const std::string text = LineOf(report::kCaseDiffers, copyPath.c_str());
                    event.text = text.c_str();
                    if (sink.Problem(event) != SinkAnswer::Continue) return false;
                }
                if (!platform::NamesMatchAsWritten(f.base, f.copy)) {
                    event.kind = LineKind::FormDiffers;
                    const std::string text = LineOf(report::kFormDiffers, copyPath.c_str());
                    event.text = text.c_str();
                    if (sink.Problem(event) != SinkAnswer::Continue) return false;
                }
                continue;
            }
            case ListedFindingKind::BadFile:
                event.kind = LineKind::BadFile;
                event.reason = BadReason::Differs;
                format = report::kBadFile;
                break;
            case ListedFindingKind::UnreadableFile:
                event.kind = LineKind::BadFile;
                event.reason = BadReason::Unreadable;
                event.failure = {.path = f.baseFailed ? basePath.c_str() : copyPath.c_str(),
                                 .text = f.reason};
                format = report::kBadFile;
                break;
            case ListedFindingKind::MissingFile:
                event.kind = LineKind::MissingFile;
                format = report::kMissingFile;
                break;
            case ListedFindingKind::ExtraFile:
                event.kind = LineKind::ExtraFile;
                format = report::kExtraFile;
                break;
            case ListedFindingKind::MovedFile: {
                const std::string from = CopyPath(copy, f.base);
                char line[kLineCapacity];
                FormatPathLine(line, report::kMovedFile, copyPath.c_str());
                // The second %s, the place Base held it, shown as the first.
                const std::string text = LineOf(line, from.c_str());
                event.kind = LineKind::MovedFile;
                event.fromPath = from.c_str();
                event.text = text.c_str();
                if (sink.Problem(event) != SinkAnswer::Continue) return false;
                continue;
            }
        }
        const std::string text = LineOf(format, copyPath.c_str());
        event.text = text.c_str();
        if (sink.Problem(event) != SinkAnswer::Continue) return false;
    }
    return true;
}

// The counters of the comparison in the run record, where the summary line and the exit
// status read them.
void RecordCounters(const ListedTreeComparison& c, bool allowMoves) {
    VerifyState& s = verifyState();
    s.twoFiles.store(0);
    s.baseFolderCount.store(c.baseFolders);
    s.foldersVerified.store(c.baseFolders);
    s.missingFolders.store(c.missingFolders);
    s.extraFolders.store(c.extraFolders);
    s.unreadableFolders.store(c.unreadableFolders);
    s.baseFileCount.store(c.baseFiles);
    s.filesVerified.store(c.baseFiles);
    s.missingFiles.store(c.missingFiles);
    s.extraFiles.store(c.extraFiles);
    s.badFiles.store(c.badFiles);
    s.unreadableFiles.store(c.unreadableFiles);
    s.sameFiles.store(0);
    s.movedFiles.store(allowMoves ? c.movedFiles : 0);
    s.totalErrors.store(c.badFiles + c.missingFiles + c.extraFiles + c.missingFolders +
                        c.extraFolders + c.unreadableFolders);
}

// A run that could not compare: its problem counters do not apply ("-" in the summary).
void ClearProblemCounters() {
    VerifyState& s = verifyState();
    for (std::atomic<int>* counter : {&s.missingFolders, &s.extraFolders, &s.missingFiles,
                                      &s.extraFiles, &s.badFiles, &s.totalErrors}) {
        counter->store(-1);
    }
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "qorin-verify: %s\n", LineOf("%s", why.c_str()).c_str());
    return kTrouble;
}

}  // namespace

const char* RemoteCopyRefusal(const CommandLine& line) {
    RemotePath remote;
    if (ParseRemotePath(line.base, remote)) {
        return "qorin-verify: BASE is read here: a copy on another machine is given as VERIFY, "
               "HOST:PATH";
    }
    if (line.ledger != nullptr) return "qorin-verify: --ledger takes no copy on another machine";
    if (line.metadata != 0) return "qorin-verify: --metadata takes no copy on another machine";
    if (!line.excludes.empty()) {
        return "qorin-verify: --exclude and --exclude-from take no copy on another machine";
    }
    return nullptr;
}

int VerifyRemoteCopy(const CommandLine& line, RunRequest request) {
    RemotePath remote;
    if (!ParseRemotePath(line.verify, remote)) return Refuse("not a copy on another machine");
    // A host that starts with '-' would reach the remote shell as an option of its own.
    if (remote.host[0] == '-') return Refuse("a host name cannot start with '-': " + remote.host);
    if (platform::QueryPathStatus(line.base) == platform::PathStatus::File) {
        return Refuse("a copy on another machine is verified against a folder or disk, and '" +
                      std::string(line.base) + "' is a file");
    }
    const char* rsh = line.rsh != nullptr ? line.rsh : std::getenv("QORIN_RSH");
    if (rsh == nullptr || rsh[0] == '\0') rsh = "ssh";
    const std::vector<std::string> shell = SplitRemoteShell(rsh);
    if (shell.empty()) return Refuse("the remote shell command holds no word");
    const std::vector<std::string> command =
        FarCommand(shell, remote, {line.quick, line.fromDevice, line.keepGoing, line.noFollow});

    RunSink& sink = *request.sink;
    const std::string begin = LineOf(report::kBegin, Timestamp().c_str());
    if (sink.Begin({.text = begin.c_str(),
                    .basePath = line.base,
                    .verifyPath = line.verify,
                    .excludes = request.excludes}) != SinkAnswer::Continue) {
        return kTrouble;
    }

    // The far side lists its copy while BASE is hashed here; a far side that fails stops the
    // run here, which has nothing left to verify against.
    FarSide far;
    ListedTreeReader farReader(far.tree, far.problem);
    std::atomic<int> stopFar{0};
    std::atomic<bool> farFailed{false};
    std::thread farThread([&] {
        far.end = platform::RunChild(
            command, [&](std::string_view piece) { return far.taken = farReader.Feed(piece); },
            far.errors, kFarErrorBytes, &stopFar);
        if (far.taken) far.taken = farReader.Finish();
        // A far side that ignored --quick (or took it unasked) hashed otherwise than BASE was.
        if (far.taken && far.tree.quick != line.quick) {
            far.taken = false;
            far.problem = {0, "the far side's checksums are not of the same check as BASE's"};
        }
        if (!far.taken || !far.tree.whole) {
            farFailed.store(true);
            RequestStop();
        }
    });

    ListedTree base;
    ChecksumListProblem baseProblem;
    ListedTreeReader reader(base, baseProblem);
    baseReader = &reader;
    baseTaken = true;
    BaseTreeLines baseLines(sink);
    request.basePath = line.base;
    request.mode = RunMode::Snapshot;
    request.sink = &baseLines;
    request.checksumLineSink = TakeBaseLine;
    request.listRecords = true;
    request.quickCheck = line.quick;
    const double seconds = StartAndWatch(line, request);
    RunOutcome outcome = LastRunOutcome();
    if (outcome != RunOutcome::Completed) stopFar.store(1);
    farThread.join();
    if (baseTaken) baseTaken = reader.Finish();
    request.sink = &sink;

    EndEvent end{.outcome = outcome, .text = ""};
    std::string closing;
    std::string reason;
    // BASE's own end (one it could not list, a stop asked for by the user) is told before the
    // far side's, which its run here may have cut short; a stop the far side's failure asked
    // for is that failure.
    const bool stoppedForFar =
        outcome == RunOutcome::StoppedByUser && !StopSignalReceived() && farFailed.load();
    const bool baseEnded = !baseTaken || (outcome != RunOutcome::Completed && !stoppedForFar);
    if (!baseEnded && farFailed.load()) {
        // The copy was not listed: the far side's own words, then the closing line.
        PrintFarWords(remote, far.errors);
        reason = FarFailure(far, shell[0].c_str());
        const bool farFolder =
            far.errors.find("UNABLE TO LIST A FOLDER OF Path") != std::string::npos;
        if (farFolder) sink.Note({.kind = NoteKind::KeepGoingHint, .text = report::kKeepGoingHint});
        ClearProblemCounters();
        end = {.outcome = RunOutcome::VerifyPathUnreadable,
               .text = farFolder ? report::kVerifyFolderUnlisted : report::kVerifyUnreadable,
               .failure = {.path = line.verify, .text = reason.c_str()}};
    } else if (baseEnded) {
        if (outcome == RunOutcome::Completed) outcome = RunOutcome::OutOfMemory;
        char text[kLineCapacity];
        std::snprintf(text, sizeof text, BaseClosingLine(outcome, baseLines.folderUnlisted_),
                      kMaxListEntries);
        closing = text;
        if (outcome == RunOutcome::BasePathUnreadable && baseLines.folderUnlisted_) {
            sink.Note({.kind = NoteKind::KeepGoingHint, .text = report::kKeepGoingHint});
        }
        end = {.outcome = outcome, .text = closing.c_str()};
        ClearProblemCounters();
        if (!baseLines.reason_.empty()) {
            end.failure = {.path = line.base, .text = baseLines.reason_.c_str()};
        }
    } else {
        ListedTreeComparison comparison;
        CompareListedTrees(base, far.tree, line.caseSensitive, line.allowMoves, comparison);
        if (!ReportFindings(sink, comparison, line.base, line.verify)) return kTrouble;
        RecordCounters(comparison, line.allowMoves);
        if (line.quick) sink.Note({.kind = NoteKind::QuickCheck, .text = report::kQuickCheck});
        char note[kLineCapacity];
        if (const int moved = comparison.movedFiles; moved > 0 && line.allowMoves) {
            if (moved == 1) {
                std::snprintf(note, sizeof note, "%s", report::kOneMovedFile);
            } else {
                std::snprintf(note, sizeof note, report::kMovedFiles, moved);
            }
            sink.Note({.kind = NoteKind::MovedFiles,
                       .text = note,
                       .count = static_cast<std::uint64_t>(moved)});
        }
        closing = LineOf(report::kCompleted, Timestamp().c_str());
        end = {.outcome = RunOutcome::Completed, .text = closing.c_str()};
    }
    sink.End(end);
    PrintSummary(line, request, seconds);
    if (!ReportWritten()) return kTrouble;
    return ExitStatusFor(end.outcome);
}
