// Choosing the readers of a run from the devices of its two paths.
#include "read_plan.h"

#include "processors.h"
#include "run_threads.h"
#include "storage_device.h"
#include "verify_state.h"

using platform::StorageDevice;
using platform::StorageDeviceOf;
using platform::UsableProcessorCount;

int RunThreadCount(const RunRequest& request) {
    const int setting = request.threads;
    const int wanted = setting > 0 ? setting : UsableProcessorCount();
    return wanted < 1 ? 1 : wanted > kMaxRunThreads ? kMaxRunThreads : wanted;
}

ReadPlan ChooseReadPlan(const RunRequest& request) {
    ReadPlan plan;
    plan.threads = RunThreadCount(request);
    if (request.threads > 0) return plan;
    const StorageDevice base = StorageDeviceOf(request.basePath);
    const StorageDevice verify = StorageDeviceOf(request.verifyPath);
    if (!base.rotational && !verify.rotational) return plan;
    plan.threads = 1;
    plan.spinning = true;
    plan.sidesAtOnce = base.disk != verify.disk;
    return plan;
}
