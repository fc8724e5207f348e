// The shared run record.
#include "verify_state.h"

#include <cstdio>
#include <cstring>

#include "list_memory.h"

using platform::ReturnFreedMemory;

namespace {

VerifyState* NewVerifyState() {
    VerifyState* state = new VerifyState;
    state->baseTreeFiles.list = &state->baseFiles;
    state->verifyTreeFiles.list = &state->verifyFiles;
    return state;
}

}  // namespace

VerifyState& verifyState() {
    static VerifyState* const state = NewVerifyState();  // never destroyed, see the header
    return *state;
}

bool TakeChangedReport(char* out) {
    VerifyState& s = verifyState();
    if (s.reportChanged.exchange(0) == 0) return false;
    CopyReport(out);
    return true;
}

void CopyReport(char* out) {
    VerifyState& s = verifyState();
    std::lock_guard<std::mutex> guard(s.reportLock);
    std::memcpy(out, s.reportText, static_cast<std::size_t>(s.reportLength) + 1);
}

void FormatTimestampFor(const std::tm& local, char* out) {
    static constexpr char kWeekdays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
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

namespace {

// What each array of a run's storage may keep between runs: enough for trees of some
// thousands of files to run again without growing, small beside what a large run takes.
constexpr std::size_t kKeptBytesPerArray = 256 * 1024;

// Calls f with every growing array and list of the record's run storage.
template <typename F>
void ForEachStore(VerifyState& s, F f) {
    for (TreeFolders* folders : {&s.baseFolders, &s.verifyFolders}) {
        f(folders->entries);
        f(folders->parent);
        f(folders->id);
        f(folders->loops);
        f(folders->loopLevels);
    }
    for (TreeFiles* files : {&s.baseTreeFiles, &s.verifyTreeFiles}) {
        f(files->regular);
        f(files->slotFiles);
        f(files->slotWork);
    }
    f(s.folderMatched);
    f(s.folderPartner);
    f(s.folderHoldsFiles);
    f(s.loopMismatches);
    for (UnlistedFolders* unlisted : {&s.baseUnlisted, &s.verifyUnlisted}) {
        f(unlisted->entries);
        f(unlisted->error);
    }
    for (TooLongEntries* tooLong : {&s.baseTooLong, &s.verifyTooLong}) {
        f(tooLong->entries);
        f(tooLong->folder);
    }
    f(s.baseFiles);
    f(s.verifyFiles);
    f(s.matchIndex);
    f(s.plan.first);
    f(s.plan.baseEntry);
    f(s.plan.verifyEntry);
    f(s.plan.consumed);
    f(s.plan.verdict);
    f(s.plan.metadataDiffers);
    f(s.fileHashes);
}

}  // namespace

void ReleaseRunStorage() {
    ForEachStore(verifyState(), [](auto& store) { store.Release(kKeptBytesPerArray); });
    ReturnFreedMemory();
}

std::size_t RunStorageBytes() {
    std::size_t bytes = 0;
    ForEachStore(verifyState(), [&](const auto& store) { bytes += store.CapacityBytes(); });
    return bytes;
}

void MarkRunEnded() {
    VerifyState& s = verifyState();
    {
        std::lock_guard<std::mutex> guard(s.endLock);
        s.running.store(0, std::memory_order_release);
    }
    // The record is never destroyed: a front end that sees the end and exits cannot take the
    // condition away from under this call.
    s.runEnded.notify_all();
}

bool StopRequested() {
    VerifyState& s = verifyState();
    if (s.beforeStopTest != nullptr) s.beforeStopTest();
    return s.stopRequested.load() != 0 || s.sinkFailed.load() != 0;
}
