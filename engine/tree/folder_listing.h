// Listing one folder of a tree: its subfolders and, in the same pass, its files, as entries
// relative to the tree's root, into a listing of its own that the tree's collection then takes
// into the tree's lists. Folders of one tree are listed on several threads at once.
#pragma once

#include "run_request.h"
#include "run_storage.h"
#include "verify_state.h"

// Results of a listing besides 0 (listed) and -1 (cannot be searched). Nothing is ever cut:
// the listing stops instead.
inline constexpr int kListTooMany = -2;   // more entries than a 32-bit count holds
inline constexpr int kListTooLong = -3;   // an entry whose full path the platform cannot name
inline constexpr int kListNoMemory = -4;  // a list could not grow
inline constexpr int kListLoop = -5;      // the folder is one of its own ancestors: not listed

// What the listing of one folder found.
struct FolderListing {
    int result;  // as ListFolder returns it
    int error;   // with -1: the LastFileError() of the failed call
    // The folder's identity, when its search could be opened (identified).
    bool identified;
    platform::FolderId id;
    int loopLevels;  // with kListLoop: how many folders up its ancestor is
    PathList folders;
    char tooLongPath[kLongPathCapacity];  // with kListTooLong: the folder path that did not fit
    // The files, in the order listed, each with its FileTag in `regular`. A problem with a file
    // (kListTooLong, kListNoMemory) does not end the listing: the files before it are kept,
    // fileProblem says what it was (0: none), and the tree takes no later folder's files.
    PathList files;
    GrowingArray<FileTag> regular;
    int fileProblem;
    char longPath[kLongPathCapacity];  // with a fileProblem kListTooLong
    // With keepGoing, the files and subfolders whose full paths did not fit: left out of the
    // lists above and out of the work bytes, and listed here instead.
    TooLongEntries tooLong;
    double work;  // the work bytes of the files, on the side whose files the run reads
};

// Lists root (rel null) or root/rel into `listing` and returns its result: 0 when the folder
// was searched, -1 when root is empty or the folder cannot be read to its end (nothing of it
// is then listed), kListTooLong for a subfolder whose path did not fit (with keepGoing, an entry
// that does not fit goes into the listing's tooLong instead), kListTooMany or kListNoMemory.
// With `tree`, the folder is folder `walk` of that tree (-1 for the root), whose ancestors
// are already listed there: when its identity equals one of theirs the folder is not read at
// all and kListLoop is returned. The tree is only read, so that several folders of it can be
// listed at once. What the run of `request` leaves out is left out: its excludes, and of the
// files, its ownEntries of the tree `side` and its ownNewLists.
int ListFolder(const RunRequest& request, OwnTree side, const char* root, const char* rel,
               const TreeFolders* tree, int walk, FolderListing& listing);

// The work bytes of `files` of the folder `rel` (null: the root) under root, each file's size
// asked for by its name in that folder, on up to `threads` threads for a folder of many files.
double FilesWork(const RunRequest& request, const char* root, const char* rel,
                 const PathList& files, int threads);
