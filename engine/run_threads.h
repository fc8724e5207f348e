// How many threads a run works on, and starting one of them.
#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <utility>

inline constexpr int kMaxRunThreads = 16;

// The runThreads setting, or else the usable processor count; never more than kMaxRunThreads.
int RunThreadCount();

// Starts `work` on a new thread held by `thread`. False, with nothing started, when the system
// has no thread (or no memory for one) to give: the caller then does the work itself, since
// nothing in a run throws.
template <typename Work>
bool StartThread(std::thread& thread, Work&& work) {
    try {
        thread = std::thread(std::forward<Work>(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
