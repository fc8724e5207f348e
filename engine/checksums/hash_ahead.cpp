// The threads that hash a tree's files ahead of the run's turn.
#include "hash_ahead.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "atomic_wait.h"
#include "path_text.h"

using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

namespace {

// Listing waits while more files than this are left to hash, so that the copies of the
// folders' files that wait for the threads stay small; enough to keep every thread busy.
constexpr int kMaxUnfinishedFiles = 1 << 16;

// Hashes the characters, not the pointer, so equal paths from different lists agree. Different
// paths may share a hash, which ListedEntry settles by comparing the text.
std::uint64_t PathHash(const char* path) { return std::hash<std::string_view>{}(path); }

}  // namespace

CompareResult JudgeListedFile(const HashedFile& file, const Sha256Digest& digest) {
    switch (file.result) {
        // No digest exists for a file cut short, so this case must leave before the comparison at
        // the end.
        case HashResult::Stopped:
            return {Verdict::Equal, 0};
        case HashResult::Unreadable:
        case HashResult::NoData:
            if (file.hash.error == kNotRegularFile) return {Verdict::Differs, 0};
            return {Verdict::VerifyUnreadable, file.hash.error};
        case HashResult::Hashed:
            break;
    }
    return {file.hash.digest == digest ? Verdict::Equal : Verdict::Differs, 0};
}

HashAhead::HashAhead(const RunRequest& request, const char* root, int threads)
    : request_(request), root_(root) {
    Start(threads);
}

HashAhead::HashAhead(const RunRequest& request, const char* root, int threads,
                     const PathList& listed, const ListedDigests& digests)
    : request_(request), root_(root), listed_(&listed), digests_(&digests) {
    // The arrays are mapped on their own when large, so that the order, a run's largest
    // passing need, is given back to the system at once instead of staying in the heap.
    struct Placed {
        std::uint64_t hash;
        int entry;
    };
    const auto count = static_cast<std::size_t>(listed.Count());
    GrowingArray<Placed> order;
    // Filling with 0 marks every entry as not judged. After a failure here started_ stays 0, which
    // is how the caller learns that nothing will be hashed.
    if (!verdicts_.Fill(count, 0) || !entries_.Resize(count) || !order.Resize(count)) {
        return;  // no thread: the run hashes every file itself
    }
    for (int i = 0; i < listed.Count(); ++i) {
        order[static_cast<std::size_t>(i)] = {PathHash(listed[i]), i};
    }
    // Equal hashes are ordered by entry, which makes the order definite and puts colliding paths
    // side by side for ListedEntry.
    std::sort(order.data(), order.data() + count, [](const Placed& a, const Placed& b) {
        return a.hash < b.hash || (a.hash == b.hash && a.entry < b.entry);
    });
    for (std::size_t i = 0; i < count; ++i) entries_[i] = order[i].entry;
    // Started last, because the threads read entries_ without a lock.
    Start(threads);
}

void HashAhead::Start(int threads) {
    // threads_ has room for kMaxRunThreads. The loop also ends at the first thread that cannot be
    // started, so the first started_ places are the ones to join.
    const int wantedThreads = threads > kMaxRunThreads ? kMaxRunThreads : threads;
    while (started_ < wantedThreads && StartThread(threads_[started_], [this] { Work(); })) {
        ++started_;
    }
}

HashAhead::~HashAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set together with changes_ under the lock, so a thread about to wait in NextFolder
        // either sees ending_ or finds changes_ different from the value it noted.
        ending_ = true;
        changes_.fetch_add(1);
    }
    WakeAllWaiters(changes_);
    for (int t = 0; t < started_; ++t) threads_[t].join();
}

