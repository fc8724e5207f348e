// qorin-verify: makes the request of the run, starts it as the dialog does, awaits its end,
// and maps how the run ended to the exit status.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "canonical_path.h"
#include "checksum_list.h"
#include "console.h"
#include "coverage_report.h"
#include "exclude_options.h"
#include "exclude_patterns.h"
#include "file_hash.h"
#include "file_system.h"
#include "input_file.h"
#include "input_text.h"
#include "json_report.h"
#include "ledger.h"
#include "ledger_run.h"
#include "line_printer.h"
#include "list_file.h"
#include "lists_report.h"
#include "new_lists.h"
#include "path_text.h"
#include "qorin_verify.h"
#include "qorin_version.h"
#include "run_start.h"
#include "run_summary.h"
#include "scrub_report.h"
#include "status_line.h"
#include "stop_signals.h"
#include "verify_state.h"

using platform::CanonicalPath;
using platform::FileKind;
using platform::kPathSeparator;
using platform::PathStatus;
using platform::QueryFileKind;
using platform::QueryPathStatus;

namespace {

constexpr int kIdentical = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;
constexpr int kStopped = kStoppedStatus;
constexpr int kIncomplete = 3;  // a budgeted run or scrub left files unread

// The status line is refreshed at the dialog's 200 ms while the end of the run is awaited.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(200);

// A file or folder that could not be read leaves the copy unverified, whatever else was found:
// that is trouble, as cmp and diff report it, not a difference.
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

// The exit status of a run of two paths: the data's, or with --strict-metadata 1 where only
// the metadata differs.
int VerifyStatusFor(const CommandLine& line, RunOutcome outcome) {
    const int status = ExitStatusFor(outcome);
    if (status == kIdentical && line.strictMetadata && TakeRunCounters().metadataDifferences > 0) {
        return kDifferent;
    }
    return status;
}

// Awaits the end of the run; a stop signal reaches the run itself, which then ends.
void WatchRun(bool showStatus) {
    StatusDisplay display;
    while (!AwaitRunEnd(kRefreshPeriod)) {
        if (showStatus) RefreshStatusLine(display, static_cast<std::int64_t>(std::time(nullptr)));
    }
    EraseStatusLine();
}

// The request of every mode: the reading options of `line`, its excludes, and the sink of its
// report lines; each mode adds its paths.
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

// Starts the run of `request`, with the display of `line`, and watches it until the worker has
// ended; the seconds it took.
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

// The summary line on stderr, and with --json the summary object on stdout.
void PrintSummary(const CommandLine& line, const RunRequest& request, double elapsedSeconds) {
    PrintSummaryLine();
    if (line.json) PrintJsonSummary(request, elapsedSeconds);
}

// False, with the message printed, when a report line could not be written.
bool ReportWritten() {
    if (const int error = StdoutWriteError(); error != 0) {
        std::fprintf(stderr, "qorin-verify: cannot write the report: %s\n", std::strerror(error));
        return false;
    }
    return true;
}

// A path shown in a diagnostic: control bytes as \xHH.
std::string Shown(const char* path) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", path);
    return shown;
}

// A snapshot or against run takes a folder or disk; a file or anything else is refused
// before the list is read or written. A path that cannot be reached is left to the run,
// which says so in its closing line.
bool IsFolderOrUnreachable(const char* option, const char* path) {
    if (QueryPathStatus(path) != PathStatus::File) return true;
    std::fprintf(stderr, "qorin-verify: %s takes a folder or disk: '%s' is not one\n", option,
                 Shown(path).c_str());
    return false;
}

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

// The run's own entries in its tree (see RunRequest::ownEntries), for the one run of the tool.
char ownEntries[VerifyState::kOwnFiles][kPathCapacity];

