// How many processors this process may run on.
#pragma once

namespace platform {

// The processors in the process's affinity mask (what `nproc` reports), at least 1.
int UsableProcessorCount();

}  // namespace platform
