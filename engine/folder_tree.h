// Verifying two folder trees: collect both, match folders and files by relative path, compare
// every matched pair, and report what is missing, extra or bad.
#pragma once

#include "verify_state.h"

// The folder mode of a run, on the worker thread. Never returns KindMismatch or
// WorkerNotStarted; writes no closing line.
RunOutcome VerifyFolderTrees();