// Notes in `request`, as own entry `slot`, the entry `path` is in `tree` when it lies inside
// it, so that the run leaves it out; "-", or a path outside the tree, leaves the slot empty.
// With a `suffix`, the entry is the file named `path` and the suffix, beside `path`, which may
// not exist yet (a journal of the ledger at `path`).
void NoteOwnEntry(RunRequest& request, int slot, const char* path, const char* tree,
                  OwnTree side = OwnTree::Either, const char* suffix = "") {
    char* entry = ownEntries[slot];
    entry[0] = '\0';
    request.ownEntries[slot] = entry;
    request.ownTrees[slot] = side;
    char ownPath[kPathCapacity];
    char treePath[kPathCapacity];
    if (std::strcmp(path, "-") == 0 || !CanonicalPath(path, ownPath, sizeof ownPath) ||
        !CanonicalPath(tree, treePath, sizeof treePath)) {
        return;
    }
    const std::size_t ownLength = std::strlen(ownPath);
    if (ownLength + std::strlen(suffix) >= sizeof ownPath) return;
    std::memcpy(ownPath + ownLength, suffix, std::strlen(suffix) + 1);
    std::size_t length = std::strlen(treePath);
    if (length == 1) length = 0;  // the root "/", below which every path lies
    if (std::strncmp(ownPath, treePath, length) != 0 || ownPath[length] != kPathSeparator) return;
    const char* inside = ownPath + length + 1;
    if (std::strlen(inside) < static_cast<std::size_t>(kPathCapacity)) {
        std::memcpy(entry, inside, std::strlen(inside) + 1);
    }
}

// The ledger and its journal files, where they lie inside BASE or VERIFY, are the run's own
// files: left out of the tree they are in, so that they show as neither extra nor missing.
void NoteLedgerFiles(RunRequest& request, const char* ledger, const char* base,
                     const char* verify) {
    const char* suffixes[] = {"", "-wal", "-shm"};
    for (int i = 0; i < 3; ++i) {
        NoteOwnEntry(request, i, ledger, base, OwnTree::Base, suffixes[i]);
        NoteOwnEntry(request, 3 + i, ledger, verify, OwnTree::Verify, suffixes[i]);
    }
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
        const std::string byRun = " FOUND " + found + " BY THE STOPPED " + stoppedRun + " OF " +
                                  LedgerTime(stopped) + ", NOT READ AGAIN .....";
        proven.many = "NOTE: %lld FILES" + byRun;
        proven.one = "NOTE: 1 FILE" + byRun;
        if (stopped == 0) PrintDiagnostic(noStoppedRun);
    }
    if (line.olderThan != 0) {
        auto recent = ledger.FilesProvenSince(started - line.olderThan);
        proven.files.insert(proven.files.end(), recent.begin(), recent.end());
        if (!line.resume) {
            const std::string since = " FOUND " + found + " SINCE " +
                                      LedgerTime(started - line.olderThan) +
                                      ", NOT READ AGAIN .....";
            proven.many = "NOTE: %lld FILES" + since;
            proven.one = "NOTE: 1 FILE" + since;
        }
    }
    return proven;
}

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
    static TextPrinter printer;
    static JsonWriter writer;
    LedgerRun run(line.json ? static_cast<RunSink&>(writer) : printer, *ledger, line.base,
                  line.verify);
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
    NoteLedgerFiles(request, line.ledger, line.base, line.verify);
    request.basePath = line.base;
    request.verifyPath = line.verify;
    request.sink = &run;
    LedgerRun::Install(&run);
    const double seconds = StartAndWatch(line, request);
    LedgerRun::Install(nullptr);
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
    const int status = ExitStatusFor(outcome);
    return status == kIdentical && run.FilesLeft() > 0 ? kIncomplete : status;
    return VerifyStatusFor(line, outcome);
}

int Verify(const CommandLine& line, RunRequest request) {
    if (line.ledger != nullptr) return VerifyWithLedger(line, request);
    request.basePath = line.base;
    request.verifyPath = line.verify;
    request.quickCheck = line.quick;
    PrintSummary(line, request, StartAndWatch(line, request));
    if (!ReportWritten()) return kTrouble;
    return VerifyStatusFor(line, LastRunOutcome());
}

