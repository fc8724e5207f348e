// The dialog's report box as a sink of the run: it alone fills the record's report text, each
// line ending in CR LF, under the box's size rule, and hands every line to the report spool.
#pragma once

#include "run_sink.h"

namespace dialog {

class ReportSpool;

// The size rule: problem lines stop once the text holds 9,800 characters, or where a line
// would leave no room for what follows the problems; the overflow line takes their place, once
// per run. A problem about something that could not be read or opened is listed with its
// reason on the line under it, or not at all. A note that follows the problems is listed where
// it leaves room for the closing line, and the closing line always fits.
class ReportBox final : public RunSink {
  public:
    // `spool`, when not null, receives every line, also those the box no longer lists.
    explicit ReportBox(ReportSpool* spool) : spool_(spool) {}

    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;

  private:
    void Spool(const char* line, const char* reason);

    ReportSpool* spool_;
};

}  // namespace dialog
