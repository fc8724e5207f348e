// The worker procedure of one verification run.
#pragma once

#include "verify_state.h"

// Classifies the two paths, runs the file-to-file or the folder mode, and closes the run: one
// closing line, outcome stored and returned, running cleared as the very last act.
RunOutcome RunVerification();

// The closing line of an outcome, formatted into `line` (timestampText is used for Completed).
void FormatClosingLine(RunOutcome outcome, char* line, int capacity);