// Where a snapshot writes its lines: stdout, a FIFO or device, or the new file that takes the
// list's place (`listTarget`) once the run has given every line; the errno of the first write
// that failed, and the lines not yet written. They go out kListChunkBytes at a time,
// unbuffered and always ending with a whole line, so that a list on stdout cut short by a
// second Ctrl-C ends with a whole line. Written on the run's thread, read once it has ended.
std::FILE* listOutput = nullptr;
ReplacementFile listReplacement;
std::string listTarget;
int listWriteError = 0;
std::string pendingLines;
int linesGiven = 0;    // lines handed to the list
int linesPending = 0;  // of them, those in pendingLines
int linesWritten = 0;  // of them, those written out
constexpr std::size_t kListChunkBytes = 64 * 1024;

int WritePendingLines() {
    if (listWriteError == 0 && !pendingLines.empty()) {
        if (std::fwrite(pendingLines.data(), 1, pendingLines.size(), listOutput) ==
            pendingLines.size()) {
            linesWritten += linesPending;
        } else {
            listWriteError = errno != 0 ? errno : EIO;
        }
    }
    pendingLines.clear();
    linesPending = 0;
    return listWriteError;
}

int WriteChecksumLine(const char* text, std::size_t length) {
    ++linesGiven;
    ++linesPending;
    pendingLines.append(text, length);
    return pendingLines.size() >= kListChunkBytes ? WritePendingLines() : 0;
}

// The end of a list whose every line was given, before the closing line: the last lines
// written, and the new file written out to the medium and put in the list's place, or the
// FIFO or device closed.
int FinishList() {
    if (WritePendingLines() != 0) return listWriteError;
    const bool replaces = listReplacement.stream != nullptr;
    bool done = true;
    if (replaces) {
        done = CommitReplacement(listReplacement, listTarget.c_str());
    } else if (listOutput != stdout) {
        done = std::fclose(listOutput) == 0;
    }
    if (listOutput != stdout) listOutput = nullptr;
    if (!done) listWriteError = errno != 0 ? errno : EIO;
    return listWriteError;
}

void ReportUnreadable(const char* path, int error) {
    const std::string text = "qorin-verify: " + Shown(path) + ": " + HashErrorText(error);
    PrintDiagnostic(text.c_str());
}

// The lines of the list that stay where it was written: none of a new file that could not be
// written out, since it is removed; the lines given when they all went out.
int FilesRecorded() {
    if (listWriteError == 0) return linesGiven;
    return listTarget.empty() ? linesWritten : 0;
}

void PrintSnapshotSummary() {
    const RunCounters counters = TakeRunCounters();
    const int unreadableFiles = counters.unreadableFiles < 0 ? 0 : counters.unreadableFiles;
    const int unreadableFolders = counters.unreadableFolders < 0 ? 0 : counters.unreadableFolders;
    std::fprintf(stderr,
                 "base folders %d, unreadable folders %d; base files %d, files recorded %d, "
                 "unreadable files %d\n",
                 counters.baseFolders, unreadableFolders, counters.baseFiles, FilesRecorded(),
                 unreadableFiles);
}

// The head of an existing list read to tell whether it is one: more than the longest line.
constexpr std::size_t kListHeadBytes = 64 * 1024;

// False, with the message printed, when `list` exists and holds something other than a
// checksum list: a snapshot never writes over a file of data. An empty file may be replaced.
bool MayReplace(const char* list) {
    auto refuse = [list](const char* why) {
        std::fprintf(stderr, "qorin-verify: %s: %s\n", Shown(list).c_str(), why);
        return false;
    };
    std::FILE* in = std::fopen(list, "rb");
    if (in == nullptr) return refuse(std::strerror(errno));
    std::string head(kListHeadBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), in));
    const bool whole = std::feof(in) != 0;
    const int error = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (error != 0) return refuse(std::strerror(error));
    if (head.empty() || LooksLikeChecksumList(head, whole)) return true;
    return refuse("not a checksum list, left as it is");
}

