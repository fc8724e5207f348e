// Sending a run's events to its sink.
#include "run_sink.h"

#include <cstdio>

#include "line_reason.h"
#include "report_lines.h"
#include "verify_state.h"

namespace {

// The sink of the run, or null when there is none or it has failed.
RunSink* LiveSink(const RunRequest& request, const VerifyState& s) {
    // The flag is read afresh for each event, so one Failed answer cuts off all later ones, End
    // included.
    return s.sinkFailed.load() != 0 ? nullptr : request.sink;
}

// Flags are only raised here, so a Continue from one thread cannot undo a stop asked for by
// another. StopRequested reads both.
void ActOn(VerifyState& s, SinkAnswer answer) {
    if (answer == SinkAnswer::Stop) s.stopRequested.store(1);
    if (answer == SinkAnswer::Failed) s.sinkFailed.store(1);
}

}  // namespace

// The event is taken by value because its failure text is pointed at a buffer of this call. A sink
// that keeps the text past Problem must copy it.
void SendProblem(const RunRequest& request, ProblemEvent event) {
    VerifyState& s = verifyState();
    RunSink* sink = LiveSink(request, s);
    if (sink == nullptr) return;
    char reason[kReasonCapacity];
    if (HasReason(event.failure)) {
        FormatReason(event.failure, reason, sizeof reason);
        event.failure.text = reason;
    }
    ActOn(s, sink->Problem(event));
}

void SendNote(const RunRequest& request, const NoteEvent& event) {
    VerifyState& s = verifyState();
    if (RunSink* sink = LiveSink(request, s); sink != nullptr) ActOn(s, sink->Note(event));
}

void SendIdentical(const RunRequest& request, const IdenticalEvent& event) {
    VerifyState& s = verifyState();
    if (RunSink* sink = LiveSink(request, s); sink != nullptr) ActOn(s, sink->Identical(event));
}

void SendEnd(const RunRequest& request, EndEvent event) {
    VerifyState& s = verifyState();
    RunSink* sink = LiveSink(request, s);
    if (sink == nullptr) return;
    char reason[kReasonCapacity];
    if (HasReason(event.failure)) {
        FormatReason(event.failure, reason, sizeof reason);
        event.failure.text = reason;
    }
    // End gives no answer, so nothing is left to act on.
    sink->End(event);
}

void SendBeginLine(const RunRequest& request) {
    VerifyState& s = verifyState();
    // The buffer below is sized from report::kBegin plus 2, so the snapshot wording may be at most
    // two characters longer. Change the two together.
    static_assert(sizeof report::snapshot::kBegin <= sizeof report::kBegin + 2);
    char line[kTimestampCapacity + sizeof report::kBegin + 2];
    std::snprintf(line, sizeof line,
                  request.mode == RunMode::Snapshot ? report::snapshot::kBegin : report::kBegin,
                  s.timestampText);
    const BeginEvent begin{.text = line,
                           .mode = request.mode,
                           .basePath = request.basePath,
                           .verifyPath = request.verifyPath,
                           .listName = request.listName,
                           .excludes = request.excludes};
    // StartRun clears sinkFailed and formats the timestamp before this call; otherwise a failure
    // of the last run would silence this one, or the line would carry an old time.
    if (RunSink* sink = LiveSink(request, s); sink != nullptr) ActOn(s, sink->Begin(begin));
}
