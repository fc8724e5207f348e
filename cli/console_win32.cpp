// The standard streams on Windows: a console is told by GetConsoleMode and written with
// WriteConsoleW; anything else (a pipe, a file, NUL) gets the UTF-8 bytes as they are.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "console.h"
#include "wide_path.h"

using platform::Utf8ToUtf16;

namespace {

HANDLE HandleOf(std::FILE* stream) {
    return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

bool IsConsole(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool escapesOnStderr = false;  // set once by PrepareStreams, before any thread starts

}  // namespace

void PrepareStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    const HANDLE error = HandleOf(stderr);
    escapesOnStderr = GetConsoleMode(error, &mode) != 0 &&
                      SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// isatty would also call NUL a terminal: it is a character device.
bool StreamIsTerminal(std::FILE* stream) { return IsConsole(stream); }

// A console older than Windows 10 shows the escapes as they stand: no status line there.
bool StderrTakesStatusLine() { return escapesOnStderr; }

// A console, a file on a disk, or NUL (a character device that is no console).
bool StdoutLeavesTheScreenAlone() {
    const DWORD type = GetFileType(HandleOf(stdout));
    return IsConsole(stdout) || type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR;
}

namespace {

// The final path of the handle, in its drive-letter or UNC form.
bool HandleFilePath(HANDLE handle, char* path, std::size_t capacity) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    wchar_t name[platform::kWidePathCapacity];
    const DWORD length = GetFinalPathNameByHandleW(handle, name, platform::kWidePathCapacity, 0);
    if (length == 0 || length >= platform::kWidePathCapacity) return false;
    // \\?\C:\x is C:\x, and \\?\UNC\server\share\x is \\server\share\x.
    std::u16string text(reinterpret_cast<const char16_t*>(name), length);
    if (text.starts_with(u"\\\\?\\UNC\\")) {
        text = u"\\" + text.substr(7);
    } else if (text.starts_with(u"\\\\?\\")) {
        text = text.substr(4);
    }
    return platform::Utf16ToUtf8(text.c_str(), path, capacity);
}

}  // namespace

bool StdoutFilePath(char* path, std::size_t capacity) {
    return HandleFilePath(HandleOf(stdout), path, capacity);
}

bool StdinFilePath(char* path, std::size_t capacity) {
    return HandleFilePath(GetStdHandle(STD_INPUT_HANDLE), path, capacity);
}

// A file on a disk is told by its volume and file index; a console or pipe is never named.
bool IsStdout(const char* path) {
    BY_HANDLE_FILE_INFORMATION out{};
    if (GetFileType(HandleOf(stdout)) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(HandleOf(stdout), &out) == 0) {
        return false;
    }
    wchar_t wide[platform::kWidePathCapacity];
    std::size_t length = 0;
    if (!Utf8ToUtf16(path, reinterpret_cast<char16_t*>(wide), platform::kWidePathCapacity,
                     &length)) {
        return false;
    }
    const HANDLE named =
        CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool same = GetFileInformationByHandle(named, &info) != 0 &&
                      info.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
                      info.nFileIndexHigh == out.nFileIndexHigh &&
                      info.nFileIndexLow == out.nFileIndexLow;
    CloseHandle(named);
    return same;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(HandleOf(stderr), &info) == 0) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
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
            DWORD written = 0;
            if (units > 0 && WriteConsoleW(HandleOf(stream), reinterpret_cast<const wchar_t*>(wide),
                                           static_cast<DWORD>(units), &written, nullptr) == 0) {
                return false;
            }
        }
        at += count;
    }
    return true;
}
