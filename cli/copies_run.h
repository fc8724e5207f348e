// qorin-verify BASE COPY1 COPY2 ...: BASE verified against each copy, the copies' lines held
// and printed together in BASE's order, a note on each file where BASE and the copies
// disagree saying which agree, one summary line per copy, and one exit status for all.
#pragma once

#include "arguments.h"
#include "run_request.h"

// The run of BASE against one copy: `line` names it as VERIFY, and `request` has the sink its
// events go to. Answers the exit status of that run alone. The several-copy run is given this
// for each copy, so that a copy read in another way plugs in here.
using CopyRun = int (*)(const CommandLine& line, RunRequest request);

// Runs `runCopy` for each copy of `line` in turn, then prints what they found. The exit
// status: 130 when stopped, else 2 when any copy could not be verified, else 1 when any
// differs, else 3 when any left files unread, else 0.
int VerifyCopies(const CommandLine& line, const RunRequest& request, CopyRun runCopy);

// While one copy of a several-copy run goes, its summary (line and JSON object) is held for
// the end instead of printed: true when it was held.
bool HoldCopySummary(const RunRequest& request, double elapsedSeconds);
