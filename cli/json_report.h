// qorin-verify --json: the report as JSON Lines on stdout, one object per line in place of
// each report line, and a closing summary object.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "list_compare.h"
#include "run_request.h"
#include "run_sink.h"

// The run's sink with --json: the object for each event (its type, and what the line names:
// path and relative path, why a file is bad and what the comparison knows of it, the system's
// reason where something could not be read, how the run ended). The reason also goes on
// stderr, as without --json. An object that cannot be written is a failure.
class JsonWriter final : public RunSink {
  public:
    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;
};

// The last object: every counter of the summary, the bytes compared, the elapsed seconds and
// the mode of the run.
void PrintJsonSummary(const RunRequest& request, double elapsedSeconds);

// --lists: the last object, the figures of each list compared with the first, in order.
void PrintJsonListsSummary(const std::vector<const char*>& lists,
                           const std::vector<ListCounts>& counts);

// The last object of a run that counts otherwise (a scrub): each count under its name.
void PrintJsonCounts(std::initializer_list<std::pair<const char*, std::int64_t>> counts);
