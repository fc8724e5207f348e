// Starting a thread that nobody joins: the worker of a run, which ends on its own.
#pragma once

namespace platform {

// Starts `work(argument)` on a thread of its own; false when the system refused the thread.
bool StartDetachedThread(unsigned (*work)(void*), void* argument);

}  // namespace platform
