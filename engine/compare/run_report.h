// The problem lines of a run, as the phases of a tree run and the single-pair run report them:
// each line formatted from the one joined path it names and sent to the run's sink.
#pragma once

#include "file_compare.h"
#include "run_sink.h"
#include "verify_state.h"

// Sends the problem `event` with its line: `format`, whose one %s is event.path.
void ReportLine(const RunRequest& request, const char* format, ProblemEvent event);
// The same for an event whose path is event.root joined with event.relative (relative null:
// root itself), joined here.
void ReportPath(const RunRequest& request, const char* format, ProblemEvent event);
// Counts and reports a pair whose comparison did not find them equal: the BAD FILE line with
// why, for the Verify file named by relative (null: the Verify Path itself). baseEntry is the
// Base file's entry (null: the Base Path itself); baseFile and verifyFile are the two files
// compared, already joined; the line names verifyFile.
void ReportBadFile(const RunRequest& request, const CompareResult& result, const char* relative,
                   const char* baseEntry, const char* baseFile, const char* verifyFile);
// Counts a pair whose two sides are one and the same file, and sends it (the report lists only
// their count, in a note): the Verify file named by relative (null: the Verify Path itself),
// whose joined path is verifyFile, paired with the Base entry baseEntry.
void NoteSameFile(const RunRequest& request, const char* relative, const char* baseEntry,
                  const char* verifyFile);
