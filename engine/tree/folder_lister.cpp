// The threads that list the folders of a tree, window by window.
#include "folder_lister.h"

#include <new>

#include "atomic_wait.h"

using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

namespace {

// Folders in a window per thread: enough that threads rarely wait for the slowest folder of
// a window, few enough that the listings of a window stay small.
constexpr int kWindowPerThread = 8;

}  // namespace

FolderLister::FolderLister(const RunRequest& request, OwnTree side, const char* root,
                           const TreeFolders& tree, bool sumsWork, int threads)
    : request_(request), side_(side), root_(root), tree_(tree), sumsWork_(sumsWork) {
    const int wanted = threads < 1 ? 1 : threads > kMaxRunThreads ? kMaxRunThreads : threads;
    threadCount_ = wanted;
    windowSize_ = wanted == 1 ? 1 : wanted * kWindowPerThread;
    listings_ = new (std::nothrow) FolderListing[static_cast<std::size_t>(windowSize_)];
    if (listings_ == nullptr) return;
    while (helpers_ + 1 < wanted && StartThread(threads_[helpers_], [this] { Help(); })) {
        ++helpers_;
    }
}

FolderLister::~FolderLister() {
    End();
    for (int t = 0; t < helpers_; ++t) threads_[t].join();
    delete[] listings_;
}

void FolderLister::End() {
    limit_.store(kEnded, std::memory_order_release);
    WakeAllWaiters(limit_);
}

int FolderLister::WindowEnd(int first, int known) const {
    return known - first > windowSize_ ? first + windowSize_ : known;
}

void FolderLister::List(int first, int end) {
    windowFirst_ = first;
    windowCount_ = end - first;
    listed_.store(0);
    limit_.store(end, std::memory_order_release);
    WakeAllWaiters(limit_);
    while (ListOne(end)) {
    }
    for (int done = listed_.load(); done < windowCount_; done = listed_.load()) {
        WaitWhileEqual(listed_, done);
    }
}

bool FolderLister::ListOne(int limit) {
    int walk = next_.load();
    do {
        if (walk >= limit) return false;
    } while (!next_.compare_exchange_weak(walk, walk + 1));
    FolderListing& listing = Listing(walk);
    const char* rel = walk < 0 ? nullptr : tree_.entries[walk];
    ListFolder(request_, side_, root_, rel, &tree_, walk, listing);
    // A folder of many files has their sizes asked for on more threads than its own.
    if (sumsWork_ && listing.result == 0) {
        listing.work = FilesWork(request_, root_, rel, listing.files, threadCount_);
    }
    // Read before the count that lets the caller go on to the next window.
    const int count = windowCount_;
    if (listed_.fetch_add(1) + 1 == count) WakeAllWaiters(listed_);
    return true;
}

void FolderLister::HelpUntilEnded() {
    for (int limit = limit_.load(std::memory_order_acquire); limit != kEnded;
         limit = limit_.load(std::memory_order_acquire)) {
        while (ListOne(limit)) {
        }
        WaitWhileEqual(limit_, limit);
    }
}

void FolderLister::Help() {
    HelpUntilEnded();
    if (partner_ != nullptr) partner_->HelpUntilEnded();
}
