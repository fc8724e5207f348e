// Hashes the files of a tree on a few threads while the tree is still listed, for a snapshot
// and for a run against a list: each folder's files are handed over by value as the
// collection takes them into the tree's list (which moves in memory while it grows, so no
// hashing thread ever reads it), and the run then takes the hashes, in the list's order or by
// a file's place in the list. Against a list, each file is judged against its listed checksum
// as soon as it is hashed, and only a byte of verdict is kept for its listed entry; listing
// waits while too many files are left to hash, so that the copies handed over stay few.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "file_compare.h"
#include "file_hash.h"
#include "growing_array.h"
#include "listed_digests.h"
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

// The verdict of a pair against a list: the file hashed as `file` against its listed `digest`.
// A file that cannot be read is unreadable with its reason; one that is not a regular file (a
// FIFO, a device) differs, as in a tree run; one that a stop request cut short is equal (the
// run sees the stop request itself).
CompareResult JudgeListedFile(const HashedFile& file, const Sha256Digest& digest);

class HashAhead {
  public:
    // Starts up to `threads` threads (none for 0) hashing every file under `root` as the run of
    // `request` reads them, leaving out the files it proved before, for Next.
    HashAhead(const RunRequest& request, const char* root, int threads);
    // Starts up to `threads` threads (none for 0) judging the files under `root` whose path is
    // one of `listed`'s entries against that entry's checksum in `digests`, for Judged. Both
    // stay in place, unchanged, until AwaitJudging has returned.
    HashAhead(const RunRequest& request, const char* root, int threads, const PathList& listed,
              const ListedDigests& digests);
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
    // Waits until every file added is judged. On the run's thread, once every file is added.
    void AwaitJudging();
    // Whether listed entry `entry` was judged against a file of its path, which AwaitJudging
    // has waited for; with its verdict in `result`. On any thread.
    bool Judged(int entry, CompareResult& result) const;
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
        std::atomic<int> next{0};              // the next file to hash: taken without the lock
        std::unique_ptr<HashedFile[]> hashed;  // for Next
        std::atomic<int> finished{0};
    };

    void Work();
    // The first folder from `at` on with files left to hash, waiting for one to be added;
    // null once the threads are to end.
    Folder* NextFolder(std::size_t& at);
    void Start(int threads);
    void Hash(Folder& folder, int i);
    void Judge(Folder& folder, int i);
    // The listed entry with the path `path`, or -1.
    int ListedEntry(const char* path) const;
    static void AwaitFolder(Folder& folder);

    const RunRequest& request_;
    const char* root_;
    const PathList* listed_ = nullptr;        // null: every file is hashed for Next
    const ListedDigests* digests_ = nullptr;  // per listed entry
    GrowingArray<int> entries_;  // the listed entries, ordered by a 64-bit hash of their paths
    // Per listed entry, written by the thread that judged it: 0 while it is not judged, else
    // 1 + its Verdict. The reasons of files that could not be read, rare, go to errors_.
    GrowingArray<unsigned char> verdicts_;
    // Entry and errno value, under mutex_ until AwaitJudging sorts them.
    std::vector<std::pair<int, int>> errors_;
    std::atomic<bool> judged_{false};  // set by AwaitJudging
    std::mutex mutex_;
    // Written only on the run's thread, under mutex_; the threads read it under mutex_, and
    // Hashed reads it once every file is added.
    std::vector<std::unique_ptr<Folder>> folders_;
    int added_ = 0;                    // files added, on the run's thread
    std::atomic<int> unfinished_{0};   // files added whose folder is not yet hashed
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
