// Ctrl+C and Ctrl+Break on a Windows console: the system runs the handler on a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "line_printer.h"
#include "run_start.h"
#include "stop_signals.h"
#include "wide_path.h"

namespace {

std::atomic<int>* stopFlag = nullptr;  // set before the handler is installed
std::atomic<int> stopSignals{0};
std::u16string fileToRemoveText;  // written only while fileToRemove is null
std::atomic<const wchar_t*> fileToRemove{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;  // closing the console or logging off: the system's own handling
    }
    if (stopSignals.fetch_add(1) > 0) {
        EraseStatusLineFromSignal();
        if (const wchar_t* path = fileToRemove.load(); path != nullptr) DeleteFileW(path);
        std::_Exit(kStoppedStatus);
    }
    stopFlag->store(1);
    return TRUE;  // handled: the process goes on to end its run
}

}  // namespace

void InstallStopSignals() {
    stopFlag = &StopRequestFlag();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopSignalReceived() { return stopSignals.load() > 0; }

void RemoveOnImmediateExit(const char* path) {
    fileToRemove.store(nullptr);
    if (path == nullptr) return;
    std::size_t length = 0;
    fileToRemoveText.assign(std::char_traits<char>::length(path) + 1, u'\0');
    if (!platform::Utf8ToUtf16(path, fileToRemoveText.data(), fileToRemoveText.size(), &length)) {
        return;
    }
    fileToRemove.store(reinterpret_cast<const wchar_t*>(fileToRemoveText.c_str()));
}
