// Formatting the status line and the summary from the shared record.
#include "status_line.h"

#include <cstdio>

#include "line_printer.h"
#include "progress_display.h"
#include "run_summary.h"

namespace {

constexpr int kBarCells = 20;
constexpr int kBriefBarCells = 10;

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

// A problem counter in the brief form, " -3" with its mark, left out while it is -1.
struct Marked {
    Marked(const char* mark, int value) {
        text[0] = '\0';
        if (value >= 0) std::snprintf(text, sizeof text, " %s%d", mark, value);
    }
    char text[24];
};

void FillBar(char* bar, int cells, int position) {
    const int filled = position * cells / kProgressBarMaximum;
    for (int i = 0; i < cells; ++i) bar[i] = i < filled ? '#' : '.';
    bar[cells] = '\0';
}

}  // namespace

void RefreshStatusLine(StatusDisplay& display, std::int64_t now) {
    int elapsed = 0;
    const ProgressStep step = TakeProgressStep(now, &elapsed);
    if (step.barChanged) display.barPosition = step.barPosition;
    if (step.etaChanged) display.remainingSeconds = step.remainingSeconds;

    char bar[kBarCells + 1];
    FillBar(bar, kBarCells, display.barPosition);
    char briefBar[kBriefBarCells + 1];
    FillBar(briefBar, kBriefBarCells, display.barPosition);
    char elapsedText[16];
    FormatMinutesSeconds(elapsed, elapsedText);
    char remaining[16] = "";
    if (display.remainingSeconds >= 0) FormatMinutesSeconds(display.remainingSeconds, remaining);
    const char* separator = display.remainingSeconds >= 0 ? ", " : "";
    const char* left = display.remainingSeconds >= 0 ? " left" : "";
    const int percent = display.barPosition / 10;

    const RunCounters run = TakeRunCounters();
    const int baseFolders = run.baseFolders, foldersVerified = run.foldersVerified;
    const int baseFiles = run.baseFiles, filesVerified = run.filesVerified;
    const int missingFolders = run.missingFolders, extraFolders = run.extraFolders;
    const int missingFiles = run.missingFiles, extraFiles = run.extraFiles;
    const int badFiles = run.badFiles;

    char full[512];
    std::snprintf(full, sizeof full,
                  "[%s] %3d%%  %s elapsed%s%s%s | folders %d, verified %d, missing %s, extra %s"
                  " | files %d, verified %d, missing %s, extra %s, bad %s",
                  bar, percent, elapsedText, separator, remaining, left, baseFolders,
                  foldersVerified, Shown(missingFolders).text, Shown(extraFolders).text, baseFiles,
                  filesVerified, Shown(missingFiles).text, Shown(extraFiles).text,
                  Shown(badFiles).text);
    // For narrow terminals: verified/found, "-" missing and "+" extra, as in a diff.
    char brief[256];
    std::snprintf(brief, sizeof brief, "%d%% [%s] %s%s%s%s | dirs %d/%d%s%s | files %d/%d%s%s%s",
                  percent, briefBar, elapsedText, separator, remaining, left, foldersVerified,
                  baseFolders, Marked("-", missingFolders).text, Marked("+", extraFolders).text,
                  filesVerified, baseFiles, Marked("-", missingFiles).text,
                  Marked("+", extraFiles).text, Marked("bad ", badFiles).text);
    DrawStatusLine(full, brief);
}

void PrintSummaryLine() {
    char line[kSummaryLineCapacity];
    FormatSummaryLine(line);
    std::fprintf(stderr, "%s\n", line);
}
