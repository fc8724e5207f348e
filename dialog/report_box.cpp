// The report box's lines in the record's report text.
#include "report_box.h"

#include <cstring>
#include <mutex>

#include "line_reason.h"
#include "report_lines.h"
#include "report_spool.h"
#include "verify_state.h"

namespace dialog {

namespace {

// The line end of the report text: the report box of the Win32 dialog breaks lines only at
// CR LF, and the Qt box takes the pair as one break.
constexpr char kReportLineEnd[] = "\r\n";
constexpr std::size_t kReportLineEndLength = sizeof kReportLineEnd - 1;

std::size_t RoomLeft(const VerifyState& s) {
    return kReportCapacity - 1 - static_cast<std::size_t>(s.reportLength);
}

// Appends a line and its line end under the lock held by the caller, cut to what fits, and
// marks the report changed.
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

// A note that follows the problem lines, where it leaves room for the closing line; a report
// too full for it has its overflow line already.
void AppendNoteLine(const char* line) {
    VerifyState& s = verifyState();
    const std::size_t length = std::strlen(line);
    std::lock_guard<std::mutex> guard(s.reportLock);
    if (length + report::kLongestClosingLine + 2 * kReportLineEndLength <= RoomLeft(s)) {
        AppendLineLocked(s, line, length);
    }
}

// A problem line (and its reason line, or null) by the size rule.
void AppendProblemLine(const char* line, const char* reason) {
    VerifyState& s = verifyState();
    // A line and the reason under it are listed together or not at all.
    const std::size_t lineLength = std::strlen(line);
    const std::size_t reasonLength = reason != nullptr ? std::strlen(reason) : 0;
    const std::size_t length = lineLength + kReportLineEndLength +
                               (reason != nullptr ? reasonLength + kReportLineEndLength : 0);
    std::lock_guard<std::mutex> guard(s.reportLock);
    const std::size_t present = static_cast<std::size_t>(s.reportLength);
    // The 9,800 test looks only at the text present; the second test is what keeps a long line
    // from crowding out the closing line (it never triggers for lines of ordinary length).
    const bool full = present + kReportReserve >= kReportCapacity ||
                      present + length + TailReserve(s) > kReportCapacity - 1;
    if (!full) {
        AppendLineLocked(s, line, lineLength);
        if (reason != nullptr) AppendLineLocked(s, reason, reasonLength);
        return;
    }
    if (s.reportOverflow.exchange(1) == 0) {
        AppendLineLocked(s, report::kOverflow, sizeof report::kOverflow - 1);
    }
}

// A closing line (and its reason line, where it fits whole, or null), by plain
// concatenation: the size rule kept room for it.
void AppendClosingLine(const char* line, const char* reason) {
    VerifyState& s = verifyState();
    std::lock_guard<std::mutex> guard(s.reportLock);
    // The size rule keeps room for the line; the cut only ensures that the text never
    // overruns.
    AppendLineLocked(s, line, std::strlen(line));
    const std::size_t reasonLength = reason != nullptr ? std::strlen(reason) : 0;
    if (reason != nullptr && reasonLength + kReportLineEndLength <= RoomLeft(s)) {
        AppendLineLocked(s, reason, reasonLength);
    }
}

}  // namespace

SinkAnswer ReportBox::Begin(const BeginEvent& event) {
    VerifyState& s = verifyState();
    {
        std::lock_guard<std::mutex> guard(s.reportLock);
        s.reportLength = 0;
        AppendLineLocked(s, event.text, std::strlen(event.text));
    }
    Spool(event.text, nullptr);
    return SinkAnswer::Continue;
}

SinkAnswer ReportBox::Problem(const ProblemEvent& event) {
    if (event.kind == LineKind::SameFile) return SinkAnswer::Continue;  // counted in a note
    char reason[kReasonLineCapacity];
    const bool hasReason = FormatReasonLine(event.failure, reason);
    AppendProblemLine(event.text, hasReason ? reason : nullptr);
    Spool(event.text, hasReason ? reason : nullptr);
    return SinkAnswer::Continue;
}

SinkAnswer ReportBox::Note(const NoteEvent& event) {
    switch (event.kind) {
        case NoteKind::LinkLoop:
        case NoteKind::Excluded:
            AppendProblemLine(event.text, nullptr);
            break;
        case NoteKind::SameFiles:
        case NoteKind::DanglingLinks:
        case NoteKind::MovedFiles:
        case NoteKind::VerifyBytesBeyond:
        case NoteKind::MetadataNotKept:
        case NoteKind::LedgerFiles:
            AppendNoteLine(event.text);
            break;
        case NoteKind::CachedReads:
        case NoteKind::EntriesWithoutData:
        case NoteKind::QuickCheck:
        case NoteKind::KeepGoingHint:
            AppendClosingLine(event.text, nullptr);
            break;
    }
    Spool(event.text, nullptr);
    return SinkAnswer::Continue;
}

void ReportBox::End(const EndEvent& event) {
    char reason[kReasonLineCapacity];
    const bool hasReason = FormatReasonLine(event.failure, reason);
    AppendClosingLine(event.text, hasReason ? reason : nullptr);
    Spool(event.text, hasReason ? reason : nullptr);
}

void ReportBox::Spool(const char* line, const char* reason) {
    if (spool_ != nullptr) spool_->Append(line, reason);
}

}  // namespace dialog
