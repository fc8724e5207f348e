// The tool's two streams: report lines on stdout, and the live status line on stderr.
//
// Both go through one lock, because the report lines come from the worker thread while the
// status line is drawn by the main thread, and on a terminal they share the screen: a line is
// printed on a cleared status line, which is then drawn again under it.
#pragma once

#include <string>

#include "line_reason.h"
#include "path_text.h"
#include "run_sink.h"

// The run's sink without --json: prints each report line on stdout with "\n" after it and
// flushes it, so that `| head` and `| grep` see lines as they are found. A line about
// something that could not be read (a file, a folder, a path) also gets the reason on stderr,
// "qorin-verify: PATH: REASON". A line that cannot be written is a failure.
class TextPrinter final : public RunSink {
  public:
    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;
};

// Writes `out` (length bytes) on stdout (or stderr, see SendReportToStderr) and flushes it,
// after `diagnostic` (when not null) on stderr, making way for the status line; the common
// end of every sink. False when it could not be written, now or before.
bool WriteOutput(const char* out, std::size_t length, const char* diagnostic);

// The diagnostic for a failure, "qorin-verify: PATH: REASON\n" into `out`, or false when
// there is none. `out` holds kDiagnosticCapacity bytes.
inline constexpr std::size_t kDiagnosticCapacity = kLineCapacity + kReasonCapacity + 32;
bool FormatDiagnostic(const Failure& failure, char* out);

// Appends what WriteOutput writes to `into` instead of writing it, until called with null (a
// diagnostic still goes to stderr at once): a run against several copies holds each copy's
// lines so. The caller keeps other writers away meanwhile.
void CaptureOutput(std::string* into);

// Sends the report lines to stderr instead, for a run whose stdout carries a checksum list.
void SendReportToStderr();

// The errno of the first failed write of a report line, or 0 when every line was written.
int StdoutWriteError();

// Prints one diagnostic line ("qorin-verify: ...") on stderr, making way for the status line.
void PrintDiagnostic(const char* text);

// Draws the status line in place on stderr (carriage return, text, erase to end of line):
// `full` when the terminal is wide enough for it, otherwise `brief`, cut to the width if it
// must be, so that the line never wraps.
void DrawStatusLine(const char* full, const char* brief);
// Erases the status line, if it is drawn.
void EraseStatusLine();
// The same from a signal handler: async-signal-safe, takes no lock.
void EraseStatusLineFromSignal();
