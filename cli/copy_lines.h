// The sink of one copy of a run against several copies: each event written by the copy's own
// sink (the text printer or the JSON writer) but held, with what places it among the other
// copies' lines, until every copy has run.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "run_sink.h"

struct HeldLine {
    enum class Part { Begin, Problem, Note, End };
    Part part = Part::Note;
    LineKind kind = LineKind::Note;
    BadReason reason = BadReason::None;
    RunOutcome outcome = RunOutcome::Completed;
    // Problems: "=" and the entry of BASE the line is about ("=" alone for BASE itself), or for
    // an item BASE lacks "+", the copy's index, ":" and the path the line names.
    std::string key{};
    std::string path{};    // the path the line names
    std::string output{};  // what the copy's sink wrote for the event (nothing for some)
};

class CopyLines final : public RunSink {
  public:
    CopyLines(RunSink& sink, int copy) : sink_(sink), copy_(copy) {}
    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    SinkAnswer Identical(const IdenticalEvent& event) override { return sink_.Identical(event); }
    void End(const EndEvent& event) override;

    const std::vector<HeldLine>& Lines() const { return lines_; }

  private:
    // Runs `write` (the copy's sink on the event) with its output held in `line`, kept when the
    // sink wrote something.
    template <typename Write>
    SinkAnswer Hold(HeldLine line, Write write);

    RunSink& sink_;
    int copy_;
    std::mutex lock_;  // events come on several of the run's threads
    std::vector<HeldLine> lines_;
};
