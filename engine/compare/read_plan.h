// How a run reads its two trees: a pool of threads, or one reader per spinning disk.
#pragma once

#include "run_request.h"

struct ReadPlan {
    // Threads that list and compare; 1 does every pair in its turn on the run's own thread.
    int threads = 1;
    // A spinning disk is read: one reader per device, in list order, in large blocks.
    bool spinning = false;
    // With spinning: Base and Verify lie on different devices, and are read at the same time.
    bool sidesAtOnce = false;
};

// The plan for the current Base and Verify Paths. A runThreads setting decides alone (a pool
// of that many threads, 1 for everything on one thread). Otherwise a Base or Verify Path on a
// spinning disk gets one reader per device, since parallel reads there make the head seek
// between files; solid-state, network and memory storage keep the pool of RunThreadCount().
ReadPlan ChooseReadPlan(const RunRequest& request);

// The runThreads setting, or else the usable processor count; never more than kMaxRunThreads.
int RunThreadCount(const RunRequest& request);
