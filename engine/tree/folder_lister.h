// Lists the folders of one tree on several threads at once, a window of folders at a time:
// the folders of a window are known (their parents are listed and taken into the tree), and
// each is listed into a listing of its own, which the tree's collection then takes over in
// order while the threads wait for the next window.
#pragma once

#include <atomic>
#include <thread>

#include "folder_listing.h"
#include "run_threads.h"

class FolderLister {
  public:
    // Lists folders of `tree` under `root`, the tree `side` of the run of `request`, on
    // `threads` threads, the caller's among them, with
    // the work bytes of their files when `sumsWork`, the side whose files the run reads (the
    // other side's sizes are never asked for). Fewer threads when they cannot be started (at
    // least the caller's); with one, every folder is listed in its turn, a window being one
    // folder.
    FolderLister(const RunRequest& request, OwnTree side, const char* root, const TreeFolders& tree,
                 bool sumsWork, int threads);
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // False when memory for the listings ran out; nothing can then be listed.
    bool Ready() const { return listings_ != nullptr; }
    // The last folder of the window that begins with folder `first` (-1: the root), when
    // `known` folders of the tree are known.
    int WindowEnd(int first, int known) const;
    // Lists folders first .. end-1 of the tree, and returns once every one of them is listed.
    void List(int first, int end);
    // The listing of folder `walk` of the window listed last.
    FolderListing& Listing(int walk) { return listings_[walk - windowFirst_]; }
    // Says the tree is listed: the helpers go on to the partner, if any, or end.
    void End();
    // Once this tree is listed its helpers help list `partner`'s until that is listed too, so
    // that no thread stands idle while the other tree is still listed. Set before anything is
    // listed; the partner must outlive this lister's helpers.
    void ShareWith(FolderLister& partner) { partner_ = &partner; }
    // Helps list this tree, on a thread of another, until End.
    void HelpUntilEnded();

  private:
    static constexpr int kEnded = -2;  // limit_ once the tree is listed
    void Help();
    // Takes one folder below `limit` and lists it; false when none is left to take.
    bool ListOne(int limit);

    const RunRequest& request_;
    OwnTree side_;
    const char* root_;
    const TreeFolders& tree_;
    bool sumsWork_;
    int threadCount_;
    int windowSize_;
    FolderListing* listings_;
    int windowFirst_ = -1;  // written before limit_ is raised for the window
    int windowCount_ = 0;
    std::atomic<int> next_{-1};   // the next folder to take
    std::atomic<int> limit_{-1};  // folders below it may be taken: the end of the window
    std::atomic<int> listed_{0};  // folders of the window listed
    FolderLister* partner_ = nullptr;
    int helpers_ = 0;
    std::thread threads_[kMaxRunThreads];
};
