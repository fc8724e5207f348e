// Every line of the last or current run, kept in a file as the run produces it, so that the
// whole report can be saved however long it is: the report box lists problems only up to its
// limit, and a million problem lines cost no memory here. A crash mid-run leaves the file in
// place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace dialog {

// The words of Save Report, the same in every front end.
inline constexpr char kSaveReportMenuText[] = "Save Report\u2026";
inline constexpr char kSaveReportTitle[] = "Save Report";
inline constexpr char kNoReportYet[] = "There is no report to save yet: VERIFY DATA starts a run.";

class ReportSpool {
  public:
    enum class SaveResult {
        Saved,
        SpoolFailed,  // lines of the run could not be kept; *error says why
        WriteFailed,  // the destination could not be written; *error says why
    };

    // True from Restart to Discard: there is a run whose lines can be saved.
    bool HasRun();

    // Removes the spool of the last run and starts an empty one at `path`. No run may be in
    // progress. A spool that cannot be created is remembered, and reported by SaveTo.
    void Restart(const std::string& path);
    // Appends one report line and, when not null, the reason line under it, together, each
    // followed by the platform's line end. Called on the threads of the run; a line that comes
    // while no spool is open is dropped.
    void Append(const char* line, const char* reason);
    // Hands what is buffered to the file, so that a crash loses at most the lines since.
    void Flush();
    // Closes and removes the spool; lines that still come are dropped.
    void Discard();

    // Writes every line kept so far, also during a run, to `destination` (HasRun must hold),
    // and after them the run's summary line as the command line prints it, with the counters
    // as they stand. A regular file that could not be written whole is removed again; the
    // spool stays as it was either way, so a failed save loses nothing.
    SaveResult SaveTo(const char* destination, std::string* error);

  private:
    void AppendLocked(const char* line);

    std::mutex lock_;
    std::FILE* file_ = nullptr;  // open from Restart to Discard
    std::string path_;           // empty before the first Restart and after Discard
    std::string failure_;        // why lines were lost; empty while every line is kept
};

// What a front end says when SaveTo did not save: `result` and the `error` it gave.
std::string SaveFailureMessage(ReportSpool::SaveResult result, const std::string& error);

// The one spool of the dialog. It is never destroyed: a run still going when the dialog closes
// may append to it until the process ends.
ReportSpool& reportSpool();

// "qorin-report-YYYYMMDD-HHMMSS.txt" for the local time of `calendarTime`, into `out` (64
// bytes): the name suggested for a saved report.
void SuggestedReportName(std::int64_t calendarTime, char* out);

}  // namespace dialog
