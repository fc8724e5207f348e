// The one way a run's results leave the engine: a sink that takes the run's events. The
// command line's text printer and JSON writer and the dialog's report box are sinks.
#pragma once

#include "run_events.h"
#include "run_request.h"

// What a sink answers to an event.
enum class SinkAnswer : int {
    Continue,
    Stop,    // the sink asks the run to stop, as STOP does
    Failed,  // the event could not be written: an error that ends the run, never a stop
};

// Events come on whichever of the run's threads produces them, each thread's in order; a
// sink that writes keeps its own writes apart. A sink that answered Failed is sent nothing
// more.
class RunSink {
  public:
    virtual ~RunSink() = default;
    virtual SinkAnswer Begin(const BeginEvent& event) = 0;
    virtual SinkAnswer Problem(const ProblemEvent& event) = 0;
    virtual SinkAnswer Note(const NoteEvent& event) = 0;
    // Most sinks show problems alone: a pair found identical is nothing to them.
    virtual SinkAnswer Identical(const IdenticalEvent&) { return SinkAnswer::Continue; }
    virtual void End(const EndEvent& event) = 0;
};

// Sending an event to the sink of the run of `request` (none when it is null). A failure's
// text is written here, once; the sink's answer is acted on: Stop sets stopRequested, Failed
// sets sinkFailed.
void SendProblem(const RunRequest& request, ProblemEvent event);
void SendNote(const RunRequest& request, const NoteEvent& event);
void SendIdentical(const RunRequest& request, const IdenticalEvent& event);
void SendEnd(const RunRequest& request, EndEvent event);
// The begin line of the run of `request`, made from timestampText.
void SendBeginLine(const RunRequest& request);
