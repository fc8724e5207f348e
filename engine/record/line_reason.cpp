// The reasons of report lines.
#include "line_reason.h"

#include <cstdio>

#include "error_text.h"
#include "report_lines.h"
#include "run_events.h"

bool HasReason(const Failure& failure) {
    return failure.path != nullptr && (failure.error != 0 || failure.refusedKind != nullptr);
}

void FormatReason(const Failure& failure, char* out, std::size_t capacity) {
    if (failure.refusedKind != nullptr) {
        std::snprintf(out, capacity, "%s, not a file, a folder or a disk", failure.refusedKind);
    } else {
        platform::FormatErrorText(failure.error, out, capacity);
    }
}

bool FormatReasonLine(const Failure& failure, char* out) {
    out[0] = '\0';
    if (failure.text == nullptr) return false;
    std::snprintf(out, kReasonLineCapacity, report::kReason, failure.text);
    return true;
}
