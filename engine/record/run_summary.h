// The counters of a run as one summary line: what the command line prints at the end of a
// run, and what ends a report saved from the dialog.
#pragma once

#include <cstddef>

// One counter of the summary: its name as the summary line shows it, and its value, -1 where
// it does not apply (the folder counters of a two-file run, the problem counters of a run that
// could not verify).
struct SummaryCounter {
    const char* name;
    int value;
};
inline constexpr int kSummaryCounters = 11;
void TakeSummaryCounters(SummaryCounter (&counters)[kSummaryCounters]);

// "base folders 2, folders verified 2, ...; base files 312, ..." from the record, without a
// line end, into `out` (kSummaryLineCapacity bytes); "-" for a counter at -1.
inline constexpr std::size_t kSummaryLineCapacity = 512;
void FormatSummaryLine(char* out);

// The counters of the run as they stand, for a front end that shows them: -1 where a counter
// does not apply (yet), as in the record.
struct RunCounters {
    int baseFolders, foldersVerified, missingFolders, extraFolders, unreadableFolders;
    int baseFiles, filesVerified, missingFiles, extraFiles, badFiles, unreadableFiles;
    int totalErrors, sameFiles, movedFiles;
    int metadataDifferences;  // -1 where the run compared no metadata
    double bytesCompared;
};
RunCounters TakeRunCounters();
