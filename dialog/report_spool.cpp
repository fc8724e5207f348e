// The spool of a run's report and saving it.
#include "report_spool.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "exclude_patterns.h"
#include "file_system.h"
#include "path_text.h"
#include "run_summary.h"
#include "verify_state.h"

using platform::kLineEnd;

namespace dialog {

namespace {

std::string ErrorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string DateOf(std::int64_t calendarTime) {
    const std::time_t when = static_cast<std::time_t>(calendarTime);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A header line naming `path` as the report lines name paths.
std::string PathLine(const char* label, const char* path) {
    static char line[kLineCapacity];  // the dialog's thread alone starts runs
    const std::string format = std::string(label) + "%s";
    FormatPathLine(line, format.c_str(), path);
    return line;
}

// Writes `head`, then copies the first `size` bytes of `from` into `to`, then `tail`; false
// with *error on a failure of any.
bool CopyBytes(const std::string& head, const std::string& from, std::uint64_t size,
               const std::string& tail, const char* to, std::string* error) {
    OwnedFile in(std::fopen(from.c_str(), "rb"));
    if (!in) {
        *error = ErrorText("cannot read", from, errno);
        return false;
    }
    std::FILE* out = std::fopen(to, "wb");
    if (out == nullptr) {
        *error = ErrorText("cannot create", to, errno);
        return false;
    }
    static char buffer[1 << 16];  // the dialog's thread alone saves
    bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    if (!ok) *error = ErrorText("cannot write", to, errno);
    while (size > 0 && ok) {
        const std::size_t want =
            size < sizeof buffer ? static_cast<std::size_t>(size) : sizeof buffer;
        const std::size_t got = std::fread(buffer, 1, want, in.get());
        if (got == 0) {
            *error = ErrorText("cannot read", from, std::ferror(in.get()) ? errno : EIO);
            ok = false;
        } else if (std::fwrite(buffer, 1, got, out) != got) {
            *error = ErrorText("cannot write", to, errno);
            ok = false;
        }
        size -= got;
    }
    if (ok && std::fwrite(tail.data(), 1, tail.size(), out) != tail.size()) {
        *error = ErrorText("cannot write", to, errno);
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        *error = ErrorText("cannot write", to, errno);
        ok = false;
    }
    // A report cut short must not pass for the whole one. Only a regular file is removed: a
    // destination such as a device node is the user's, not ours.
    std::error_code ignored;
    if (!ok && std::filesystem::is_regular_file(to, ignored)) std::remove(to);
    return ok;
}

}  // namespace

std::string RunHeader(std::int64_t startTime) {
    const VerifyState& s = verifyState();
    std::string mode = s.quickCheck.load() != 0
                           ? "quick check (the sizes and the first 10000 bytes of each file)"
                           : "full comparison";
    mode += s.readFromDevice.load() != 0 ? ", read from the device" : ", read through the cache";
    mode += s.keepGoing.load() != 0 ? ", goes on past folders that cannot be listed"
                                    : ", ends at a folder that cannot be listed";
    if (s.excludes != nullptr && s.excludes->Size() > 0) {
        mode += ", excluding ";
        for (std::size_t i = 0; i < s.excludes->Size(); ++i) {
            mode += (i > 0 ? ", " : "") + s.excludes->Pattern(i);
        }
    }
    const std::string end(kLineEnd);
    return "Qorin - Verify Data report" + end + PathLine("Base Path: ", s.basePath) + end +
           PathLine("Verify Path: ", s.verifyPath) + end + "Mode: " + mode + end +
           "Started: " + DateOf(startTime) + end;
}

void ReportSpool::Restart(const std::string& path) {
    Discard();
    const std::string header = RunHeader(static_cast<std::int64_t>(std::time(nullptr)));
    std::lock_guard<std::mutex> guard(lock_);
    header_ = header;
    path_ = path;
    failure_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) failure_ = ErrorText("cannot create", path, errno);
}

void ReportSpool::Append(const char* line, const char* reason) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const char* text : {line, reason}) {
        if (text != nullptr) AppendLocked(text);
    }
}

void ReportSpool::AppendLocked(const char* line) {
    if (file_ == nullptr) return;
    const std::size_t length = std::strlen(line);
    const std::size_t end = sizeof kLineEnd - 1;
    if (std::fwrite(line, 1, length, file_) != length ||
        std::fwrite(kLineEnd, 1, end, file_) != end) {
        failure_ = ErrorText("cannot write", path_, errno);
        std::fclose(file_);  // every later line would be missing too
        file_ = nullptr;
    }
}

void ReportSpool::Flush() {
    std::lock_guard<std::mutex> guard(lock_);
    if (file_ != nullptr && std::fflush(file_) != 0) {
        failure_ = ErrorText("cannot write", path_, errno);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void ReportSpool::Discard() {
    std::lock_guard<std::mutex> guard(lock_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!path_.empty()) std::remove(path_.c_str());
    path_.clear();
    failure_.clear();
}

bool ReportSpool::HasRun() {
    std::lock_guard<std::mutex> guard(lock_);
    return !path_.empty();
}

ReportSpool::SaveResult ReportSpool::SaveTo(const char* destination, std::string* error) {
    std::string path;
    std::string header;
    long size = 0;
    {
        // Only the lines complete at this moment are copied; the run may go on appending.
        std::lock_guard<std::mutex> guard(lock_);
        if (path_.empty()) {
            *error = "no run to save";
            return SaveResult::SpoolFailed;
        }
        if (file_ != nullptr && (std::fflush(file_) != 0 || (size = std::ftell(file_)) < 0)) {
            failure_ = ErrorText("cannot write", path_, errno);
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!failure_.empty()) {
            *error = failure_;
            return SaveResult::SpoolFailed;
        }
        path = path_;
        header = header_;
    }
    header +=
        "Saved: " + DateOf(static_cast<std::int64_t>(std::time(nullptr))) + kLineEnd + kLineEnd;
    // Writing over the spool itself would truncate the lines it is about to copy.
    std::error_code ignored;
    if (std::filesystem::equivalent(path, destination, ignored)) {
        *error = "the dialog keeps the report in " + path + " while it is open";
        return SaveResult::WriteFailed;
    }
    char summary[kSummaryLineCapacity];
    FormatSummaryLine(summary);
    return CopyBytes(header, path, static_cast<std::uint64_t>(size),
                     summary + std::string(kLineEnd), destination, error)
               ? SaveResult::Saved
               : SaveResult::WriteFailed;
}

std::string SaveFailureMessage(ReportSpool::SaveResult result, const std::string& error) {
    if (result == ReportSpool::SaveResult::SpoolFailed) {
        return "The report was not saved: not every line of this run could be kept (" + error +
               ").";
    }
    return "The report was not saved (" + error +
           ").\n\nNothing of the run is lost: save it again in another place.";
}

ReportSpool& reportSpool() {
    static ReportSpool* const spool = new ReportSpool;  // never destroyed, see the header
    return *spool;
}

void SuggestedReportName(std::int64_t calendarTime, char* out) {
    const std::time_t when = static_cast<std::time_t>(calendarTime);
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(out, 64, "qorin-report-%Y%m%d-%H%M%S.txt", &local);
}

}  // namespace dialog
