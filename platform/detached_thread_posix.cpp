// Detached threads on POSIX: a std::thread, let go.
#include <new>
#include <system_error>
#include <thread>

#include "detached_thread.h"

namespace platform {

bool StartDetachedThread(unsigned (*work)(void*), void* argument) {
    try {
        std::thread(work, argument).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform
