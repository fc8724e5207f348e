// The progress figures a front end shows while a run goes on: elapsed time, the progress bar
// and the estimated remaining time. The dialog's timer and the command line's status line both
// compute them here, from the same record, by the same formulas.
#pragma once

#include <cstdint>

inline constexpr int kProgressBarMaximum = 1000;

// What one refresh reads from the record for the progress step.
struct ProgressInput {
    int elapsed;        // seconds since startTime
    int lastEtaSecond;  // the elapsed second at which an estimate was last shown
    int filesVerified;
    double bytesCompared;
    double bytesComparedAgain;  // read again just before the estimate
    double workEstimate;
    int compareStartOffset;
};

struct ProgressStep {
    bool barChanged = false;   // the bar is to be set to barPosition
    int barPosition = 0;       // 0 to 1000
    bool etaChanged = false;   // the remaining time is to be shown
    int remainingSeconds = 0;  // never below 0
};

// The progress step of one refresh. Nothing changes during the second at which an estimate was
// last shown, nor before a byte has been compared. The fraction is
// (filesVerified x 200,000 + bytesCompared) / workEstimate; the remaining time, shown once the
// fraction exceeds 0.02, is (1 / fraction) x T truncated, minus T, with T the seconds spent
// comparing. A fraction above 1 shows a full bar, and the remaining time never goes below 0.
ProgressStep ComputeProgressStep(const ProgressInput& in);

// Reads the record at calendar time `now` and computes the step, recording an estimate that is
// shown (etaShown 1, lastEtaSecond the elapsed second). *elapsed receives the elapsed seconds.
ProgressStep TakeProgressStep(std::int64_t now, int* elapsed);

// Formats seconds as minutes and seconds, "%d:%02d" (3,725 s read 62:05), into out (16 bytes).
void FormatMinutesSeconds(int seconds, char* out);
