// What a run is given: its paths, mode and options, what it leaves out, where its results
// go, and for the modes with a checksum list, the list.
#pragma once

#include <cstddef>

#include "verify_state.h"

class ExcludeList;
class RunSink;
struct ChecksumList;

struct RunRequest {
    // The Base and Verify Paths ("" where the mode has none), each shorter than kPathCapacity.
    const char* basePath = "";
    const char* verifyPath = "";
    RunMode mode = RunMode::Compare;
    bool quickCheck = false;
    bool readFromDevice = false;
    // A folder that cannot be listed is reported and skipped, with its counterpart, instead
    // of ending the run.
    bool keepGoing = false;
    // Links are followed; otherwise a link is an entry of its own, compared by its target text.
    bool followLinks = true;
    // Entries pair only by their exact names.
    bool caseSensitive = false;
    // A missing file found again as an extra file of the same content counts as moved, not as
    // missing and extra.
    bool allowMoves = false;
    // Two-tree and two-file runs: the metadata compared beside the data (metadata_compare.h),
    // 0 for none, and the seconds two modification times may lie apart and be the same.
    unsigned metadataChoice = 0;
    int mtimeTolerance = 0;
    // Threads the run works on: 0 chooses from the usable processors, 1 does everything on the
    // run's own thread, in order.
    int threads = 0;
    // Entries left out of both trees; null for none. Read until the run ends.
    ExcludeList* excludes = nullptr;
    // Where the run's events go; null for nowhere.
    RunSink* sink = nullptr;
    // Against: the list, parsed before the run, which empties it once it holds its entries;
    // Snapshot and Against: its name as given.
    ChecksumList* checksumList = nullptr;
    const char* listName = nullptr;
    // Snapshot and Against: entries of the tree that are the run's own files, left out of its
    // listing (see VerifyState::ownEntries); null for none. Compare: the ledger's files, each
    // in the tree its OwnTree names.
    const char* ownEntries[VerifyState::kOwnFiles] = {};
    OwnTree ownTrees[VerifyState::kOwnFiles] = {};
    // Snapshot and Against: the new lists beside the list, left out as the own entries are
    // (see VerifyState::ownNewLists); null for none.
    const char* ownNewLists = nullptr;
    // Snapshot: where each checksum line goes, what ends the list, and each file that could
    // not be read (see VerifyState::checksumLineSink and checksumListEnd).
    int (*checksumLineSink)(const char* line, std::size_t length) = nullptr;
    int (*checksumListEnd)() = nullptr;
    ChecksumLineForm checksumLineForm{};
    // Snapshot: the records of what the lines cannot say (list_records.h) go with the lines.
    bool listRecords = false;
    void (*unreadableObserver)(const char* path, int error) = nullptr;
    // Snapshot: each file hashed, with its stamps, and the files not to read again (see
    // VerifyState::hashedFileSink and fileAlreadyProven).
    void (*hashedFileSink)(const char* relative, const Sha256Digest* digest,
                           const platform::FileStamp& opened,
                           const platform::FileStamp& ended) = nullptr;
    bool (*fileAlreadyProven)(const char* relative) = nullptr;
    // Two-folder runs: asked for each pair before it is read, on whichever of the run's threads
    // reads it, by each side's entry; true when the pair was proven identical before and is
    // unchanged since, so that it is taken as identical without being read. Null: every pair
    // is read.
    bool (*pairAlreadyProven)(const char* baseEntry, const char* verifyEntry) = nullptr;
};
