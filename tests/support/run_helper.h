// Runs one verification through the shared start sequence and collects what a front end sees
// once it has ended.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run_request.h"
#include "verify_state.h"

struct RunResult {
    RunOutcome outcome;
    std::string report;  // the report text, "\r\n" line ends
    // The report's lines, time stamps masked as (TIME), without the reason lines, which are
    // in `reasons` (their text without the indent), in the report's order.
    std::vector<std::string> lines;
    std::vector<std::string> reasons;
    int baseFolderCount, foldersVerified, baseFileCount, verifyFileCount, verifyFolderCount,
        filesVerified, missingFolders, extraFolders, missingFiles, extraFiles, badFiles,
        totalErrors, unreadableFiles, unreadableFolders;
    int scanningFolders, matchingFolders, listingFiles, comparingFiles;
    double totalBytes, bytesCompared, workEstimate;
};

struct RunOptions {
    bool quick = false;
    bool fromDevice = false;
    bool keepGoing = false;
    RunMode mode = RunMode::Compare;
    unsigned metadata = 0;         // the attributes compared beside the data (metadata_compare.h)
    ChecksumList* list = nullptr;  // the list of an against run, emptied by it
    // A snapshot's lines and the files it could not read (see RunRequest).
    int (*checksumLineSink)(const char* line, std::size_t length) = nullptr;
    void (*unreadableObserver)(const char* path, int error) = nullptr;
};

// What the sink was told of one line.
struct SeenLine {
    LineKind kind;
    std::string root = {}, relative = {};  // relative is "" when the line names root itself
    BadReason reason = BadReason::None;
    int error = 0;
    std::string failedPath = {};
    std::string refusedKind = {};  // the closing line's: what a refused path is
    // A problem's entries ("" for none) and what the comparison knew of a bad file.
    std::string baseEntry = {}, verifyEntry = {};
    long long baseSize = -1, verifySize = -1, firstDifference = -1;
};

// Sets the paths (they must fit), clears the record, starts the run and waits for its end.
// The report is the dialog's report box; with `seen`, every line's facts are collected there.
RunResult Verify(const std::string& base, const std::string& verify, RunOptions options = {},
                 std::vector<SeenLine>* seen = nullptr);

// The problem lines of a run in the order of its report: its lines without the begin line and
// the closing line, with `root`, when given, shown as V where a line first names it.
std::vector<std::string> ProblemLines(const RunResult& r, const std::string& root = {});

// The lines of a report with every 24-character time stamp replaced by (TIME). On Windows
// every '\\' of a line is shown as '/', so that one expectation, written with the '/' of
// TempTree's paths, holds on both platforms; the Windows tests check the separators themselves.
std::vector<std::string> MaskedLines(const std::string& report);
