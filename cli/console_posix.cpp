// The standard streams on POSIX: terminals are told by isatty, their width by TIOCGWINSZ,
// files and the null device by fstat, the path of a file by /proc/self/fd.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

namespace {

// The link /proc/self/fd/N names the file; it is taken only when that name still leads to the
// same file (same device and inode), not to one made since in its place.
bool StreamFilePath(int fd, char* path, std::size_t capacity) {
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || capacity == 0) return false;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, capacity - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    struct stat named;
    return stat(path, &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

}  // namespace

bool StdoutFilePath(char* path, std::size_t capacity) {
    return StreamFilePath(STDOUT_FILENO, path, capacity);
}

bool StdinFilePath(char* path, std::size_t capacity) {
    return StreamFilePath(STDIN_FILENO, path, capacity);
}

bool IsStdout(const char* path) {
    struct stat out;
    struct stat named;
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path, &named) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, stream) == length;
}
