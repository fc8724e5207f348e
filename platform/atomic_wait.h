// Waiting until an atomic int changes, and waking those that wait on it: what wait and
// notify_all of std::atomic<int> and std::atomic_ref<int> do. On Windows these are
// WaitOnAddress and WakeByAddressAll: the C++ library of mingw-w64 builds std::atomic::wait
// from a pool of condition variables, and there a run waiting for a verdict was seen never to
// wake.
#pragma once

#include <atomic>

namespace platform {

#ifdef _WIN32
// Return once the value no longer holds `old` (they may return spuriously; callers loop).
void WaitWhileEqual(std::atomic<int>& value, int old);
void WakeAllWaiters(std::atomic<int>& value);
// The same for an int that is only ever reached through std::atomic_ref.
void WaitWhileEqual(int& value, int old);
void WakeAllWaiters(int& value);
#else
inline void WaitWhileEqual(std::atomic<int>& value, int old) { value.wait(old); }
inline void WakeAllWaiters(std::atomic<int>& value) { value.notify_all(); }
inline void WaitWhileEqual(int& value, int old) { std::atomic_ref<int>(value).wait(old); }
inline void WakeAllWaiters(int& value) { std::atomic_ref<int>(value).notify_all(); }
#endif

}  // namespace platform
