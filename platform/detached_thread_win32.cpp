// Detached threads on Windows: _beginthreadex of the C runtime, its handle closed at once.
#include <process.h>

#include "detached_thread.h"
#include "win32_api.h"

bool StartDetachedThread(unsigned (*work)(void*)) {
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, work, nullptr, 0, nullptr);
    if (thread == 0) return false;
    win32::CloseHandle(reinterpret_cast<win32::Handle>(thread));
    return true;
}
