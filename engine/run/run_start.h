// The start of a run, shared by every front end: the dialog and the command line clear the
// record and start the worker through these two calls and add only their own display.
#pragma once

#include <chrono>

// Clears a run's counters and flags: counts 0, error counters -1, the overflow, phase and
// display flags 0. Paths, options, lists, progress figures and the report stay.
void ClearRunRecord();

// Starts a run on a new detached worker thread after ClearRunRecord: lastEtaSecond 0, the
// start time, the begin line (which marks the report changed), stopRequested 0, running 1,
// the byte figures 0. If the thread cannot be started the run is closed at once with its own line
// (running back at 0) and false is returned.
bool StartRun();

// Waits until the run has ended (running is 0), or for at most `most`; true once it has ended.
// The worker wakes the wait as it ends, so the end is seen at once.
bool AwaitRunEnd(std::chrono::milliseconds most);
