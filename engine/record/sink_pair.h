// Two sinks fed as one: every event of a run goes to both, the first sink first (the dialog's
// report box and its results store; the command line's report and its HTML report). The
// answer is the graver of the two (Failed over Stop over Continue), which the run acts on as
// on any sink's.
#pragma once

#include "run_sink.h"

class SinkPair final : public RunSink {
  public:
    SinkPair(RunSink& first, RunSink& second) : sinks_{&first, &second} {}

    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    SinkAnswer Identical(const IdenticalEvent& event) override;
    void End(const EndEvent& event) override;

  private:
    template <typename Event>
    SinkAnswer Both(SinkAnswer (RunSink::*send)(const Event&), const Event& event);

    RunSink* sinks_[2];
};
