// Holding one copy's lines.
#include "copy_lines.h"

#include "line_printer.h"

template <typename Write>
SinkAnswer CopyLines::Hold(HeldLine line, Write write) {
    std::lock_guard<std::mutex> guard(lock_);
    CaptureOutput(&line.output);
    const SinkAnswer answer = write();
    CaptureOutput(nullptr);
    if (!line.output.empty()) lines_.push_back(std::move(line));
    return answer;
}

SinkAnswer CopyLines::Begin(const BeginEvent& event) {
    return Hold({.part = HeldLine::Part::Begin, .kind = LineKind::Begin},
                [&] { return sink_.Begin(event); });
}

SinkAnswer CopyLines::Problem(const ProblemEvent& event) {
    HeldLine line{.part = HeldLine::Part::Problem, .kind = event.kind, .reason = event.reason};
    line.path = event.path != nullptr ? event.path : "";
    // A bad or missing file without a Base entry is the Base Path itself, a two-file run's.
    const bool baseItself =
        event.baseEntry == nullptr && event.relative == nullptr &&
        (event.kind == LineKind::BadFile || event.kind == LineKind::MissingFile);
    if (event.kind != LineKind::MovedFile && (event.baseEntry != nullptr || baseItself)) {
        line.key = "=" + std::string(event.baseEntry != nullptr ? event.baseEntry : "");
    } else {
        line.key = "+" + std::to_string(copy_) + ":" + line.path;
    }
    return Hold(std::move(line), [&] { return sink_.Problem(event); });
}

SinkAnswer CopyLines::Note(const NoteEvent& event) {
    return Hold({.part = HeldLine::Part::Note, .kind = LineKind::Note},
                [&] { return sink_.Note(event); });
}

void CopyLines::End(const EndEvent& event) {
    Hold({.part = HeldLine::Part::End, .kind = LineKind::Closing, .outcome = event.outcome}, [&] {
        sink_.End(event);
        return SinkAnswer::Continue;
    });
}
