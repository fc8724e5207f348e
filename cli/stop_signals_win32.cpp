// Ctrl+C and Ctrl+Break on a Windows console: the system runs the handler on a thread of its own.
#include <atomic>
#include <cstdlib>

#include "line_printer.h"
#include "stop_signals.h"
#include "verify_state.h"
#include "win32_api.h"

namespace {

std::atomic<int>* stopFlag = nullptr;  // set before the handler is installed
std::atomic<int> stopSignals{0};

win32::Bool OnConsoleControl(win32::Dword event) {
    if (event != win32::kCtrlCEvent && event != win32::kCtrlBreakEvent) {
        return 0;  // closing the console or logging off: the system's own handling
    }
    if (stopSignals.fetch_add(1) > 0) {
        EraseStatusLineFromSignal();
        std::_Exit(kStoppedStatus);
    }
    stopFlag->store(1);
    return 1;  // handled: the process goes on to end its run
}

}  // namespace

void InstallStopSignals() {
    stopFlag = &verifyState().stopRequested;
    win32::SetConsoleCtrlHandler(OnConsoleControl, 1);
}

bool StopSignalReceived() { return stopSignals.load() > 0; }
