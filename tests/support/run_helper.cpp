// Running a verification from a test as a front end does.
#include "run_helper.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "report_box.h"
#include "run_start.h"

namespace {

// A time stamp is 24 characters: "(Sat Jun 23 03:07:09 PM)".
bool IsTimestampAt(const std::string& line, std::size_t at) {
    static const char kShape[] = "(AAA AAA 00 00:00:00 AM)";  // A: a letter, 0: a digit
    if (at + 24 > line.size()) return false;
    for (std::size_t i = 0; i < 24; ++i) {
        const char c = line[at + i], want = kShape[i];
        const bool ok = want == 'A'   ? (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                        : want == '0' ? c >= '0' && c <= '9'
                                      : c == want;
        if (!ok) return false;
    }
    return true;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The report box of the dialog, and the facts of every event when `seen` is given.
class Collector final : public RunSink {
  public:
    explicit Collector(std::vector<SeenLine>* seen) : seen_(seen) {}

    SinkAnswer Begin(const BeginEvent& event) override {
        Add({.kind = LineKind::Begin});
        return box_.Begin(event);
    }
    SinkAnswer Problem(const ProblemEvent& event) override {
        Add({.kind = event.kind,
             .root = Text(event.root),
             .relative = Text(event.relative),
             .reason = event.reason,
             .error = event.failure.error,
             .failedPath = Text(event.failure.path),
             .baseEntry = Text(event.baseEntry),
             .verifyEntry = Text(event.verifyEntry),
             .baseSize = event.baseSize,
             .verifySize = event.verifySize,
             .firstDifference = event.firstDifference});
        return box_.Problem(event);
    }
    SinkAnswer Note(const NoteEvent& event) override {
        Add({.kind = event.kind == NoteKind::Excluded ? LineKind::Excluded : LineKind::Note});
        return box_.Note(event);
    }
    void End(const EndEvent& event) override {
        Add({.kind = LineKind::Closing,
             .error = event.failure.error,
             .failedPath = Text(event.failure.path),
             .refusedKind = Text(event.failure.refusedKind)});
        box_.End(event);
    }

  private:
    void Add(SeenLine line) {
        if (seen_ == nullptr) return;
        std::lock_guard<std::mutex> guard(lock_);
        seen_->push_back(std::move(line));
    }

    dialog::ReportBox box_{nullptr};
    std::vector<SeenLine>* seen_;
    std::mutex lock_;
};

}  // namespace

std::vector<std::string> MaskedLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(at, end - at);
        for (std::size_t i = line.find('('); i != std::string::npos; i = line.find('(', i + 1)) {
            if (IsTimestampAt(line, i)) line.replace(i, 24, "(TIME)");
        }
#ifdef _WIN32
        std::replace(line.begin(), line.end(), '\\', '/');
#endif
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

std::vector<std::string> ProblemLines(const RunResult& r, const std::string& root) {
    std::vector<std::string> problems(r.lines.begin() + 1, r.lines.end() - 1);
    if (root.empty()) return problems;
    for (std::string& line : problems) {
        // Every place the root is named: a note of a move names it twice.
        for (std::size_t at = line.find(root); at != std::string::npos;
             at = line.find(root, at + 1)) {
            line.replace(at, root.size(), 1, 'V');
        }
    }
    return problems;
}

// The indent of a reason line, which no other line of a report starts with.
constexpr char kReasonIndent[] = "    ";

RunResult Verify(const std::string& base, const std::string& verify, RunOptions options,
                 std::vector<SeenLine>* seen) {
    VerifyState& s = verifyState();
    if (base.size() >= kPathCapacity || verify.size() >= kPathCapacity) {
        throw std::invalid_argument("path does not fit the record");
    }
    Collector collector(seen);
    // The settings a test made in the record stand, as the dialog's do; `options` and the
    // paths are this run's own.
    RunRequest request{.basePath = base.c_str(),
                       .verifyPath = verify.c_str(),
                       .mode = options.mode,
                       .quickCheck = options.quick,
                       .readFromDevice = options.fromDevice,
                       .keepGoing = options.keepGoing,
                       .followLinks = s.followLinks.load() != 0,
                       .caseSensitive = s.caseSensitive.load() != 0,
                       .metadataChoice = options.metadata,
                       .threads = s.runThreads.load(),
                       .excludes = s.excludes,
                       .sink = &collector,
                       .checksumList = options.list,
                       .checksumLineSink = options.checksumLineSink,
                       .unreadableObserver = options.unreadableObserver};
    ClearRunRecord();
    StartRun(request);
    while (!AwaitRunEnd(std::chrono::seconds(1))) {
    }
    s.keepGoing.store(0);
    RunResult r;
    char text[kReportCapacity];
    CopyReport(text);
    r.report = text;
    for (std::string& line : MaskedLines(r.report)) {
        if (line.rfind(kReasonIndent, 0) == 0) {
            r.reasons.push_back(line.substr(sizeof kReasonIndent - 1));
        } else {
            r.lines.push_back(std::move(line));
        }
    }
    r.outcome = s.outcome.load();
    r.baseFolderCount = s.baseFolderCount;
    r.foldersVerified = s.foldersVerified;
    r.baseFileCount = s.baseFileCount;
    r.verifyFileCount = s.verifyFileCount;
    r.verifyFolderCount = s.verifyFolderCount;
    r.filesVerified = s.filesVerified;
    r.missingFolders = s.missingFolders;
    r.extraFolders = s.extraFolders;
    r.missingFiles = s.missingFiles;
    r.extraFiles = s.extraFiles;
    r.badFiles = s.badFiles;
    r.totalErrors = s.totalErrors;
    r.unreadableFiles = s.unreadableFiles;
    r.unreadableFolders = s.unreadableFolders;
    r.scanningFolders = s.scanningFolders;
    r.matchingFolders = s.matchingFolders;
    r.listingFiles = s.listingFiles;
    r.comparingFiles = s.comparingFiles;
    r.totalBytes = s.totalBytes;
    r.bytesCompared = s.bytesCompared;
    r.workEstimate = s.workEstimate;
    return r;
}
