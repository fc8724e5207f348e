// Detached threads on POSIX: a std::thread, let go.
#include <new>
#include <system_error>
#include <thread>

#include "detached_thread.h"

namespace platform {

bool StartDetachedThread(unsigned (*work)(void*)) {
    try {
        std::thread(work, nullptr).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform
