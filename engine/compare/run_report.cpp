// Formatting and counting the problem lines of a run.
#include "run_report.h"

#include <string>

#include "path_text.h"
#include "report_lines.h"

namespace {

BadReason ReasonOf(Verdict verdict) {
    switch (verdict) {
        case Verdict::Equal:
            return BadReason::None;
        case Verdict::Differs:
            return BadReason::Differs;
        case Verdict::SizeDiffers:
            return BadReason::Size;
        case Verdict::BaseUnreadable:
        case Verdict::VerifyUnreadable:
            return BadReason::Unreadable;
    }
    return BadReason::Differs;
}

}  // namespace

void ReportLine(const char* format, const LineFacts& facts) {
    char line[kLineCapacity];
    FormatPathLine(line, format, facts.path);
    AppendReport(line, facts);
}

void ReportPath(const char* format, LineKind kind, const char* root, const char* relative) {
    const std::string path = JoinedPath(root, relative);
    ReportLine(format, {.kind = kind, .root = root, .relative = relative, .path = path.c_str()});
}

void ReportBadFile(const CompareResult& result, const char* relative, const char* baseFile,
                   const char* verifyFile) {
    VerifyState& s = verifyState();
    s.badFiles.fetch_add(1);
    LineFacts facts{.kind = LineKind::BadFile,
                    .root = s.verifyPath,
                    .relative = relative,
                    .path = verifyFile,
                    .reason = ReasonOf(result.verdict)};
    if (facts.reason == BadReason::Unreadable) {
        s.unreadableFiles.fetch_add(1);
        facts.error = result.error;
        facts.failedPath = result.verdict == Verdict::BaseUnreadable ? baseFile : verifyFile;
    }
    ReportLine(report::kBadFile, facts);
}

void NoteSameFile(const char* relative, const char* verifyFile) {
    VerifyState& s = verifyState();
    s.sameFiles.fetch_add(1);
    ObserveLine("", {.kind = LineKind::SameFile,
                     .root = s.verifyPath,
                     .relative = relative,
                     .path = verifyFile});
}
