// Formatting the status line and the summary from the shared record.
#include "status_line.h"

#include <cstdio>

#include "line_printer.h"
#include "progress_display.h"
#include "verify_state.h"

namespace {

constexpr int kBarCells = 20;

// A counter as the dialog shows it: its number, or blank ("-" here) while it is -1.
struct Shown {
    explicit Shown(int value) {
        if (value < 0) {
            text[0] = '-';
            text[1] = '\0';
        } else {
            std::snprintf(text, sizeof text, "%d", value);
        }
    }
    char text[16];
};

}  // namespace

void RefreshStatusLine(StatusDisplay& display, std::int64_t now) {
    int elapsed = 0;
    const ProgressStep step = TakeProgressStep(now, &elapsed);
    if (step.barChanged) display.barPosition = step.barPosition;
    if (step.etaChanged) display.remainingSeconds = step.remainingSeconds;
    verifyState().elapsedShown.store(1);

    char bar[kBarCells + 1];
    const int filled = display.barPosition * kBarCells / kProgressBarMaximum;
    for (int i = 0; i < kBarCells; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarCells] = '\0';
    char elapsedText[16];
    FormatMinutesSeconds(elapsed, elapsedText);
    char remaining[32] = "";
    if (display.remainingSeconds >= 0) {
        char minutes[16];
        FormatMinutesSeconds(display.remainingSeconds, minutes);
        std::snprintf(remaining, sizeof remaining, ", %s left", minutes);
    }

    const VerifyState& s = verifyState();
    char text[512];
    std::snprintf(text, sizeof text,
                  "[%s] %3d%%  %s elapsed%s | folders %d, verified %d, missing %s, extra %s"
                  " | files %d, verified %d, missing %s, extra %s, bad %s",
                  bar, display.barPosition / 10, elapsedText, remaining, s.baseFolderCount.load(),
                  s.foldersVerified.load(), Shown(s.missingFolders.load()).text,
                  Shown(s.extraFolders.load()).text, s.baseFileCount.load(), s.filesVerified.load(),
                  Shown(s.missingFiles.load()).text, Shown(s.extraFiles.load()).text,
                  Shown(s.badFiles.load()).text);
    DrawStatusLine(text);
}

void PrintSummaryLine() {
    const VerifyState& s = verifyState();
    std::fprintf(stderr,
                 "base folders %d, folders verified %d, missing folders %s, extra folders %s; "
                 "base files %d, files verified %d, missing files %s, extra files %s, "
                 "bad files %s\n",
                 s.baseFolderCount.load(), s.foldersVerified.load(),
                 Shown(s.missingFolders.load()).text, Shown(s.extraFolders.load()).text,
                 s.baseFileCount.load(), s.filesVerified.load(), Shown(s.missingFiles.load()).text,
                 Shown(s.extraFiles.load()).text, Shown(s.badFiles.load()).text);
}