bool HashAhead::Add(const PathList& files, const GrowingArray<FileTag>& regular) {
    // The limit is tested before the folder is added, so it can be passed: at 65535 files left, a
    // folder of 1000 is still taken, making 66535. Only the hashing threads lower the count, so
    // with none started this wait would not end.
    for (int left = unfinished_.load(); left >= kMaxUnfinishedFiles; left = unfinished_.load()) {
        WaitWhileEqual(unfinished_, left);
    }
    std::unique_ptr<Folder> folder(new (std::nothrow) Folder);
    if (folder == nullptr) return false;
    folder->listed.reset(new (std::nothrow) Listed);
    folder->first = added_;
    folder->count = files.Count();
    if (listed_ == nullptr) {
        folder->hashed.reset(new (std::nothrow)
                                 HashedFile[static_cast<std::size_t>(files.Count())]);
    }
    if (folder->listed == nullptr || (listed_ == nullptr && folder->hashed == nullptr) ||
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
        // Raised under the lock that hides the new folder from the threads, so none can finish it
        // and subtract its files before they were added.
        unfinished_.fetch_add(files.Count());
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
    // Passes over empty folders too. With folders of 2, 0 and 3 files, the third call frees the
    // first folder's hashes, skips the second and gives the first file of the third. A reference
    // returned earlier is therefore valid only until a call moves on from its folder.
    while (taken_ == folders_[taking_]->count) {
        folders_[taking_]->hashed.reset();  // every hash of it has been taken
        ++taking_;
        taken_ = 0;
    }
    Folder& folder = *folders_[taking_];
    // Waits for the whole folder and not just for this file, so later calls for the same folder
    // return at once.
    AwaitFolder(folder);
    return folder.hashed[static_cast<std::size_t>(taken_++)];
}

void HashAhead::AwaitJudging() {
    for (int left = unfinished_.load(); left > 0; left = unfinished_.load()) {
        WaitWhileEqual(unfinished_, left);
    }
    // The count reaches 0 only after the last verdict and error are written, so the threads no
    // longer use entries_ or errors_. judged_ is set last, since Judged searches errors_ as a
    // sorted array once it sees it.
    entries_.Release(0);  // no file is left to look up
    std::sort(errors_.begin(), errors_.end());
    judged_.store(true);
}

bool HashAhead::Judged(int entry, CompareResult& result) const {
    if (!judged_.load()) return false;
    const unsigned char judged = verdicts_[static_cast<std::size_t>(entry)];
    if (judged == 0) return false;
    result = {static_cast<Verdict>(judged - 1), 0};
    if (result.verdict == Verdict::VerifyUnreadable) {
        // Sorted by AwaitJudging, and no longer written.
        const auto at =
            std::lower_bound(errors_.begin(), errors_.end(), std::pair<int, int>(entry, 0));
        // The search for (entry, 0) lands on the entry's own pair, because stored errors are errno
        // values above 0; kNotRegularFile became Differs and is not kept.
        if (at != errors_.end() && at->first == entry) result.error = at->second;
    }
    return true;
}

void HashAhead::CountBytes() {
    counting_.store(true);
    verifyState().bytesCompared.fetch_add(bytes_.exchange(0.0));
}

int HashAhead::ListedEntry(const char* path) const {
    // The hashes of the entries' paths are worked out again as they are looked at: keeping
    // them would cost 8 bytes a listed file.
    const std::uint64_t hash = PathHash(path);
    const int* end = entries_.data() + entries_.size();
    // A binary search, so a list of a million entries costs about 20 path hashes. If the ordered
    // hashes are 5, 9, 9, 12 and 9 is sought, it starts at the second; the loop below compares the
    // text of both nines and stops at 12.
    const int* first = std::lower_bound(
        entries_.data(), end, hash,
        [this](int entry, std::uint64_t sought) { return PathHash((*listed_)[entry]) < sought; });
    for (const int* at = first; at != end && PathHash((*listed_)[*at]) == hash; ++at) {
        if (std::strcmp((*listed_)[*at], path) == 0) return *at;
    }
    return -1;
}

HashAhead::Folder* HashAhead::NextFolder(std::size_t& at) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ending_.load()) return nullptr;
        // `at` is the thread's own place and hashing_ the shared one. Neither moves back: next
        // only grows, so a folder with no files left to hand out stays that way.
        if (at < hashing_) at = hashing_;
        while (at < folders_.size() && folders_[at]->next.load() >= folders_[at]->count) ++at;
        hashing_ = at;
        // The pointer outlives the lock: folders_ may move its pointers as it grows, but the
        // folders stay where they are until the destructor has joined the threads.
        if (at < folders_.size()) return folders_[at].get();
        // Noted while the lock is held. If a folder is added between the unlock and the wait,
        // changes_ no longer equals this value and the wait returns at once.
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
        // Each thread that runs out of files raises next past count once more, so next may exceed
        // count, and the test on i drops those numbers.
        for (int i = folder->next.fetch_add(1); i < folder->count && !ending_.load();
             i = folder->next.fetch_add(1)) {
            if (listed_ != nullptr) {
                Judge(*folder, i);
            } else {
                Hash(*folder, i);
            }
            // fetch_add gives the value before it, so exactly one thread sees the last file done:
            // with 3 files the calls return 0, 1 and 2, and the one with 2 cleans up. Hashes and
            // verdicts are written before this step, which is what the waiting run relies on.
            if (folder->finished.fetch_add(1) + 1 == folder->count) {
                folder->listed.reset();  // no thread reads them any more
                unfinished_.fetch_sub(folder->count);
                WakeAllWaiters(folder->finished);
                WakeAllWaiters(unfinished_);
            }
        }
    }
}

void HashAhead::Hash(Folder& folder, int i) {
    // Each i is handed out once, so this place has a single writer and needs no lock.
    HashedFile& file = folder.hashed[static_cast<std::size_t>(i)];
    const Listed& listed = *folder.listed;
    // Called from the hashing threads, possibly several at once, with the path relative to the
    // root.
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

void HashAhead::Judge(Folder& folder, int i) {
    const Listed& listed = *folder.listed;
    const int entry = ListedEntry(listed.files[i]);
    // Left before anything is opened, so extra files cost only the lookup; Work still counts them
    // as finished.
    if (entry < 0) return;  // not listed: no pair needs it
    HashedFile file;
    const auto proven = request_.fileAlreadyProven;
    file.leftOut = proven != nullptr && proven(listed.files[i]);
    char path[kPathCapacity];
    JoinPath(path, sizeof path, root_, listed.files[i]);
    if (!file.leftOut)
        file.result =
            HashFile(request_, path, RunReadSource(request_), file.hash.digest, file.hash.error,
                     counting_.load() ? verifyState().bytesCompared : bytes_,
                     listed.regular[static_cast<std::size_t>(i)] != 0);
    const CompareResult result = JudgeListedFile(file, digests_->Of(entry));
    // The reason is stored before the verdict, so that an entry whose reason found no memory keeps
    // 0 and Judged returns false for it.
    if (result.error != 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        try {
            errors_.emplace_back(entry, result.error);
        } catch (const std::bad_alloc&) {
            return;  // left unjudged: the run hashes the file again in its turn
        }
    }
    // One is added because 0 means not judged: a verdict of value 2 is kept as 3, and Judged takes
    // the 1 off again.
    verdicts_[static_cast<std::size_t>(entry)] = static_cast<unsigned char>(result.verdict) + 1;
}
