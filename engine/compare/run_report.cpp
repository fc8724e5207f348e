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

void ReportLine(const RunRequest& request, const char* format, ProblemEvent event) {
    char line[kLineCapacity];
    FormatPathLine(line, format, event.path);
    event.text = line;
    SendProblem(request, event);
}

void ReportPath(const RunRequest& request, const char* format, ProblemEvent event) {
    const std::string path = JoinedPath(event.root, event.relative);
    event.path = path.c_str();
    ReportLine(request, format, event);
}

void ReportBadFile(const RunRequest& request, const CompareResult& result, const char* relative,
                   const char* baseEntry, const char* baseFile, const char* verifyFile) {
    VerifyState& s = verifyState();
    s.badFiles.fetch_add(1);
    ProblemEvent event{.kind = LineKind::BadFile,
                       .root = request.verifyPath,
                       .relative = relative,
                       .path = verifyFile,
                       .baseEntry = baseEntry,
                       .verifyEntry = relative,
                       .reason = ReasonOf(result.verdict),
                       .firstDifference = result.firstDifference};
    if (event.reason == BadReason::Unreadable) {
        s.unreadableFiles.fetch_add(1);
        event.failure = {.error = result.error,
                         .path = result.verdict == Verdict::BaseUnreadable ? baseFile : verifyFile};
    } else {
        event.baseSize = result.baseSize;
        event.verifySize = result.verifySize;
    }
    ReportLine(request, report::kBadFile, event);
}

void NoteSameFile(const RunRequest& request, const char* relative, const char* baseEntry,
                  const char* verifyFile) {
    VerifyState& s = verifyState();
    s.sameFiles.fetch_add(1);
    SendProblem(request, {.kind = LineKind::SameFile,
                          .root = request.verifyPath,
                          .relative = relative,
                          .path = verifyFile,
                          .baseEntry = baseEntry,
                          .verifyEntry = relative});
}
