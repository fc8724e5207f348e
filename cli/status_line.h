// What the tool shows of a run on stderr: the live status line and the closing summary.
#pragma once

#include <cstdint>

// The display between two refreshes: like the dialog's bar and remaining-time field, the bar
// keeps its last position and the remaining time its last value until they change.
struct StatusDisplay {
    int barPosition = 0;        // 0 to 1000
    int remainingSeconds = -1;  // -1 until an estimate has been shown
};

// One refresh at calendar time `now`: takes the progress step from the record and draws the
// progress bar and percentage, the elapsed and remaining time, and the nine counters.
void RefreshStatusLine(StatusDisplay& display, std::int64_t now);

// Prints the summary counters on stderr as one line; "-" for a counter at -1.
void PrintSummaryLine();
