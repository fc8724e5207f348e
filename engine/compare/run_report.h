// The problem lines of a run, as the phases of a tree run and the single-pair run report them:
// each line formatted from the one joined path it names and appended to the report.
#pragma once

#include "file_compare.h"
#include "verify_state.h"

// Appends the problem line of `format`, whose one %s is facts.path, to the report under the
// reserve rule, with its facts for the observer.
void ReportLine(const char* format, const LineFacts& facts);

// The problem line of `format` for root joined with relative (relative null: root itself).
void ReportPath(const char* format, LineKind kind, const char* root, const char* relative);

// Counts and reports a pair whose comparison did not find them equal: the BAD FILE line with
// why, for the Verify file named by relative (null: the Verify Path itself). baseFile and
// verifyFile are the two files compared, already joined; the line names verifyFile.
void ReportBadFile(const CompareResult& result, const char* relative, const char* baseFile,
                   const char* verifyFile);

// Counts a pair whose two sides are one and the same file, and gives it to the observer (the
// report lists only their count, in a note): the Verify file named by relative (null: the
// Verify Path itself), whose joined path is verifyFile.
void NoteSameFile(const char* relative, const char* verifyFile);
