// The reasons of report lines.
#include "line_reason.h"

#include <cstdio>

#include "error_text.h"
#include "line_facts.h"
#include "report_lines.h"

bool HasReason(const LineFacts& facts) {
    return facts.failedPath != nullptr && (facts.error != 0 || facts.refusedKind != nullptr);
}

void FormatReason(const LineFacts& facts, char* out, std::size_t capacity) {
    if (facts.refusedKind != nullptr) {
        std::snprintf(out, capacity, "%s, not a file, a folder or a disk", facts.refusedKind);
    } else {
        platform::FormatErrorText(facts.error, out, capacity);
    }
}

bool FormatReasonLine(const LineFacts& facts, char* out) {
    out[0] = '\0';
    if (!HasReason(facts)) return false;
    char reason[kReasonCapacity];
    FormatReason(facts, reason, sizeof reason);
    std::snprintf(out, kReasonLineCapacity, report::kReason, reason);
    return true;
}
