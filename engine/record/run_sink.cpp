// Sending a run's events to its sink.
#include "run_sink.h"

#include <cstdio>

#include "line_reason.h"
#include "report_lines.h"
#include "verify_state.h"

namespace {

// The sink of the run, or null when there is none or it has failed.
RunSink* LiveSink(const VerifyState& s) { return s.sinkFailed.load() != 0 ? nullptr : s.sink; }

void ActOn(VerifyState& s, SinkAnswer answer) {
    if (answer == SinkAnswer::Stop) s.stopRequested.store(1);
    if (answer == SinkAnswer::Failed) s.sinkFailed.store(1);
}

}  // namespace

void SendProblem(ProblemEvent event) {
    VerifyState& s = verifyState();
    RunSink* sink = LiveSink(s);
    if (sink == nullptr) return;
    char reason[kReasonCapacity];
    if (HasReason(event.failure)) {
        FormatReason(event.failure, reason, sizeof reason);
        event.failure.text = reason;
    }
    ActOn(s, sink->Problem(event));
}

void SendNote(const NoteEvent& event) {
    VerifyState& s = verifyState();
    if (RunSink* sink = LiveSink(s); sink != nullptr) ActOn(s, sink->Note(event));
}

void SendIdentical(const IdenticalEvent& event) {
    VerifyState& s = verifyState();
    if (RunSink* sink = LiveSink(s); sink != nullptr) ActOn(s, sink->Identical(event));
}

void SendEnd(EndEvent event) {
    VerifyState& s = verifyState();
    RunSink* sink = LiveSink(s);
    if (sink == nullptr) return;
    char reason[kReasonCapacity];
    if (HasReason(event.failure)) {
        FormatReason(event.failure, reason, sizeof reason);
        event.failure.text = reason;
    }
    sink->End(event);
}

void SendBeginLine() {
    VerifyState& s = verifyState();
    static_assert(sizeof report::snapshot::kBegin <= sizeof report::kBegin + 2);
    char line[kTimestampCapacity + sizeof report::kBegin + 2];
    std::snprintf(line, sizeof line,
                  s.mode.load() == RunMode::Snapshot ? report::snapshot::kBegin : report::kBegin,
                  s.timestampText);
    const BeginEvent begin{.text = line,
                           .mode = s.mode.load(),
                           .basePath = s.basePath,
                           .verifyPath = s.verifyPath,
                           .listName = s.listName,
                           .excludes = s.excludes};
    if (RunSink* sink = LiveSink(s); sink != nullptr) ActOn(s, sink->Begin(begin));
}
