// The fault-injection seam of the file-system layer.
#include "fault_injection.h"

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

constexpr int kKinds = 4;

std::atomic<bool> armed{false};
std::atomic<long> calls[kKinds];
std::atomic<int> failingKind{0};
std::atomic<long> failingCall{0};
std::atomic<int> failingError{0};
std::atomic<bool> lasting{false};
std::atomic<bool> fired{false};

}  // namespace

void InjectFault(FaultCall call, long nth, int error) {
    lasting.store(false);
    for (auto& count : calls) count.store(0);
    failingKind.store(static_cast<int>(call));
    failingCall.store(nth);
    failingError.store(error);
    fired.store(false);
    armed.store(true);
}

void InjectLastingFault(FaultCall call, long nth, int error) {
    InjectFault(call, nth, error);
    lasting.store(true);
}

void ClearFault() { armed.store(false); }

long FaultCallCount(FaultCall call) { return calls[static_cast<int>(call)].load(); }

bool FaultFired() { return fired.load(); }

bool InjectedFailure(FaultCall call) {
    if (!armed.load(std::memory_order_relaxed)) return false;
    const int kind = static_cast<int>(call);
    const long number = calls[kind].fetch_add(1) + 1;
    const long nth = failingCall.load();
    if (kind != failingKind.load() || nth == 0 || number < nth) return false;
    if (number != nth && !lasting.load()) return false;
    fired.store(true);
    errno = failingError.load();
    return true;
}

}  // namespace platform
