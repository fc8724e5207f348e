// Waiting on an atomic int with the address waits of Windows 8 and later.
#include <windows.h>

#include "atomic_wait.h"

namespace platform {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "WaitOnAddress compares the int itself");

void WaitWhileEqual(std::atomic<int>& value, int old) {
    while (value.load() == old) {
        WaitOnAddress(&value, &old, sizeof old, INFINITE);
    }
}

void WakeAllWaiters(std::atomic<int>& value) { WakeByAddressAll(&value); }

void WaitWhileEqual(int& value, int old) {
    while (std::atomic_ref<int>(value).load() == old) {
        WaitOnAddress(&value, &old, sizeof old, INFINITE);
    }
}

void WakeAllWaiters(int& value) { WakeByAddressAll(&value); }

}  // namespace platform
