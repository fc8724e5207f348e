// Printing report lines and drawing the status line without mixing them up.
#include "line_printer.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "console.h"
#include "line_reason.h"
#include "path_text.h"

namespace {

constexpr char kEraseLine[] = "\r\033[K";
constexpr int kStatusCapacity = 512;

std::mutex outputLock;
// The status line as last drawn, in both its forms, guarded by outputLock.
char statusFull[kStatusCapacity];
char statusBrief[kStatusCapacity];
std::atomic<int> statusOnScreen{0};  // atomic so that a signal handler may read it
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> stdoutError{0};
std::FILE* reportStream = stdout;  // set before a run starts
std::string* capture = nullptr;    // where WriteOutput appends instead, or null

bool StdoutIsTerminal() {
    static const bool terminal = StreamIsTerminal(stdout);
    return terminal;
}

// Writes the status text, one column short of the width: a full last column would make some
// terminals wrap, and the carriage return would then no longer reach the line's start.
void DrawLocked() {
    char out[kStatusCapacity + 16];
    const int columns = TerminalColumns() - 1;
    const char* text =
        static_cast<int>(std::strlen(statusFull)) <= columns ? statusFull : statusBrief;
    int length = static_cast<int>(std::strlen(text));
    if (length > columns) length = columns > 0 ? columns : 0;
    const int written = std::snprintf(out, sizeof out, "\r%.*s\033[K", length, text);
    std::fwrite(out, 1, static_cast<std::size_t>(written), stderr);
    std::fflush(stderr);
    statusOnScreen.store(1);
}

void EraseLocked() {
    if (statusOnScreen.load() == 0) return;
    std::fputs(kEraseLine, stderr);
    std::fflush(stderr);
    statusOnScreen.store(0);
}

}  // namespace

bool FormatDiagnostic(const Failure& failure, char* out) {
    if (failure.text == nullptr) return false;
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", failure.path);
    std::snprintf(out, kDiagnosticCapacity, "qorin-verify: %s: %s\n", shown, failure.text);
    return true;
}

bool WriteOutput(const char* out, std::size_t length, const char* diagnostic) {
    std::lock_guard<std::mutex> guard(outputLock);
    if (capture != nullptr) {
        if (diagnostic != nullptr) {
            const bool makeWay = statusOnScreen.load() != 0;
            if (makeWay) EraseLocked();
            WriteText(stderr, diagnostic, std::strlen(diagnostic));
            std::fflush(stderr);
            if (makeWay) DrawLocked();
        }
        capture->append(out, length);
        return true;
    }
    // The status line makes way for a diagnostic, and for a line that shares its screen.
    const bool makeWay = statusOnScreen.load() != 0 &&
                         (diagnostic != nullptr || reportStream == stderr || StdoutIsTerminal());
    if (makeWay) EraseLocked();
    if (diagnostic != nullptr) {
        WriteText(stderr, diagnostic, std::strlen(diagnostic));
        std::fflush(stderr);
    }
    if (stdoutError.load() == 0) {
        const bool written = WriteText(reportStream, out, length);
        if (!written || std::fflush(reportStream) != 0 || std::ferror(reportStream) != 0) {
            stdoutError.store(errno != 0 ? errno : EIO);  // nobody can read the rest
        }
    }
    if (makeWay) DrawLocked();
    return stdoutError.load() == 0;
}

namespace {

// One report line with "\n", and the diagnostic of `failure` when there is one.
SinkAnswer PrintLine(const char* line, const Failure& failure) {
    char out[kLineCapacity + 1];
    std::size_t length = std::strlen(line);
    if (length > kLineCapacity - 1) length = kLineCapacity - 1;
    std::memcpy(out, line, length);
    out[length++] = '\n';
    char diagnostic[kDiagnosticCapacity];
    const bool written =
        WriteOutput(out, length, FormatDiagnostic(failure, diagnostic) ? diagnostic : nullptr);
    return written ? SinkAnswer::Continue : SinkAnswer::Failed;
}

}  // namespace

SinkAnswer TextPrinter::Begin(const BeginEvent& event) { return PrintLine(event.text, {}); }

SinkAnswer TextPrinter::Problem(const ProblemEvent& event) {
    if (event.kind == LineKind::SameFile) return SinkAnswer::Continue;  // counted in a note
    return PrintLine(event.text, event.failure);
}

SinkAnswer TextPrinter::Note(const NoteEvent& event) { return PrintLine(event.text, {}); }

void TextPrinter::End(const EndEvent& event) { PrintLine(event.text, event.failure); }

void CaptureOutput(std::string* into) {
    std::lock_guard<std::mutex> guard(outputLock);
    capture = into;
}

void SendReportToStderr() { reportStream = stderr; }

int StdoutWriteError() { return stdoutError.load(); }

void PrintDiagnostic(const char* text) {
    std::lock_guard<std::mutex> guard(outputLock);
    const bool makeWay = statusOnScreen.load() != 0;
    if (makeWay) EraseLocked();
    WriteText(stderr, text, std::strlen(text));
    WriteText(stderr, "\n", 1);
    std::fflush(stderr);
    if (makeWay) DrawLocked();
}

void DrawStatusLine(const char* full, const char* brief) {
    std::lock_guard<std::mutex> guard(outputLock);
    std::snprintf(statusFull, sizeof statusFull, "%s", full);
    std::snprintf(statusBrief, sizeof statusBrief, "%s", brief);
    DrawLocked();
}

void EraseStatusLine() {
    std::lock_guard<std::mutex> guard(outputLock);
    EraseLocked();
}

void EraseStatusLineFromSignal() {
    if (statusOnScreen.load() == 0) return;
    const ssize_t ignored = write(STDERR_FILENO, kEraseLine, sizeof kEraseLine - 1);
    (void)ignored;
}
