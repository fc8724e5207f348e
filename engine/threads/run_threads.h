// Starting a run's threads, and splitting work across them.
#pragma once

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

inline constexpr int kMaxRunThreads = 16;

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

// Calls work(first, end) for consecutive ranges that together cover 0 .. count-1, on up to
// `threads` threads at once, the caller's among them, and returns once every range is done. A
// count too small to be worth a thread is done on the caller's thread alone.
template <typename Work>
void SplitAcross(int count, int threads, Work&& work) {
    constexpr int kLeastPerThread = 4096;
    const int wanted = std::clamp(std::min(threads, count / kLeastPerThread), 1, kMaxRunThreads);
    std::thread helpers[kMaxRunThreads];
    const int share = count / wanted;
    int started = 0;
    // Ranges 1 .. wanted-1 on helpers; range 0 (and any a helper could not take) here.
    int handed = share;
    while (started + 1 < wanted) {
        const int first = handed;
        const int end = started + 2 == wanted ? count : first + share;
        if (!StartThread(helpers[started], [&work, first, end] { work(first, end); })) break;
        ++started;
        handed = end;
    }
    work(0, share);
    if (handed < count) work(handed, count);
    for (int t = 0; t < started; ++t) helpers[t].join();
}
