// The standard streams on POSIX: terminals are told by isatty, their width by TIOCGWINSZ,
// files and the null device by fstat.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console.h"

void PrepareStreams() {}

bool StreamIsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool StderrTakesStatusLine() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) != 0 && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

bool StdoutLeavesTheScreenAlone() {
    if (isatty(STDOUT_FILENO) != 0) return true;  // the line printer makes way on it
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0) return false;
    if (S_ISREG(out.st_mode)) return true;
    struct stat null;
    return S_ISCHR(out.st_mode) && stat("/dev/null", &null) == 0 && out.st_rdev == null.st_rdev;
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, stream) == length;
}
