// The usable processor count on Windows, from the process's affinity mask.
#include <windows.h>

#include <bit>
#include <thread>

#include "processors.h"

namespace platform {

int UsableProcessorCount() {
    // A process confined to a few cores (start /affinity, a job object) gains nothing from
    // threads for the others. The mask covers the process's processor group.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return std::popcount(process);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace platform
