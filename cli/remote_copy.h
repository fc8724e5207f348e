// BASE against a copy on another machine: the copy is listed where it lies, by qorin-verify
// run there through the remote shell, while BASE is hashed here; the two lists are compared
// as a run of two folders compares the trees, with its lines, counters and exit status.
#pragma once

#include "arguments.h"
#include "remote_command.h"
#include "run_request.h"

// Why `line`, whose VERIFY is a copy on another machine, cannot run, or null when it can.
const char* RemoteCopyRefusal(const CommandLine& line);

// Runs BASE (line.base) against the copy on another machine that line.verify names, its
// events to request.sink and its summary through PrintSummary, and returns the exit status:
// 0 identical, 1 different, 2 when either side could not be read or the far side could not
// list its copy (its own words on stderr, never a verdict), 130 when stopped.
int VerifyRemoteCopy(const CommandLine& line, RunRequest request);
