// The worker procedure of one verification run.
#pragma once

#include "file_compare.h"
#include "verify_state.h"

// Classifies the two paths, runs the file-to-file or the folder mode, and closes the run: one
// closing line, reportChanged set, outcome stored, running cleared as the very last act.
// The parameter is ignored; the result is always 0.
unsigned RunVerification(void* ignored);

// The closing line of an outcome, formatted into `line` (timestampText is used for Completed).
void FormatClosingLine(RunOutcome outcome, char* line, int capacity);

// Counts and reports a pair whose comparison did not find them equal: the BAD FILE line for
// root joined with relative, with why. baseFile and verifyFile are the two paths compared.
void ReportBadFile(const CompareResult& result, const char* root, const char* relative,
                   const char* baseFile, const char* verifyFile);
