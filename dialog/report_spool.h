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

    // Removes the spool of the last run and starts an empty one at `path`, noting the run's
    // paths, mode and start from the record for the saved report's head (RunHeader). Called
    // before the run starts; a spool that cannot be created is remembered, and reported by
    // SaveTo.
    void Restart(const std::string& path);
    // Appends one report line and, when not null, the reason line under it, together, each
    // followed by the platform's line end. Called on the threads of the run; a line that comes
    // while no spool is open is dropped.
    void Append(const char* line, const char* reason);
    // Hands what is buffered to the file, so that a crash loses at most the lines since.
    void Flush();
    // Closes and removes the spool; lines that still come are dropped.
    void Discard();

    // Writes the head of the run noted at Restart with the date of the save, then every line
    // kept so far, also during a run, to `destination` (HasRun must hold), and after them the
    // run's summary line as the command line prints it, with the counters as they stand. A regular
    // file that could not be written whole is removed again; the spool stays as it was either way,
    // so a failed save loses nothing.
    SaveResult SaveTo(const char* destination, std::string* error);

  private:
    void AppendLocked(const char* line);

    std::mutex lock_;
    std::FILE* file_ = nullptr;  // open from Restart to Discard
    std::string path_;           // empty before the first Restart and after Discard
    std::string header_;         // the run's head, noted at Restart
    std::string failure_;        // why lines were lost; empty while every line is kept
};

// The head of a saved report, line by line, for a run about to start on the record's inputs at
// `startTime` (calendar seconds): both paths, the mode, and the start as a date with its year:
//   Qorin - Verify Data report
//   Base Path: /media/usb
//   Verify Path: /backup/usb
//   Mode: full comparison, read through the cache, ends at a folder that cannot be listed
//   Started: 2027-01-03 23:08:21
// A quick check says "quick check (the sizes and the first 10000 bytes of each file)", device
// reads "read from the device", keep-going "goes on past folders that cannot be listed", and
// excludes add ", excluding PATTERN, PATTERN". SaveTo adds "Saved: DATE" and an empty line.
std::string RunHeader(std::int64_t startTime);

// What a front end says when SaveTo did not save: `result` and the `error` it gave.
std::string SaveFailureMessage(ReportSpool::SaveResult result, const std::string& error);

// The one spool of the dialog. It is never destroyed: a run still going when the dialog closes
// may append to it until the process ends.
ReportSpool& reportSpool();

// "qorin-report-YYYYMMDD-HHMMSS.txt" for the local time of `calendarTime`, into `out` (64
// bytes): the name suggested for a saved report.
void SuggestedReportName(std::int64_t calendarTime, char* out);

}  // namespace dialog
