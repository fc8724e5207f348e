// Two sinks fed as one.
#include "sink_pair.h"

#include <algorithm>

template <typename Event>
SinkAnswer SinkPair::Both(SinkAnswer (RunSink::*send)(const Event&), const Event& event) {
    SinkAnswer answer = SinkAnswer::Continue;
    for (RunSink* sink : sinks_) {
        // Both sinks get the event even when the first answers Failed. The pair then counts as
        // failed as a whole: Failed and Continue give Failed, after which SendEnd reaches neither
        // sink.
        answer = std::max(answer, (sink->*send)(event));  // the answers go from mild to grave
    }
    return answer;
}

SinkAnswer SinkPair::Begin(const BeginEvent& event) { return Both(&RunSink::Begin, event); }

SinkAnswer SinkPair::Problem(const ProblemEvent& event) { return Both(&RunSink::Problem, event); }

SinkAnswer SinkPair::Note(const NoteEvent& event) { return Both(&RunSink::Note, event); }

SinkAnswer SinkPair::Identical(const IdenticalEvent& event) {
    return Both(&RunSink::Identical, event);
}

// The same order as in Both, first sink first.
void SinkPair::End(const EndEvent& event) {
    for (RunSink* sink : sinks_) sink->End(event);
}
