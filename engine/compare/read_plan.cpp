// Choosing the readers of a run from the devices of its two paths.
#include "read_plan.h"

#include "processors.h"
#include "run_threads.h"
#include "storage_device.h"
#include "verify_state.h"

using platform::StorageDevice;
using platform::StorageDeviceOf;
using platform::UsableProcessorCount;

int RunThreadCount() {
    const int setting = verifyState().runThreads.load();
    const int wanted = setting > 0 ? setting : UsableProcessorCount();
    return wanted < 1 ? 1 : wanted > kMaxRunThreads ? kMaxRunThreads : wanted;
}

ReadPlan ChooseReadPlan() {
    VerifyState& s = verifyState();
    ReadPlan plan;
    plan.threads = RunThreadCount();
    if (s.runThreads.load() > 0) return plan;
    const StorageDevice base = StorageDeviceOf(s.basePath);
    const StorageDevice verify = StorageDeviceOf(s.verifyPath);
    if (!base.rotational && !verify.rotational) return plan;
    plan.threads = 1;
    plan.spinning = true;
    plan.sidesAtOnce = base.disk != verify.disk;
    return plan;
}
