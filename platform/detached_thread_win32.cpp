// Detached threads on Windows: a thread of the threads library that is detached from its
// start. A std::thread detached after its start was seen, under Wine, to be started without
// ever running; a thread of _beginthreadex cannot run the destructors of thread_local objects
// (the threads library frees their storage first).
#include <pthread.h>

#include <new>

#include "detached_thread.h"

namespace platform {

namespace {

// What the thread is started with: its work and the argument it is given.
struct Start {
    unsigned (*work)(void*);
    void* argument;
};

void* Run(void* start) {
    const Start given = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    given.work(given.argument);
    return nullptr;
}

}  // namespace

bool StartDetachedThread(unsigned (*work)(void*), void* argument) {
    Start* start = new (std::nothrow) Start{work, argument};
    if (start == nullptr) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete start;
        return false;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, Run, start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) delete start;
    return started;
}

}  // namespace platform
