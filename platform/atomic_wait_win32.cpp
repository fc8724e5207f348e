// Waiting on an atomic int with the address waits of Windows 8 and later.
#include "atomic_wait.h"
#include "win32_api.h"

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "WaitOnAddress compares the int itself");

void WaitWhileEqual(std::atomic<int>& value, int old) {
    while (value.load() == old) {
        win32::WaitOnAddress(&value, &old, sizeof old, win32::kInfinite);
    }
}

void WakeAllWaiters(std::atomic<int>& value) { win32::WakeByAddressAll(&value); }

void WaitWhileEqual(int& value, int old) {
    while (std::atomic_ref<int>(value).load() == old) {
        win32::WaitOnAddress(&value, &old, sizeof old, win32::kInfinite);
    }
}

void WakeAllWaiters(int& value) { win32::WakeByAddressAll(&value); }
