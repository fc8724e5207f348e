// The start of a run, shared by every front end: the dialog and the command line clear the
// record, start the run with its request and await or watch its end through these calls, and
// add only their own display.
#pragma once

#include <atomic>
#include <chrono>

#include "run_request.h"

// Clears a run's counters and flags: counts 0, error counters -1, the overflow, phase and
// display flags 0. Paths, options, lists, progress figures and the report stay.
void ClearRunRecord();

// Starts a run of `request` on a new detached worker thread after ClearRunRecord; the worker
// reads its own copy of the request. Its paths and the options the dialog shows go into the
// record; then lastEtaSecond 0, the
// start time, stopRequested 0, the begin line to the request's sink, running 1, the byte
// figures 0. If the thread cannot be started the run is closed at once with its own line
// (running back at 0) and false is returned. What the request points to must last until the
// run has ended.
bool StartRun(const RunRequest& request);

// Waits until the run has ended (running is 0), or for at most `most`; true once it has ended.
// The worker wakes the wait as it ends, so the end is seen at once.
bool AwaitRunEnd(std::chrono::milliseconds most);

// How the last run ended, once it has.
RunOutcome LastRunOutcome();

// Asks the run to stop, as STOP does.
void RequestStop();
// The flag RequestStop sets, for a signal handler, which may only store 1 into it.
std::atomic<int>& StopRequestFlag();
