// The lines of a scrub, between the begin and the closing line of its snapshot run.
#include "scrub_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "file_hash.h"
#include "line_printer.h"
#include "path_text.h"
#include "run_start.h"

namespace {

ScrubReport* installed = nullptr;

constexpr char kCorruptFile[] = "CORRUPT FILE: %s";
constexpr char kMissingFile[] = "MISSING FILE: %s";

ledger::FileStamp StampOf(const platform::FileStamp& stamp) { return {stamp.size, stamp.mtimeNs}; }

// The day and time of the last scrub, for the note of the files changed since: "2027-01-03 22:10".
std::string Since(std::int64_t seconds) {
    if (seconds == 0) return "THE LAST SCRUB";
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The run's own begin and closing lines in the words of a scrub: "Begin Scrub - ...",
// "SCRUB COMPLETE - ...", "UNABLE TO SCRUB - ...".
std::string ScrubWording(const char* text) {
    std::string line = text;
    for (const auto& [from, to] :
         {std::pair<const char*, const char*>{"Snapshot", "Scrub"}, {"SNAPSHOT", "SCRUB"}}) {
        if (const std::size_t at = line.find(from); at != std::string::npos) {
            line.replace(at, std::strlen(from), to);
            break;
        }
    }
    return line;
}

// A recorded file that is not seen is gone only when nothing is there: a file left out of
// the run (excluded, or in a folder that could not be listed) may still be, or be out of reach.
bool StillThere(const std::string& path) {
    errno = 0;
    if (platform::QueryFileKind(path.c_str()) != platform::FileKind::Missing) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace

ScrubReport::ScrubReport(RunSink& printer, ledger::ScrubBook& book, const char* root)
    : printer_(printer), book_(book), root_(root) {}

void ScrubReport::LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany,
                           std::string noteOne) {
    for (ledger::FileRecord& file : files) {
        std::string path = file.path;
        proven_.emplace(std::move(path), std::move(file));
    }
    noteMany_ = std::move(noteMany);
    noteOne_ = std::move(noteOne);
}

void ScrubReport::Install(ScrubReport* report, RunRequest& request) {
    installed = report;
    if (report != nullptr) report->request_ = &request;
    request.hashedFileSink = report != nullptr ? OnHashed : nullptr;
    request.unreadableObserver = report != nullptr ? OnUnreadable : nullptr;
    request.fileAlreadyProven =
        report != nullptr && !report->proven_.empty() ? FileAlreadyProven : nullptr;
}

// On any of the run's threads, before the file is read: the map is only read, and the stamp
// asked of the file system.
bool ScrubReport::FileAlreadyProven(const char* relative) {
    const ScrubReport& report = *installed;
    const auto found = report.proven_.find(relative);
    if (found == report.proven_.end()) return false;
    const platform::FileStamp now =
        platform::StampAt(JoinedPath(report.root_.c_str(), relative).c_str());
    return now.size >= 0 && StampOf(now) == found->second.stamp;
}

SinkAnswer ScrubReport::Begin(const BeginEvent& event) {
    const std::string line = ScrubWording(event.text);
    return printer_.Begin({.text = line.c_str()});
}
SinkAnswer ScrubReport::Problem(const ProblemEvent& event) { return printer_.Problem(event); }
SinkAnswer ScrubReport::Note(const NoteEvent& event) { return printer_.Note(event); }

void ScrubReport::OnHashed(const char* relative, const Sha256Digest* digest,
                           const platform::FileStamp& opened, const platform::FileStamp& ended) {
    ScrubReport& report = *installed;
    if (digest == nullptr) {
        report.book_.LeftOut(relative);
        return;
    }
    ledger::Sha256 hash;
    std::memcpy(hash.data(), digest->bytes, hash.size());
    report.Judge(relative, hash, opened, ended);
}

void ScrubReport::Judge(const char* relative, const ledger::Sha256& hash,
                        const platform::FileStamp& opened, const platform::FileStamp& ended) {
    const ledger::ScrubVerdict verdict =
        book_.Check(relative, hash, StampOf(opened), StampOf(ended));
    if (!book_.Recorded()) {
        RequestStop();  // the ledger takes no more: the run ends here
        return;
    }
    if (verdict != ledger::ScrubVerdict::Corrupt) return;
    const std::string path = JoinedPath(root_.c_str(), relative);
    char line[kLineCapacity];
    FormatPathLine(line, kCorruptFile, path.c_str());
    printer_.Problem({.kind = LineKind::CorruptFile,
                      .text = line,
                      .root = root_.c_str(),
                      .relative = relative,
                      .path = path.c_str(),
                      .baseEntry = relative,
                      .reason = BadReason::Differs});
}

void ScrubReport::OnUnreadable(const char* path, int error) { installed->Unread(path, error); }

void ScrubReport::Unread(const char* path, int error) {
    ++unreadable_;
    std::size_t skip = root_.size();
    if (skip > 0 && root_.back() != platform::kPathSeparator) ++skip;
    if (std::strlen(path) > skip) book_.Unreadable(path + skip);
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", path);
    const std::string text = std::string("qorin-verify: ") + shown + ": " + HashErrorText(error);
    PrintDiagnostic(text.c_str());
}

bool ScrubReport::ReadByAge(const std::vector<ledger::FileRecord>& byAge,
                            std::chrono::steady_clock::time_point deadline) {
    budgeted_ = true;
    std::atomic<double> bytes{0.0};
    for (const ledger::FileRecord& record : byAge) {
        if (!book_.IsLeftOut(record.path)) continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            ++filesLeft_;
            bytesLeft_ += record.stamp.size;
            continue;
        }
        const std::string path = JoinedPath(root_.c_str(), record.path.c_str());
        Sha256Digest digest;
        int error = 0;
        HashStamps stamps;
        switch (HashFile(*request_, path.c_str(), RunReadSource(*request_), digest, error, bytes,
                         false, &stamps)) {
            case HashResult::Stopped:
                return false;
            case HashResult::Unreadable:
            case HashResult::NoData:
                Unread(path.c_str(), error);
                break;
            case HashResult::Hashed: {
                ledger::Sha256 hash;
                std::memcpy(hash.data(), digest.bytes, hash.size());
                Judge(record.path.c_str(), hash, stamps.opened, stamps.ended);
                break;
            }
        }
        if (!book_.Recorded() || StopRequested()) return false;
    }
    return true;
}

void ScrubReport::SendCount(const char* many, const char* one, std::int64_t count) {
    if (count == 0) return;
    char line[256];
    std::snprintf(line, sizeof line, count == 1 ? one : many, static_cast<long long>(count));
    printer_.Note(
        {.kind = NoteKind::LedgerFiles, .text = line, .count = static_cast<std::uint64_t>(count)});
}

void ScrubReport::End(const EndEvent& event) {
    if (holdEnd_ && event.outcome == RunOutcome::Completed) {
        held_ = true;
        heldText_ = event.text;
        return;
    }
    Close(event);
}

void ScrubReport::Finish() {
    if (!held_) return;
    held_ = false;
    Close({.outcome = RunOutcome::Completed, .text = heldText_.c_str()});
}

void ScrubReport::Close(const EndEvent& event) {
    // Only a whole run saw every file: after a stop the files not yet hashed are not gone.
    if (event.outcome == RunOutcome::Completed && book_.Recorded()) {
        for (const std::string& relative : book_.Gone([this](const std::string& relative) {
                 return StillThere(JoinedPath(root_.c_str(), relative.c_str()));
             })) {
            ++missing_;
            const std::string path = JoinedPath(root_.c_str(), relative.c_str());
            char line[kLineCapacity];
            FormatPathLine(line, kMissingFile, path.c_str());
            printer_.Problem({.kind = LineKind::MissingFile,
                              .text = line,
                              .root = root_.c_str(),
                              .relative = relative.c_str(),
                              .path = path.c_str(),
                              .baseEntry = relative.c_str()});
        }
    }
    const ledger::ScrubBook::Counts& counts = book_.counts();
    const std::string since = Since(book_.LastRun());
    const std::string changedMany =
        "NOTE: %lld FILES CHANGED SINCE " + since + ", RECORDED AS THEY ARE NOW .....";
    const std::string changedOne =
        "NOTE: 1 FILE CHANGED SINCE " + since + ", RECORDED AS IT IS NOW .....";
    SendCount(changedMany.c_str(), changedOne.c_str(), counts.edited);
    SendCount("NOTE: %lld NEW FILES RECORDED .....", "NOTE: 1 NEW FILE RECORDED .....",
              counts.added);
    SendCount("NOTE: %lld FILES WERE WRITTEN WHILE THEY WERE READ, NOT JUDGED .....",
              "NOTE: 1 FILE WAS WRITTEN WHILE IT WAS READ, NOT JUDGED .....", counts.moving);
    if (!noteMany_.empty()) SendCount(noteMany_.c_str(), noteOne_.c_str(), counts.leftOut);
    SendCount("NOTE: %lld FILES ACCEPTED AS THEY ARE NOW .....",
              "NOTE: 1 FILE ACCEPTED AS IT IS NOW .....", counts.accepted + counts.forgotten);
    if (budgeted_) {
        printer_.Note({.kind = NoteKind::LedgerFiles,
                       .text = "NOTE: FILES READ LEAST RECENTLY PROVEN FIRST, AS THE BUDGET "
                               "ALLOWED ....."});
        char left[256];
        std::snprintf(left, sizeof left,
                      "NOTE: %lld FILES (%lld BYTES) LEFT FOR A LATER SCRUB, THE BUDGET SPENT "
                      ".....",
                      static_cast<long long>(filesLeft_), static_cast<long long>(bytesLeft_));
        if (filesLeft_ > 0) {
            printer_.Note({.kind = NoteKind::LedgerFiles,
                           .text = left,
                           .count = static_cast<std::uint64_t>(filesLeft_)});
        }
    }
    // A scrub that the ledger ended (a full disk) was not stopped by its user.
    const std::string line = book_.Recorded()
                                 ? ScrubWording(event.text)
                                 : "SCRUB ENDED - THE LEDGER COULD NOT BE WRITTEN .....";
    EndEvent ending = event;
    ending.text = line.c_str();
    printer_.End(ending);
}
