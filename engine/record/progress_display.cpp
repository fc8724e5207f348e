// Progress and remaining-time figures shared by the front ends.
#include "progress_display.h"

#include <cstdio>

#include "verify_state.h"

ProgressStep ComputeProgressStep(const ProgressInput& in) {
    ProgressStep step;
    if (in.elapsed == in.lastEtaSecond || in.bytesCompared == 0.0) return step;
    const double fraction = (in.filesVerified * 200000.0 + in.bytesCompared) / in.workEstimate;
    step.barChanged = true;
    const double position = fraction * kProgressBarMaximum;
    step.barPosition = position >= kProgressBarMaximum ? kProgressBarMaximum
                       : position > 0.0                ? static_cast<int>(position)
                                                       : 0;
    if (in.bytesComparedAgain != 0.0 && fraction > 0.02) {
        const int spent = in.elapsed - in.compareStartOffset;
        // The reciprocal first, as the estimate has always been computed: (1 / F) x T, not T / F.
        const int remaining = static_cast<int>((1.0 / fraction) * spent) - spent;
        step.etaChanged = true;
        step.remainingSeconds = remaining > 0 ? remaining : 0;
    }
    return step;
}

ProgressStep TakeProgressStep(std::int64_t now, int* elapsed) {
    VerifyState& s = verifyState();
    ProgressInput in;
    in.elapsed = static_cast<int>(now - s.startTime.load());
    in.lastEtaSecond = s.lastEtaSecond.load();
    in.bytesCompared = s.bytesCompared.load();
    in.filesVerified = s.filesVerified.load();
    in.workEstimate = s.workEstimate.load();
    in.compareStartOffset = s.compareStartOffset.load();
    in.bytesComparedAgain = s.bytesCompared.load();
    const ProgressStep step = ComputeProgressStep(in);
    if (step.etaChanged) {
        s.etaShown.store(1);
        s.lastEtaSecond.store(in.elapsed);
    }
    *elapsed = in.elapsed;
    return step;
}

void FormatMinutesSeconds(int seconds, char* out) {
    std::snprintf(out, 16, "%d:%02d", seconds / 60, seconds % 60);
}
