// The shared run record.
#include "verify_state.h"

#include <cstdio>
#include <cstring>

VerifyState& verifyState() {
    static VerifyState* const state = new VerifyState;  // never destroyed, see the header
    return *state;
}

bool TakeChangedReport(char* out) {
    VerifyState& s = verifyState();
    // An append that lands between this exchange and the copy sets the flag again, so at worst the
    // same text is copied twice.
    if (s.reportChanged.exchange(0) == 0) return false;
    CopyReport(out);
    return true;
}

void CopyReport(char* out) {
    VerifyState& s = verifyState();
    std::lock_guard<std::mutex> guard(s.reportLock);
    // The extra byte is the closing NUL, so reportLength must stay below kReportCapacity.
    std::memcpy(out, s.reportText, static_cast<std::size_t>(s.reportLength) + 1);
}

void FormatTimestampFor(const std::tm& local, char* out) {
    static constexpr char kWeekdays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Hour 0 gives 12 AM, 12 gives 12 PM and 15 gives 3 PM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    // The remainders keep odd fields inside the tables and the two-digit columns: a tm_wday of -1
    // becomes 6, "Sat".
    std::snprintf(out, kTimestampCapacity, "(%s %s %02d %02d:%02d:%02d %s)",
                  kWeekdays[(local.tm_wday % 7 + 7) % 7], kMonths[(local.tm_mon % 12 + 12) % 12],
                  local.tm_mday % 100, hour12, local.tm_min % 100, local.tm_sec % 100,
                  local.tm_hour < 12 ? "AM" : "PM");
}

void FormatTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatTimestampFor(local, verifyState().timestampText);
}

void MarkRunEnded() {
    VerifyState& s = verifyState();
    {
        // Without the lock, AwaitRunEnd could see running still at 1, miss the notify before it
        // sleeps, and wait out its whole time.
        std::lock_guard<std::mutex> guard(s.endLock);
        s.running.store(0, std::memory_order_release);
    }
    // The record is never destroyed: a front end that sees the end and exits cannot take the
    // condition away from under this call.
    s.runEnded.notify_all();
}

bool StopRequested() {
    VerifyState& s = verifyState();
    // The probe runs before the flags are read, so a stop it requests counts at this very test.
    if (s.beforeStopTest != nullptr) s.beforeStopTest();
    return s.stopRequested.load() != 0 || s.sinkFailed.load() != 0;
}
