// qorin-verify --json: the report as JSON Lines on stdout, one object per line in place of
// each report line, and a closing summary object.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "list_compare.h"
#include "run_request.h"
#include "run_sink.h"

// The run's sink with --json: the object for each event (its type, and what the line names:
// path and relative path, why a file is bad and what the comparison knows of it, the system's
// reason where something could not be read, how the run ended). The reason also goes on
// stderr, as without --json. An object that cannot be written is a failure.
// Writing for one copy of a run against several, each object holds the copy's index (from 0)
// under "copy", after its type.
class JsonWriter final : public RunSink {
  public:
    explicit JsonWriter(int copy = -1) : copy_(copy) {}
    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;

  private:
    int copy_;
};

// The last object: every counter of the summary, the bytes compared, the elapsed seconds and
// the mode of the run.
// With a `copy` index, that of one copy of a run against several.
void PrintJsonSummary(const RunRequest& request, double elapsedSeconds, int copy = -1);

// A run against several copies: the note on a file where BASE and the copies disagree, the
// file's entry, the copies that agree with BASE ("base_with", indexes from 0) and the other
// groups of copies that agree among themselves ("groups"), from `groups` of sides (0 BASE,
// i the copy i - 1; see AgreeingGroups).
void PrintJsonQuorum(const std::string& text, const std::string& entry,
                     const std::vector<std::vector<int>>& groups);

// --lists: the last object, the figures of each list compared with the first, in order.
void PrintJsonListsSummary(const std::vector<const char*>& lists,
                           const std::vector<ListCounts>& counts);

// The last object of a run that counts otherwise (a scrub): each count under its name.
void PrintJsonCounts(std::initializer_list<std::pair<const char*, std::int64_t>> counts);
