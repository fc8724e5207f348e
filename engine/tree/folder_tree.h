// Verifying two folder trees: collect both, match folders and files by relative path, compare
// every matched pair, and report what is missing, extra or bad.
#pragma once

#include "compare_pool.h"
#include "run_request.h"
#include "run_storage.h"
#include "verify_state.h"

// The folder mode of a run, on the worker thread. Never returns KindMismatch or
// WorkerNotStarted; writes no closing line.
RunOutcome VerifyFolderTrees(const RunRequest& request, RunStorage& storage);

// The same run with the Base tree already in the Base lists (folders and files with their
// counts, from a checksum list): collects the Verify tree alone, sums the work bytes of the
// Verify files, and gives each matched pair to `work` instead of comparing its bytes.
// `listed` is called once the Verify tree's files are all listed, before any is paired.
RunOutcome VerifyListedBase(const RunRequest& request, RunStorage& storage, PairWork work,
                            void (*listed)(RunStorage& storage));

// Phases 1 and 4 for the Base tree alone, for a run without a Verify tree: the Base folders
// and files in the run's lists and order, their counts, and their work bytes in totalBytes,
// listed on `threads`.
RunOutcome CollectBaseTree(const RunRequest& request, RunStorage& storage, int threads);

// Counts the files that the collection of the trees went on past, their paths too long, as
// bad and unreadable files, once the counters of the comparing phase are set to 0.
void CountTooLongFiles(RunStorage& storage);

// The comparing phase begins, after the Base files are counted and their work bytes summed:
// when it started (seconds into the run), and the work it is estimated at.
void StartComparing();
