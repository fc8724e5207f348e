// Detached threads on Windows: a thread of the threads library that is detached from its
// start. A std::thread detached after its start was seen, under Wine, to be started without
// ever running; a thread of _beginthreadex cannot run the destructors of thread_local objects
// (the threads library frees their storage first).
#include <pthread.h>

#include "detached_thread.h"

namespace platform {

namespace {

void* Run(void* work) {
    reinterpret_cast<unsigned (*)(void*)>(work)(nullptr);
    return nullptr;
}

}  // namespace

bool StartDetachedThread(unsigned (*work)(void*)) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started =
        pthread_create(&thread, &attributes, Run, reinterpret_cast<void*>(work)) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

}  // namespace platform
