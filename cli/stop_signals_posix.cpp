// Signal handlers that stop the run; everything they do is async-signal-safe.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "line_printer.h"
#include "run_start.h"
#include "stop_signals.h"

namespace {

std::atomic<int>* stopFlag = nullptr;  // set before the handlers are installed
std::atomic<int> stopSignals{0};
std::atomic<const char*> fileToRemove{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);

void OnStopSignal(int) {
    if (stopSignals.fetch_add(1) > 0) {
        EraseStatusLineFromSignal();
        if (const char* path = fileToRemove.load(); path != nullptr) unlink(path);
        // _Exit rather than _exit: ThreadSanitizer's _exit flushes stdout first, which hangs
        // on the stream lock of a worker blocked in a write. Neither flushes otherwise.
        std::_Exit(kStoppedStatus);
    }
    stopFlag->store(1);
}

}  // namespace

void InstallStopSignals() {
    stopFlag = &StopRequestFlag();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep the worker's reads and writes from failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalReceived() { return stopSignals.load() > 0; }

void RemoveOnImmediateExit(const char* path) { fileToRemove.store(path); }
