#include "status_line_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// A terminal that can move its cursor: a "dumb" one would print the escapes as they stand.
bool StderrCanShowStatus() {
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

}  // namespace

bool StatusLineWanted(ProgressChoice choice) {
    switch (choice) {
        case ProgressChoice::Shown:
            return true;
        case ProgressChoice::Hidden:
            return false;
        case ProgressChoice::Auto:
            break;
    }
    return StderrCanShowStatus() && StdoutLeavesTheScreenAlone();
}
