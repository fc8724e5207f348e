// The number of threads of a run.
#include "run_threads.h"

#include "processors.h"
#include "verify_state.h"

using platform::UsableProcessorCount;

int RunThreadCount() {
    const int setting = verifyState().runThreads.load();
    const int wanted = setting > 0 ? setting : UsableProcessorCount();
    return wanted < 1 ? 1 : wanted > kMaxRunThreads ? kMaxRunThreads : wanted;
}
