// What a run keeps its entries in while it works: the lists of each tree, how the Verify tree
// pairs with the Base tree, and the digests of a run with a checksum list. The run owns it and
// hands it to each of its phases; it is used by the run's own threads alone (the Verify tree is
// collected beside the Base tree, and the comparing threads read the lists and write the
// verdicts of the plan).
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_system.h"
#include "final_pairs.h"
#include "growing_array.h"
#include "listed_digests.h"
#include "name_index.h"
#include "path_capacity.h"
#include "path_list.h"
#include "sha256_digest.h"

class HashAhead;

// The matched pairs of a run's file comparison, in the order the run takes them: the pairs of
// Base file b are first[b] .. first[b+1]-1, each naming its Base file and the Verify entry it
// consumed.
struct ComparePlan {
    // How many pairs are final; the pool takes no pair beyond. A snapshot's items are its files.
    FinalPairs finalPairs;
    GrowingArray<int> first;
    GrowingArray<int> baseEntry;
    GrowingArray<int> verifyEntry;
    GrowingArray<unsigned char> consumed;  // per Verify entry
    GrowingArray<int> verdict;             // per pair, used through std::atomic_ref
    // Per pair, when metadata is compared: 1 where a look ahead found its metadata to differ.
    GrowingArray<unsigned char> metadataDiffers;
};

// The full path of an entry of a tree that the platform could not name.
struct FolderScratch {
    char tooLongPath[kLongPathCapacity];
};

// The folders of one tree in the order collected, with what the collection needs to know of
// each: the folder it was listed in (-1 for the root's subfolders) and its identity, once it
// has been listed, so that a folder that is one of its own ancestors is not descended into.
struct TreeFolders {
    PathList entries;
    GrowingArray<int> parent;
    GrowingArray<platform::FolderId> id;  // id[i + 1] for folder i; id[0] for the root
    GrowingArray<int> loops;              // the folders found to be loops, in the order found
    // For each loop, how many folders up it leads: 1 for a link to the folder holding it (".").
    GrowingArray<int> loopLevels;
};

// What a folder's listing showed of one of its files, in two bytes: kListedNotRegular; for a
// regular file whose serial number (inode) the listing did not give (one reached through a
// link), kListedRegular; for one it did, a tag of that number above kListedRegular. Two files whose
// tags differ are not one file; two with the same tag may be.
using FileTag = std::uint16_t;
inline constexpr FileTag kListedNotRegular = 0;
inline constexpr FileTag kListedRegular = 1;
inline constexpr FileTag TagOf(const platform::FolderEntry& entry) {
    if (!entry.regular) return kListedNotRegular;
    if (entry.serial == 0) return kListedRegular;
    return static_cast<FileTag>(kListedRegular + 1 + entry.serial % (65535 - kListedRegular));
}

// The files of one tree, collected folder by folder while its folders are listed: the files
// of the root under slot 0 and those of folder i under slot i + 1, in the order collected.
struct TreeFiles {
    PathList* list;  // the tree's file list
    // Per file of the list, what its folder's listing showed of it: a regular file's kind a
    // comparison then need not ask again.
    GrowingArray<FileTag> regular;
    GrowingArray<int> slotFiles;
    GrowingArray<double> slotWork;  // on the side whose files the run reads
    // With threads hashing ahead (a snapshot, or a run against a list), each folder's files are
    // handed to them as they are taken; null otherwise.
    HashAhead* hashAhead = nullptr;
    int problemSlot;  // the slot whose files could not be taken, or -1
    int problem;      // kListTooMany, kListTooLong or kListNoMemory
    char longPath[kLongPathCapacity];

    // True when the listing of entry i of the list showed a regular file.
    bool ListedRegular(int i) const {
        const std::size_t at = static_cast<std::size_t>(i);
        return at < regular.size() && regular[at] != kListedNotRegular;
    }
    // The tag of the serial number the listing gave for entry i, or 0 where it gave none.
    unsigned SerialTag(int i) const {
        const std::size_t at = static_cast<std::size_t>(i);
        return at < regular.size() && regular[at] > kListedRegular ? regular[at] : 0;
    }
};

// Folders of one tree that could not be listed, as entries relative to its root ("" for the
// root itself), each with the errno value that says why. Written by the thread that collects
// the tree.
struct UnlistedFolders {
    PathList entries;
    GrowingArray<int> error;
};

// Entries of one tree whose full paths are longer than the platform can name, left out of its
// lists when the run goes on past them (keepGoing): each relative to its root, flagged when it
// is a folder. Written by the thread that collects the tree.
struct TooLongEntries {
    PathList entries;
    GrowingArray<unsigned char> folder;
};

// The SHA-256 of one Base file of a snapshot or against run: computed by a snapshot run
// (error is then 0, or why the file could not be read), or read from the checksum list.
struct FileHash {
    Sha256Digest digest;
    int error;
    bool holdsNoData = false;  // a snapshot's entry that holds no data (see HoldsNoData)
};

// One tree of a run: its folders and files as collected, and what the collection went past.
struct TreeStorage {
    TreeStorage() { treeFiles.list = &files; }
    TreeStorage(const TreeStorage&) = delete;
    TreeStorage& operator=(const TreeStorage&) = delete;

    TreeFolders folders;
    PathList files;
    TreeFiles treeFiles;    // collects into `files`
    FolderScratch scratch;  // the path that did not fit
    UnlistedFolders unlisted;
    TooLongEntries tooLong;
};

// How a Verify tree pairs with the Base tree: its folders with theirs, and the pairs of files
// its comparison reads.
struct TreePairing {
    GrowingArray<unsigned char> folderMatched;  // per Verify folder
    GrowingArray<int> folderPartner;            // per Base folder: its Verify folder, or -1
    // Against a checksum list: per Verify folder, whether a file lies below it.
    GrowingArray<unsigned char> folderHoldsFiles;
    // Base folders set against a folder that is not the same loop (a real folder, or a loop to
    // another place): what lies below the pair is not compared.
    PathList loopMismatches;
    ComparePlan plan;  // the matched pairs of the file comparison
};

struct RunStorage {
    TreeStorage base;
    TreeStorage verify;
    TreePairing pairing;          // of the Verify tree with the Base tree
    NameIndex matchIndex;         // case-folded index over the Verify list being matched
    ListedDigests listedDigests;  // of the Base files of an against run
    // Why the checksum list of a run that ended as ListNotWritten could not be written (errno),
    // on the run's thread.
    int listError = 0;
};
