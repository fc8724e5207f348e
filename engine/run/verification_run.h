// The worker procedure of one verification run.
#pragma once

#include "run_request.h"
#include "run_storage.h"
#include "verify_state.h"

// Classifies the two paths, runs the file-to-file or the folder mode, and closes the run: one
// closing line, outcome stored and returned, running cleared as the very last act.
RunOutcome RunVerification(const RunRequest& request);

// The closing line of an outcome, formatted into `line` (timestampText is used for Completed).
void FormatClosingLine(const RunRequest& request, const RunStorage* storage, RunOutcome outcome,
                       char* line, int capacity);
