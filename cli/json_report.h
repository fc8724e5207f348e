// qorin-verify --json: the report as JSON Lines on stdout, one object per line in place of
// each report line, and a closing summary object.
#pragma once

#include "verify_state.h"

// The line observer of --json: the object for one line (its type, and what the line names:
// path and relative path, why a file is bad, the system's reason where something could not be
// read, how the run ended). The reason also goes on stderr, as without --json.
void PrintJsonLine(const char* line, const LineFacts& facts);

// The last object: every counter of the summary, the bytes compared, the elapsed seconds and
// the mode of the run.
void PrintJsonSummary(double elapsedSeconds);
