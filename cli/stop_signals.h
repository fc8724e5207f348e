// Ctrl-C and SIGTERM during a run.
#pragma once

// The exit status of a run stopped by the user, as a shell gives a process ended by SIGINT.
inline constexpr int kStoppedStatus = 130;

// Installs the handlers: the first SIGINT or SIGTERM asks the run to stop (it ends with the
// terminated line within one block); a second one exits at once with status 130, for a run
// that cannot reach a stop test (a worker blocked writing to a pipe nobody reads).
void InstallStopSignals();

// True once a stop signal has arrived.
bool StopSignalReceived();

// A file that the second signal removes before it exits (null: none): the new list of a
// snapshot, which must not outlive a run that did not complete. The text must stay in place
// until it is set to null again.
void RemoveOnImmediateExit(const char* path);
