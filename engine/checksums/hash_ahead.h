// Hashes the files of a tree on a few threads while the tree is still listed, for a snapshot
// and for a run against a list: each folder's files are handed over by value as the
// collection takes them into the tree's list (which moves in memory while it grows, so no
// hashing thread ever reads it), and the run then takes the hashes, in the list's order or by
// a file's place in the list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "file_hash.h"
#include "growing_array.h"
#include "path_list.h"
#include "run_request.h"
#include "run_storage.h"
#include "run_threads.h"
#include "verify_state.h"

// The hash of one file, as HashFile gave it.
struct HashedFile {
    FileHash hash;
    HashStamps stamps;
    HashResult result = HashResult::Unreadable;
    bool hashed = false;   // false for a file left to the run (see HashAhead's `wanted`)
    bool leftOut = false;  // not read: fileAlreadyProven took it as proven
};

class HashAhead {
  public:
    // Starts up to `threads` threads (none for 0) hashing files under `root` as the run of
    // `request` reads them, leaving out the files it proved before: every file, or,
    // with `wanted`, only those whose path is one of its entries (a file that is not may
    // still be hashed, though seldom: the paths are told apart by a 64-bit hash of them).
    HashAhead(const RunRequest& request, const char* root, int threads,
              const PathList* wanted = nullptr);
    // Ends the threads; a file being hashed is finished first, or cut short by a stop request.
    ~HashAhead();
    HashAhead(const HashAhead&) = delete;
    HashAhead& operator=(const HashAhead&) = delete;

    // The threads that could be started; with none, nothing is ever hashed.
    int Started() const { return started_; }
    // Takes a copy of one folder's files, which follow those added before, each with what the
    // listing showed of it in `regular` (see FileTag). On the run's thread; false when
    // memory ran out.
    bool Add(const PathList& files, const GrowingArray<FileTag>& regular);
    // Waits for the next file's hash, in the order the files were added, and gives the
    // memory of each folder's hashes back once they are all taken. On the run's thread, for
    // files that were added.
    const HashedFile& Next();
    // Waits for the hash of file `i` in the order the files were added. On any thread once
    // every file is added.
    const HashedFile& Hashed(int i);
    // Adds the bytes hashed so far to the run's bytesCompared, and from now on each block's
    // as it is read: the bytes count towards the progress once the work of the run is
    // estimated, and only for files the run takes.
    void CountBytes();

  private:
    // The files of one folder as its listing showed them.
    struct Listed {
        PathList files;
        GrowingArray<FileTag> regular;
    };
    // The files of one folder, and their hashes as they come.
    struct Folder {
        std::unique_ptr<Listed> listed;  // given back once every file is hashed
        int first = 0;                   // the place of its first file among all added
        int count = 0;
        std::atomic<int> next{0};  // the next file to hash: taken without the lock
        std::unique_ptr<HashedFile[]> hashed;
        std::atomic<int> finished{0};
    };

    void Work();
    // The first folder from `at` on with files left to hash, waiting for one to be added;
    // null once the threads are to end.
    Folder* NextFolder(std::size_t& at);
    void Hash(Folder& folder, int i);
    bool Wanted(const char* path) const;
    static void AwaitFolder(Folder& folder);

    const RunRequest& request_;
    const char* root_;
    std::vector<std::uint64_t> wanted_;  // sorted; empty: every file is wanted
    bool filtered_ = false;
    std::mutex mutex_;
    // Written only on the run's thread, under mutex_; the threads read it under mutex_, and
    // Hashed reads it once every file is added.
    std::vector<std::unique_ptr<Folder>> folders_;
    int added_ = 0;                    // files added, on the run's thread
    std::size_t hashing_ = 0;          // no folder before it has files left to hash, under mutex_
    std::atomic<bool> ending_{false};  // set under mutex_
    std::atomic<int> changes_{0};      // changed, under mutex_, whenever there is more to do
    std::atomic<bool> counting_{false};
    std::atomic<double> bytes_{0.0};  // hashed before counting_
    std::size_t taking_ = 0;          // the folder Next takes from, on the run's thread
    int taken_ = 0;                   // files taken of it
    int started_ = 0;
    std::thread threads_[kMaxRunThreads];
};
