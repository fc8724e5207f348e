// Runs one verification through the shared start sequence and collects what a front end sees
// once it has ended.
#pragma once

#include <string>
#include <vector>

#include "verify_state.h"

struct RunResult {
    RunOutcome outcome;
    std::string report;              // the report text, "\r\n" line ends
    std::vector<std::string> lines;  // the report's lines, time stamps masked as (TIME)
    int baseFolderCount, foldersVerified, baseFileCount, verifyFileCount, verifyFolderCount,
        filesVerified, missingFolders, extraFolders, missingFiles, extraFiles, badFiles,
        totalErrors;
    int scanningFolders, matchingFolders, listingFiles, comparingFiles;
    double totalBytes, bytesCompared, workEstimate;
};

struct RunOptions {
    bool quick = false;
    bool fromDevice = false;
};

// Sets the paths (they must fit), clears the record, starts the run and waits for its end.
RunResult Verify(const std::string& base, const std::string& verify, RunOptions options = {});

// The lines of a report with every 24-character time stamp replaced by (TIME).
std::vector<std::string> MaskedLines(const std::string& report);
