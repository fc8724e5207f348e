// Hashes the files of a snapshot's tree on a few threads while the tree is still listed: each
// folder's files are handed over by value as the collection takes them into the tree's list
// (which moves in memory while it grows, so no hashing thread ever reads it), and the run then
// takes the hashes in the list's order.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "growing_array.h"
#include "path_list.h"
#include "run_threads.h"
#include "verify_state.h"

// The hash of one file, and whether its bytes were read (else FileHash says why not).
struct HashedFile {
    FileHash hash;
    bool read = false;
};

class HashAhead {
  public:
    // Starts up to `threads` threads (none for 0) hashing files under `root`.
    HashAhead(const char* root, int threads);
    // Ends the threads; a file being hashed is finished first, or cut short by a stop request.
    ~HashAhead();
    HashAhead(const HashAhead&) = delete;
    HashAhead& operator=(const HashAhead&) = delete;

    // The threads that could be started; with none, nothing is ever hashed.
    int Started() const { return started_; }
    // Takes a copy of one folder's files, which follow those added before, each with 1 in
    // `regular` when the listing showed a regular file. False when memory ran out.
    bool Add(const PathList& files, const GrowingArray<unsigned char>& regular);
    // Waits for the next file's hash, in the order the files were added. Call only for files
    // that were added.
    const HashedFile& Next();
    // Adds the bytes hashed so far to the run's bytesCompared, for the progress display: the
    // run counts them as it takes the hashes, once the work of the run is estimated.
    void CountBytes();

  private:
    // The files of one folder as its listing showed them.
    struct Listed {
        PathList files;
        GrowingArray<unsigned char> regular;
    };
    // The files of one folder, and their hashes as they come.
    struct Folder {
        std::unique_ptr<Listed> listed;  // given back once every file is hashed
        int count = 0;
        int next = 0;  // the next file to hash, under mutex_
        std::unique_ptr<HashedFile[]> hashed;
        std::atomic<int> finished{0};
    };

    void Work();
    void Hash(Folder& folder, int i);
    void Wake();

    const char* root_;
    std::mutex mutex_;
    // Written only on the run's thread, under mutex_; the threads read it under mutex_.
    std::vector<std::unique_ptr<Folder>> folders_;
    std::size_t hashing_ = 0;      // the first folder with files left to hash, under mutex_
    bool ending_ = false;          // under mutex_
    std::atomic<int> changes_{0};  // changed, under mutex_, whenever there is more to do
    std::atomic<double> bytes_{0.0};
    std::size_t taking_ = 0;  // the folder Next takes from, on the run's thread
    int taken_ = 0;           // files taken of it
    int started_ = 0;
    std::thread threads_[kMaxRunThreads];
};
