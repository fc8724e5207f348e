// The standard streams on Windows: a console is told by GetConsoleMode and written with
// WriteConsoleW; anything else (a pipe, a file, NUL) gets the UTF-8 bytes as they are.
#include <fcntl.h>
#include <io.h>

#include "console.h"
#include "wide_path.h"
#include "win32_api.h"

namespace {

win32::Handle HandleOf(std::FILE* stream) {
    return win32::GetStdHandle(stream == stderr ? win32::kStdErrorHandle : win32::kStdOutputHandle);
}

bool IsConsole(std::FILE* stream) {
    win32::Dword mode = 0;
    return win32::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool escapesOnStderr = false;  // set once by PrepareStreams, before any thread starts

}  // namespace

void PrepareStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    win32::Dword mode = 0;
    const win32::Handle error = HandleOf(stderr);
    escapesOnStderr =
        win32::GetConsoleMode(error, &mode) != 0 &&
        win32::SetConsoleMode(error, mode | win32::kEnableVirtualTerminalProcessing) != 0;
}

// isatty would also call NUL a terminal: it is a character device.
bool StreamIsTerminal(std::FILE* stream) { return IsConsole(stream); }

// A console older than Windows 10 shows the escapes as they stand: no status line there.
bool StderrTakesStatusLine() { return escapesOnStderr; }

// A console, a file on a disk, or NUL (a character device that is no console).
bool StdoutLeavesTheScreenAlone() {
    const win32::Handle out = HandleOf(stdout);
    const win32::Dword type = win32::GetFileType(out);
    return IsConsole(stdout) || type == win32::kFileTypeDisk || type == win32::kFileTypeChar;
}

int TerminalColumns() {
    win32::ConsoleScreenBufferInfo info{};
    if (win32::GetConsoleScreenBufferInfo(HandleOf(stderr), &info) == 0) return 80;
    const int columns = info.window.right - info.window.left + 1;
    return columns > 0 ? columns : 80;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
    if (!IsConsole(stream)) return std::fwrite(text, 1, length, stream) == length;
    // Report lines and messages are far shorter than this; a longer text goes out in pieces
    // cut at character boundaries.
    constexpr std::size_t kPiece = 4096;
    char piece[kPiece + 1];
    char16_t wide[kPiece + 1];
    std::fflush(stream);  // what the stream holds goes first
    for (std::size_t at = 0; at < length;) {
        std::size_t count = length - at < kPiece ? length - at : kPiece;
        while (at + count < length && count > 0 && (text[at + count] & 0xC0) == 0x80) --count;
        if (count == 0) return false;
        for (std::size_t i = 0; i < count; ++i) piece[i] = text[at + i];
        piece[count] = '\0';
        std::size_t units = 0;
        if (!Utf8ToUtf16(piece, wide, sizeof wide / sizeof wide[0], &units)) {
            // Not UTF-8 (a name's bytes on no rule): the bytes as they are.
            if (std::fwrite(piece, 1, count, stream) != count || std::fflush(stream) != 0) {
                return false;
            }
        } else {
            win32::Dword written = 0;
            if (units > 0 &&
                win32::WriteConsoleW(HandleOf(stream), reinterpret_cast<const wchar_t*>(wide),
                                     static_cast<win32::Dword>(units), &written, nullptr) == 0) {
                return false;
            }
        }
        at += count;
    }
    return true;
}