// Where the lines of a snapshot go, opened before the run: stdout (named "-", or by a path
// that leads to it, such as /dev/stdout), a FIFO or character device named as the list
// (written as they stand: they hold no file to lose), or the new file that replaces the list
// (a link to a list replaces the list it leads to). False with the message printed.
bool OpenListOutput(const char* list) {
    if (std::strcmp(list, "-") == 0 || IsStdout(list)) {
        listOutput = stdout;
    } else {
        std::string target = list;
        char canonical[kPathCapacity];
        switch (QueryFileKind(list)) {
            case FileKind::Fifo:
            case FileKind::CharacterDevice:
                listOutput = std::fopen(list, "w");
                break;
            case FileKind::Directory:
                errno = EISDIR;
                break;
            case FileKind::Regular:
                if (!MayReplace(list)) return false;
                if (CanonicalPath(list, canonical, sizeof canonical)) target = canonical;
                [[fallthrough]];
            case FileKind::DanglingLink:
                // Written where the link leads, as `>` writes it: the link stays a link.
                if (!DanglingLinkTarget(list, target)) break;
                [[fallthrough]];
            case FileKind::Missing:
                if (CreateReplacement(target.c_str(), listReplacement)) {
                    listOutput = listReplacement.stream;
                    listTarget = target;
                }
                break;
            case FileKind::BlockDevice:
            case FileKind::Socket:
                std::fprintf(stderr, "qorin-verify: %s: not a checksum list, left as it is\n",
                             Shown(list).c_str());
                return false;
        }
    }
    if (listOutput == nullptr) {
        std::fprintf(stderr, "qorin-verify: cannot write %s: %s\n", Shown(list).c_str(),
                     std::strerror(errno));
        return false;
    }
    std::setvbuf(listOutput, nullptr, _IONBF, 0);
    return true;
}

// Ends the list of a run that did not finish it: a new file is removed, leaving the list as
// it was; a FIFO or device is closed.
void CloseListOutput() {
    if (listReplacement.stream != nullptr) {
        DiscardReplacement(listReplacement);
    } else if (listOutput != nullptr && listOutput != stdout) {
        std::fclose(listOutput);
    }
    listOutput = nullptr;
}

// The start of the names of the new lists beside the list (see RunRequest::ownNewLists).
char ownNewLists[kPathCapacity];

// Notes in `request` the names of the new lists written beside the list, from the entry of
// a file in its folder (empty when the folder lies outside the tree) and the name of the
// list; never recorded or compared, whichever run left them there.
void NoteNewLists(RunRequest& request, const char* entryBeside, const char* listName) {
    ownNewLists[0] = '\0';
    request.ownNewLists = ownNewLists;
    if (entryBeside[0] == '\0') return;
    const char* slash = std::strrchr(entryBeside, kPathSeparator);
    const std::string folder(entryBeside, slash == nullptr ? 0 : slash + 1 - entryBeside);
    const std::string names = folder + NewListPrefix(listName);
    if (names.size() < sizeof ownNewLists) {
        std::memcpy(ownNewLists, names.c_str(), names.size() + 1);
    }
}

// The last name of an entry.
const char* LastName(const char* entry) {
    const char* slash = std::strrchr(entry, kPathSeparator);
    return slash == nullptr ? entry : slash + 1;
}

// Notes the run's own files in `tree`: the list, the new lists beside it, and the file stdout
// writes to (the list, or the report), which is no more a file of the tree than the list is.
void NoteOwnFiles(RunRequest& request, const char* list, const char* tree) {
    NoteOwnEntry(request, 0, list, tree);
    NoteNewLists(request, ownEntries[0], LastName(ownEntries[0]));
    char output[kPathCapacity];
    if (StdoutFilePath(output, sizeof output)) NoteOwnEntry(request, 2, output, tree);
}

