// qorin-verify: makes the request of the run, starts it as the dialog does, awaits its end,
// and maps how the run ended to the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "canonical_path.h"
#include "checksum_list.h"
#include "console.h"
#include "copies_run.h"
#include "coverage_report.h"
#include "exclude_options.h"
#include "exclude_patterns.h"
#include "file_hash.h"
#include "file_system.h"
#include "html_report.h"
#include "input_text.h"
#include "ledger_runs.h"
#include "line_printer.h"
#include "list_file.h"
#include "lists_report.h"
#include "new_lists.h"
#include "qorin_verify.h"
#include "qorin_version.h"
#include "remote_copy.h"
#include "run_steps.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "verify_state.h"

using platform::CanonicalPath;
using platform::FileKind;
using platform::kPathSeparator;
using platform::QueryFileKind;

namespace {

int Verify(const CommandLine& line, RunRequest request) {
    if (RemotePath remote;
        ParseRemotePath(line.verify, remote) || ParseRemotePath(line.base, remote)) {
        if (const char* refusal = RemoteCopyRefusal(line); refusal != nullptr) {
            PrintDiagnostic(refusal);
            return kTrouble;
        }
        return VerifyRemoteCopy(line, request);
    }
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
    // The records beside the checksum lines (folders, unreadable files) name no file recorded.
    const int lines = text[0] == '#' ? 0 : 1;
    linesGiven += lines;
    linesPending += lines;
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
    const char* entry = NoteOwnEntry(request, 0, list, tree);
    NoteNewLists(request, entry, LastName(entry));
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
        const char* fresh = NoteOwnEntry(request, 1, listReplacement.path.c_str(), line.base);
        // The list may not exist yet: its name is taken from the new one's, ".NAME.new-PID-N".
        if (fresh[0] != '\0') {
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
    request.listRecords = line.records;
    request.quickCheck = line.quick;
    request.unreadableObserver = ReportUnreadable;
    StartAndWatch(line, request);
    CloseListOutput();
    RemoveOnImmediateExit(nullptr);
    PrintSnapshotSummary();
    if (!ReportWritten()) return kTrouble;
    return ExitStatusFor(LastRunOutcome());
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
    RunRequest request = RequestOf(line, excludes);
    // --html: the page takes every event beside the report, and is written once the run ended.
    static HtmlReport html;
    if (line.html != nullptr) {
        if (!html.Open(line.html, {line.base, line.verify})) return kTrouble;
        request.sink = &html.Sink(*request.sink);
    }
    int status;
    switch (line.action) {
        case CommandLine::Action::Snapshot:
            return Snapshot(line, request);
        case CommandLine::Action::Lists:
            return CompareLists(line, excludes);
        case CommandLine::Action::Scrub:
            return Scrub(line, request);
        case CommandLine::Action::Against:
            status = Against(line, request);
            break;
        default:
            status = line.copies.size() > 1 ? VerifyCopies(line, request, Verify)
                                            : Verify(line, request);
            break;
    }
    return line.html != nullptr && !html.Write() ? kTrouble : status;
}
