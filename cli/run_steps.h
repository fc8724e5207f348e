// What the modes of qorin-verify share: the exit statuses, the request of the command line,
// starting and watching the run, the report's closing checks, and the run's own entries in
// its trees.
#pragma once

#include <string>

#include "arguments.h"
#include "exclude_patterns.h"
#include "run_request.h"
#include "run_start.h"
#include "stop_signals.h"

inline constexpr int kIdentical = 0;
inline constexpr int kDifferent = 1;
inline constexpr int kTrouble = 2;
inline constexpr int kStopped = kStoppedStatus;
inline constexpr int kIncomplete = 3;  // a budgeted run or scrub left files unread

// A file or folder that could not be read leaves the copy unverified, whatever else was found:
// that is trouble, as cmp and diff report it, not a difference.
int ExitStatusFor(RunOutcome outcome);

// The exit status of a run of two paths: the data's, or with --strict-metadata 1 where only
// the metadata differs.
int VerifyStatusFor(const CommandLine& line, RunOutcome outcome);

// The request of every mode: the reading options of `line`, its excludes, and the sink of its
// report lines; each mode adds its paths.
RunRequest RequestOf(const CommandLine& line, ExcludeList& excludes);

// Starts the run of `request`, with the display of `line`, and watches it until the worker has
// ended; the seconds it took.
double StartAndWatch(const CommandLine& line, const RunRequest& request);

// The summary line on stderr, and with --json the summary object on stdout.
void PrintSummary(const CommandLine& line, const RunRequest& request, double elapsedSeconds);

// False, with the message printed, when a report line could not be written.
bool ReportWritten();

// A path shown in a diagnostic: control bytes as \xHH.
std::string Shown(const char* path);

// A snapshot, against or scrub run takes a folder or disk; a file or anything else is refused
// before the list or ledger is read or written. A path that cannot be reached is left to the
// run, which says so in its closing line.
bool IsFolderOrUnreachable(const char* option, const char* path);

// Notes in `request`, as own entry `slot`, the entry `path` is in `tree` when it lies inside
// it, so that the run leaves it out; "-", or a path outside the tree, leaves the slot empty.
// With a `suffix`, the entry is the file named `path` and the suffix, beside `path`, which may
// not exist yet (a journal of the ledger at `path`). The entry noted, relative to `tree`.
const char* NoteOwnEntry(RunRequest& request, int slot, const char* path, const char* tree,
                         OwnTree side = OwnTree::Either, const char* suffix = "");
