// Ctrl+C and Ctrl+Break on a Windows console: the system runs the handler on a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "line_printer.h"
#include "stop_signals.h"
#include "verify_state.h"

namespace {

std::atomic<int>* stopFlag = nullptr;  // set before the handler is installed
std::atomic<int> stopSignals{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;  // closing the console or logging off: the system's own handling
    }
    if (stopSignals.fetch_add(1) > 0) {
        EraseStatusLineFromSignal();
        std::_Exit(kStoppedStatus);
    }
    stopFlag->store(1);
    return TRUE;  // handled: the process goes on to end its run
}

}  // namespace

void InstallStopSignals() {
    stopFlag = &verifyState().stopRequested;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopSignalReceived() { return stopSignals.load() > 0; }