int Snapshot(const CommandLine& line, RunRequest request) {
    if (!IsFolderOrUnreachable("--snapshot", line.base)) return kTrouble;
    if (!OpenListOutput(line.list)) return kTrouble;
    const bool toStdout = listOutput == stdout;
    if (toStdout) SendReportToStderr();
    NoteOwnFiles(request, line.list, line.base);
    if (listReplacement.stream != nullptr) {
        NoteOwnEntry(request, 1, listReplacement.path.c_str(), line.base);
        // The list may not exist yet: its name is taken from the new one's, ".NAME.new-PID-N".
        if (const char* fresh = ownEntries[1]; fresh[0] != '\0') {
            const std::string name = LastName(fresh);
            NoteNewLists(request, fresh, name.substr(1, name.rfind(".new-") - 1).c_str());
        }
        RemoveOnImmediateExit(listReplacement.path.c_str());
    }
    request.basePath = line.base;
    request.mode = RunMode::Snapshot;
    request.listName = line.list;
    request.checksumLineSink = WriteChecksumLine;
    request.checksumListEnd = FinishList;
    request.checksumLineForm = line.tag ? ChecksumLineForm::Tagged : ChecksumLineForm::Plain;
    request.unreadableObserver = ReportUnreadable;
    StartAndWatch(line, request);
    CloseListOutput();
    RemoveOnImmediateExit(nullptr);
    PrintSnapshotSummary();
    if (!ReportWritten()) return kTrouble;
    return ExitStatusFor(LastRunOutcome());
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

int Against(const CommandLine& line, RunRequest request) {
    if (!IsFolderOrUnreachable("--against", line.verify)) return kTrouble;
    // Read as it comes: a list of a million files is never held as text beside its entries.
    ChecksumList list;
    ChecksumListProblem problem;
    ChecksumListReader reader(list, problem);
    bool taken = true;
    if (!ReadInputBlocks(line.list,
                         [&](std::string_view block) { return taken = reader.Feed(block); })) {
        return kTrouble;
    }
    if (!taken || !reader.Finish()) {
        if (problem.line > 0) {
            std::fprintf(stderr, "qorin-verify: %s:%ld: %s\n", Shown(line.list).c_str(),
                         problem.line, problem.what.c_str());
        } else {
            std::fprintf(stderr, "qorin-verify: %s: %s\n", Shown(line.list).c_str(),
                         problem.what.c_str());
        }
        return kTrouble;
    }
    // A list read from stdin is left out as one named is, when stdin is a file of the tree.
    char input[kPathCapacity];
    const bool fromStdin = std::strcmp(line.list, "-") == 0;
    NoteOwnFiles(request, fromStdin && StdinFilePath(input, sizeof input) ? input : line.list,
                 line.verify);
    request.verifyPath = line.verify;
    request.mode = RunMode::Against;
    request.checksumList = &list;
    request.listName = line.list;
    PrintSummary(line, request, StartAndWatch(line, request));
    if (!ReportWritten()) return kTrouble;
    return ExitStatusFor(LastRunOutcome());
}

}  // namespace

int QorinVerifyMain(int argc, char** argv) {
    PrepareStreams();
    const CommandLine line = ParseArguments(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            PrintHelp(stdout);
            return kIdentical;
        case CommandLine::Action::Version:
            std::printf("qorin-verify %s\n", QORIN_VERSION);
            return kIdentical;
        case CommandLine::Action::Refuse:
            // The message quotes an argument, which may hold any character.
            WriteText(stderr, line.error, std::strlen(line.error));
            WriteText(stderr, "\n", 1);
            return kTrouble;
        case CommandLine::Action::Coverage:
            return PrintCoverage(line);
        default:
            break;
    }
    std::vector<std::string> patterns;
    if (!GatherExcludes(line, patterns)) return kTrouble;
    // Lives until the process ends: a run reads it until its very end.
    ExcludeList excludes(std::move(patterns));
    const RunRequest request = RequestOf(line, excludes);
    switch (line.action) {
        case CommandLine::Action::Snapshot:
            return Snapshot(line, request);
        case CommandLine::Action::Against:
            return Against(line, request);
        case CommandLine::Action::Lists:
            return CompareLists(line, excludes);
        case CommandLine::Action::Scrub:
            return Scrub(line, request);
        default:
            return Verify(line, request);
    }
}
