// The usable processor count on Linux, from the affinity mask.
#include <sched.h>

#include <thread>

#include "processors.h"

namespace platform {

int UsableProcessorCount() {
    // A process confined to a few cores (taskset, a container's cpuset) gains nothing from
    // threads for the others; hardware_concurrency counts every core of the machine.
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0) {
        return CPU_COUNT(&mask);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace platform
