// A test seam in the file-system layer: makes one call fail as a failing medium would, so that
// tests can walk a run through every call it makes and fail each one in turn.
//
// Off by default; while off, a call costs one relaxed atomic load.
#pragma once

namespace platform {

enum class FaultCall : int {
    Open,    // opening a file for comparison
    Read,    // one read of a file's bytes
    List,    // opening a folder search, or taking its next entry
    Status,  // asking for what a path names, or for its size
};

// From now on counts the calls of every kind, and makes call number `nth` (1 = the next one) of
// `call` fail with `error` (an errno value); nth 0 only counts. The counts start again at 0.
void InjectFault(FaultCall call, long nth, int error);
// The same, but call number `nth` and every later call of `call` fail: a file whose every read
// is interrupted, say.
void InjectLastingFault(FaultCall call, long nth, int error);
// Turns the seam off again.
void ClearFault();
// Calls of `call` made since InjectFault.
long FaultCallCount(FaultCall call);
// True once the injected failure has been delivered.
bool FaultFired();

// For the implementations: counts one call of `call`. True, with errno set to the injected
// error, when this call is the one to fail.
bool InjectedFailure(FaultCall call);

}  // namespace platform
