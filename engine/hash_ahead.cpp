// The threads that hash a snapshot's files ahead of the run's turn.
#include "hash_ahead.h"

#include <new>

#include "atomic_wait.h"
#include "file_hash.h"
#include "path_text.h"

using platform::ReadSource;
using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

HashAhead::HashAhead(const char* root, int threads) : root_(root) {
    const int wanted = threads > kMaxRunThreads ? kMaxRunThreads : threads;
    while (started_ < wanted && StartThread(threads_[started_], [this] { Work(); })) ++started_;
}

HashAhead::~HashAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        changes_.fetch_add(1);
    }
    WakeAllWaiters(changes_);
    for (int t = 0; t < started_; ++t) threads_[t].join();
}

bool HashAhead::Add(const PathList& files, const GrowingArray<unsigned char>& regular) {
    std::unique_ptr<Folder> folder(new (std::nothrow) Folder);
    if (folder == nullptr) return false;
    folder->listed.reset(new (std::nothrow) Listed);
    folder->count = files.Count();
    folder->hashed.reset(new (std::nothrow) HashedFile[static_cast<std::size_t>(files.Count())]);
    if (folder->listed == nullptr || folder->hashed == nullptr ||
        !folder->listed->files.Append(files) ||
        !folder->listed->regular.Append(regular.data(), regular.size())) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        try {
            folders_.push_back(std::move(folder));
        } catch (const std::bad_alloc&) {
            return false;
        }
        changes_.fetch_add(1);
    }
    WakeAllWaiters(changes_);
    return true;
}

const HashedFile& HashAhead::Next() {
    while (taken_ == folders_[taking_]->count) {
        folders_[taking_]->hashed.reset();  // every hash of it has been taken
        ++taking_;
        taken_ = 0;
    }
    Folder& folder = *folders_[taking_];
    for (int done = folder.finished.load(); done < folder.count; done = folder.finished.load()) {
        WaitWhileEqual(folder.finished, done);
    }
    return folder.hashed[static_cast<std::size_t>(taken_++)];
}

void HashAhead::CountBytes() {
    VerifyState& s = verifyState();
    s.bytesCompared.fetch_add(bytes_.exchange(0.0));
}

void HashAhead::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (hashing_ < folders_.size() &&
               folders_[hashing_]->next == folders_[hashing_]->count) {
            ++hashing_;
        }
        if (ending_) return;
        if (hashing_ == folders_.size()) {
            const int seen = changes_.load();
            lock.unlock();
            WaitWhileEqual(changes_, seen);
            lock.lock();
            continue;
        }
        Folder& folder = *folders_[hashing_];
        const int i = folder.next++;
        lock.unlock();
        Hash(folder, i);
        lock.lock();
    }
}

void HashAhead::Hash(Folder& folder, int i) {
    HashedFile& file = folder.hashed[static_cast<std::size_t>(i)];
    char path[kPathCapacity];
    const Listed& listed = *folder.listed;
    JoinPath(path, sizeof path, root_, listed.files[i]);
    const ReadSource source =
        verifyState().readFromDevice.load() != 0 ? ReadSource::Device : ReadSource::Cache;
    const HashResult result = HashFile(path, source, file.hash.digest, file.hash.error, bytes_,
                                       listed.regular[static_cast<std::size_t>(i)] != 0);
    file.hash.holdsNoData = result == HashResult::NoData;
    // A hash that a stop request cut short counts as read: the run sees the stop itself and
    // never writes it.
    file.read = result == HashResult::Hashed || result == HashResult::Stopped;
    if (folder.finished.fetch_add(1) + 1 == folder.count) {
        folder.listed.reset();  // no thread reads them any more
        WakeAllWaiters(folder.finished);
    }
}
