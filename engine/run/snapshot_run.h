// Runs with checksum lists: taking a snapshot of a tree, and verifying a tree against one.
#pragma once

#include "run_request.h"
#include "run_storage.h"
#include "verify_state.h"

// The snapshot mode of a run, on the worker thread: collects the Base tree as a tree run
// does, then hashes every Base file and hands its checksum line to checksumLineSink, in the
// order of the Base files, and ends the list with checksumListEnd; a file that cannot be read
// goes to unreadableObserver instead and counts in badFiles. A list that cannot be written
// ends the run as ListNotWritten. Writes no closing line.
RunOutcome TakeSnapshot(const RunRequest& request, RunStorage& storage);

// The against mode: the entries of checksumList become the Base tree (its files in the list's
// order, and the folders their paths imply, shallowest first and otherwise in the order the
// list first names them), and the Verify tree is verified against it as in a tree run, each
// matched Verify file hashed and its digest compared with the listed one.
RunOutcome VerifyAgainstList(const RunRequest& request, RunStorage& storage);
