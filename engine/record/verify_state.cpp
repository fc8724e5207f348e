// The shared run record and its report log.
#include "verify_state.h"

#include <cstdio>
#include <cstring>

#include "line_reason.h"
#include "list_memory.h"
#include "report_lines.h"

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

namespace {

// The line end of the report text: the report box of the Win32 dialog breaks lines only at
// CR LF, and the Qt box takes the pair as one break.
constexpr char kReportLineEnd[] = "\r\n";
constexpr std::size_t kReportLineEndLength = sizeof kReportLineEnd - 1;

// Appends a line and its line end under the lock held by the caller, cut to what fits, and
// marks the report changed.
std::size_t RoomLeft(const VerifyState& s) {
    return kReportCapacity - 1 - static_cast<std::size_t>(s.reportLength);
}

void AppendLineLocked(VerifyState& s, const char* line, std::size_t length) {
    const std::size_t room = RoomLeft(s);
    const std::size_t kept = length < room ? length : room;
    std::memcpy(s.reportText + s.reportLength, line, kept);
    const std::size_t end = room - kept < kReportLineEndLength ? room - kept : kReportLineEndLength;
    std::memcpy(s.reportText + s.reportLength + kept, kReportLineEnd, end);
    s.reportLength += static_cast<int>(kept + end);
    s.reportText[s.reportLength] = '\0';
    s.reportChanged.store(1);
}

// Room kept for what may follow the last problem line: the overflow line, the note on cached
// reads when the run reads from the device, the note on entries without data in a run with a
// checksum list, and the closing line, each with its line end.
std::size_t TailReserve(const VerifyState& s) {
    const std::size_t note = report::kLongestNoteLine + kReportLineEndLength;
    return (sizeof report::kOverflow - 1) + report::kLongestClosingLine +
           (s.readFromDevice.load() != 0 ? note : 0) +
           (s.mode.load() != RunMode::Compare ? note : 0) + 2 * kReportLineEndLength;
}

void NotifyObserver(const VerifyState& s, const char* line, const LineFacts& facts) {
    if (s.lineObserver != nullptr) s.lineObserver(line, facts);
}

}  // namespace

void AppendReport(const char* line, const LineFacts& facts) {
    VerifyState& s = verifyState();
    NotifyObserver(s, line, facts);
    // A line and the reason under it are listed together or not at all.
    char reason[kReasonLineCapacity];
    const bool hasReason = FormatReasonLine(facts, reason);
    const std::size_t lineLength = std::strlen(line);
    const std::size_t reasonLength = std::strlen(reason);
    const std::size_t length =
        lineLength + kReportLineEndLength + (hasReason ? reasonLength + kReportLineEndLength : 0);
    std::lock_guard<std::mutex> guard(s.reportLock);
    const std::size_t present = static_cast<std::size_t>(s.reportLength);
    // The 9,800 test looks only at the text present; the second test is what keeps a long line
    // from crowding out the closing line (it never triggers for lines of ordinary length).
    const bool full = present + kReportReserve >= kReportCapacity ||
                      present + length + TailReserve(s) > kReportCapacity - 1;
    if (!full) {
        AppendLineLocked(s, line, lineLength);
        if (hasReason) AppendLineLocked(s, reason, reasonLength);
        return;
    }
    if (s.reportOverflow.exchange(1) == 0) {
        AppendLineLocked(s, report::kOverflow, sizeof report::kOverflow - 1);
    }
}

void AppendClosingLine(const char* line, const LineFacts& facts) {
    VerifyState& s = verifyState();
    NotifyObserver(s, line, facts);
    char reason[kReasonLineCapacity];
    const bool hasReason = FormatReasonLine(facts, reason);
    std::lock_guard<std::mutex> guard(s.reportLock);
    // The reserve rule keeps room for the line; the cut only ensures that the text never
    // overruns.
    AppendLineLocked(s, line, std::strlen(line));
    // The reason of an UNABLE TO OPEN line, where it fits whole.
    const std::size_t reasonLength = std::strlen(reason);
    if (hasReason && reasonLength + kReportLineEndLength <= RoomLeft(s)) {
        AppendLineLocked(s, reason, reasonLength);
    }
}

void AppendNoteLine(const char* line, const LineFacts& facts) {
    VerifyState& s = verifyState();
    NotifyObserver(s, line, facts);
    const std::size_t length = std::strlen(line);
    std::lock_guard<std::mutex> guard(s.reportLock);
    if (length + report::kLongestClosingLine + 2 * kReportLineEndLength <= RoomLeft(s)) {
        AppendLineLocked(s, line, length);
    }
}

void ObserveLine(const char* line, const LineFacts& facts) {
    NotifyObserver(verifyState(), line, facts);
}

void WriteBeginLine() {
    VerifyState& s = verifyState();
    static_assert(sizeof report::snapshot::kBegin <= sizeof report::kBegin + 2);
    char line[kTimestampCapacity + sizeof report::kBegin + 2];
    std::snprintf(line, sizeof line,
                  s.mode.load() == RunMode::Snapshot ? report::snapshot::kBegin : report::kBegin,
                  s.timestampText);
    {
        std::lock_guard<std::mutex> guard(s.reportLock);
        s.reportLength = 0;
        AppendLineLocked(s, line, std::strlen(line));
    }
    NotifyObserver(s, line, LineFacts{.kind = LineKind::Begin});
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
    f(s.baseFiles);
    f(s.verifyFiles);
    f(s.matchIndex);
    f(s.plan.first);
    f(s.plan.baseEntry);
    f(s.plan.verifyEntry);
    f(s.plan.consumed);
    f(s.plan.verdict);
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

bool StopRequested() {
    VerifyState& s = verifyState();
    if (s.beforeStopTest != nullptr) s.beforeStopTest();
    return s.stopRequested.load() != 0;
}
