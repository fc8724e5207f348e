#include "status_line_rules.h"

#include "console.h"

bool StatusLineWanted(ProgressChoice choice) {
    switch (choice) {
        case ProgressChoice::Shown:
            return true;
        case ProgressChoice::Hidden:
            return false;
        case ProgressChoice::Auto:
            break;
    }
    return StderrTakesStatusLine() && StdoutLeavesTheScreenAlone();
}
