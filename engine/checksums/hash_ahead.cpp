// The threads that hash a tree's files ahead of the run's turn.
#include "hash_ahead.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>

#include "atomic_wait.h"
#include "path_text.h"

using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

namespace {

std::uint64_t PathHash(const char* path) { return std::hash<std::string_view>{}(path); }

}  // namespace

HashAhead::HashAhead(const RunRequest& request, const char* root, int threads,
                     const PathList* wanted)
    : request_(request), root_(root) {
    if (wanted != nullptr) {
        filtered_ = true;
        try {
            wanted_.reserve(static_cast<std::size_t>(wanted->Count()));
        } catch (const std::bad_alloc&) {
            return;  // no thread: the run hashes every file itself
        }
        for (int i = 0; i < wanted->Count(); ++i) wanted_.push_back(PathHash((*wanted)[i]));
        std::sort(wanted_.begin(), wanted_.end());
    }
    const int wantedThreads = threads > kMaxRunThreads ? kMaxRunThreads : threads;
    while (started_ < wantedThreads && StartThread(threads_[started_], [this] { Work(); })) {
        ++started_;
    }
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

bool HashAhead::Add(const PathList& files, const GrowingArray<FileTag>& regular) {
    std::unique_ptr<Folder> folder(new (std::nothrow) Folder);
    if (folder == nullptr) return false;
    folder->listed.reset(new (std::nothrow) Listed);
    folder->first = added_;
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
    added_ += files.Count();
    WakeAllWaiters(changes_);
    return true;
}

void HashAhead::AwaitFolder(Folder& folder) {
    for (int done = folder.finished.load(); done < folder.count; done = folder.finished.load()) {
        WaitWhileEqual(folder.finished, done);
    }
}

const HashedFile& HashAhead::Next() {
    while (taken_ == folders_[taking_]->count) {
        folders_[taking_]->hashed.reset();  // every hash of it has been taken
        ++taking_;
        taken_ = 0;
    }
    Folder& folder = *folders_[taking_];
    AwaitFolder(folder);
    return folder.hashed[static_cast<std::size_t>(taken_++)];
}

const HashedFile& HashAhead::Hashed(int i) {
    // The last folder whose first file is at or before i.
    const auto after = std::upper_bound(
        folders_.begin(), folders_.end(), i,
        [](int place, const std::unique_ptr<Folder>& folder) { return place < folder->first; });
    Folder& folder = **(after - 1);
    AwaitFolder(folder);
    return folder.hashed[static_cast<std::size_t>(i - folder.first)];
}

void HashAhead::CountBytes() {
    counting_.store(true);
    verifyState().bytesCompared.fetch_add(bytes_.exchange(0.0));
}

bool HashAhead::Wanted(const char* path) const {
    return !filtered_ || std::binary_search(wanted_.begin(), wanted_.end(), PathHash(path));
}

HashAhead::Folder* HashAhead::NextFolder(std::size_t& at) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ending_.load()) return nullptr;
        if (at < hashing_) at = hashing_;
        while (at < folders_.size() && folders_[at]->next.load() >= folders_[at]->count) ++at;
        hashing_ = at;
        if (at < folders_.size()) return folders_[at].get();
        const int seen = changes_.load();
        lock.unlock();
        WaitWhileEqual(changes_, seen);
        lock.lock();
    }
}

void HashAhead::Work() {
    std::size_t at = 0;
    // The files of a folder are taken one at a time, each by whichever thread is free.
    for (Folder* folder = NextFolder(at); folder != nullptr; folder = NextFolder(at)) {
        for (int i = folder->next.fetch_add(1); i < folder->count && !ending_.load();
             i = folder->next.fetch_add(1)) {
            Hash(*folder, i);
        }
    }
}

void HashAhead::Hash(Folder& folder, int i) {
    HashedFile& file = folder.hashed[static_cast<std::size_t>(i)];
    const Listed& listed = *folder.listed;
    if (Wanted(listed.files[i])) {
        const auto proven = request_.fileAlreadyProven;
        file.leftOut = proven != nullptr && proven(listed.files[i]);
        char path[kPathCapacity];
        JoinPath(path, sizeof path, root_, listed.files[i]);
        if (!file.leftOut)
            file.result =
                HashFile(request_, path, RunReadSource(request_), file.hash.digest, file.hash.error,
                         counting_.load() ? verifyState().bytesCompared : bytes_,
                         listed.regular[static_cast<std::size_t>(i)] != 0, &file.stamps);
        file.hash.holdsNoData = file.result == HashResult::NoData;
        file.hashed = true;
    }
    if (folder.finished.fetch_add(1) + 1 == folder.count) {
        folder.listed.reset();  // no thread reads them any more
        WakeAllWaiters(folder.finished);
    }
}
