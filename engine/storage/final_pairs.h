// How many items of a run's plan are final, published by the thread that makes the plan and
// awaited by the threads that work on it: item k may be read once Await(k) says it is final.
//
// One word holds both the count and the end mark (n while the plan grows, -1 - n once it is
// complete with n items), so that marking the end always changes the word a waiter sleeps on.
#pragma once

#include <atomic>

#include "atomic_wait.h"

class FinalPairs {
  public:
    // Items 0 .. count-1 are final: everything written for them is seen by whoever awaits them.
    void Publish(int count) { Store(count); }
    // The plan is complete with `count` items.
    void End(int count) { Store(-1 - count); }

    // Waits until item k is final or the plan is complete, and returns the number of final
    // items: more than k when item k is final, at most k only when the plan ended without it.
    int Await(int k) {
        for (int word = word_.load(std::memory_order_acquire);;
             word = word_.load(std::memory_order_acquire)) {
            if (word < 0) return -1 - word;
            if (k < word) return word;
            platform::WaitWhileEqual(word_, word);
        }
    }
    // True once the plan is complete; Count() is then the whole plan.
    bool Complete() const { return word_.load(std::memory_order_acquire) < 0; }
    int Count() const {
        const int word = word_.load(std::memory_order_acquire);
        return word < 0 ? -1 - word : word;
    }

  private:
    void Store(int word) {
        word_.store(word, std::memory_order_release);
        platform::WakeAllWaiters(word_);
    }

    std::atomic<int> word_{0};
};
