// What a run is given: its paths, mode and options, what it leaves out, where its results
// go, and for the modes with a checksum list, the list.
#pragma once

#include <cstddef>

#include "input_file.h"
#include "sha256_digest.h"
#include "verify_state.h"

class ExcludeList;
class RunSink;
struct ChecksumList;
enum class ChecksumLineForm;

// The tree an own entry of the run lies in: either (a run of one tree), Base or Verify.
enum class OwnTree : unsigned char { Either, Base, Verify };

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
    // Links are followed: a link to a folder is that folder, a link to a file that file.
    // Otherwise a link is an entry of its own, compared by the target text it holds and never
    // followed.
    bool followLinks = true;
    // Entries pair only by their exact names, as diff and rsync pair them: a name spelled in
    // another case is missing on one side and extra on the other.
    bool caseSensitive = false;
    // A missing file found again as an extra file of the same content counts as moved, in
    // movedFiles, instead of missing and extra; so does a folder whose every file moved.
    bool allowMoves = false;
    // Two-tree and two-file runs: the metadata compared beside the data (metadata_compare.h),
    // 0 for none, and the seconds two modification times may lie apart and be the same.
    unsigned metadataChoice = 0;
    int mtimeTolerance = 0;
    // Threads the run works on: 0 chooses from the usable processors, 1 does everything on the
    // run's own thread, in order (both trees collected one after the other, every pair compared
    // in its turn), which makes every stop test point exact.
    int threads = 0;
    // Entries left out of both trees, before they are paired: never listed, read or reported
    // but in the note of the pattern that took them. Null for none. Read until the run ends.
    ExcludeList* excludes = nullptr;
    // Where the run's events go; null for nowhere.
    RunSink* sink = nullptr;
    // Against: the list, parsed before the run, which empties it once its Base lists hold it.
    // Snapshot and Against: the checksum list as the user named it ("-": stdout or stdin).
    ChecksumList* checksumList = nullptr;
    const char* listName = nullptr;
    // Snapshot and Against: the entries of the tree that are the run's own files, null for
    // none: the checksum list when it lies inside the tree, the new list a snapshot writes
    // beside it, and the file standard output is written to. The listing leaves them out, so
    // that they are neither recorded (half written) nor extra. A run of two folders keeps its
    // ledger and the ledger's journal files here, each in the tree its OwnTree names.
    static constexpr int kOwnFiles = 6;
    const char* ownEntries[kOwnFiles] = {};
    OwnTree ownTrees[kOwnFiles] = {};
    // Snapshot and Against: where the list lies inside the tree, the entry of its folder
    // joined with the start of the names of the new lists written beside it
    // ("meta/.SHA256SUMS.new-", see new_lists.h); null for none. Such a new list is left out
    // as the own entries are, whichever run left it there.
    const char* ownNewLists = nullptr;
    // Snapshot: receives each checksum line ("\n"-terminated), on the run's own thread in the
    // order of the Base files, and answers 0, or the errno of a write of the list that failed,
    // which ends the run as ListNotWritten.
    int (*checksumLineSink)(const char* line, std::size_t length) = nullptr;
    // Snapshot: called once every line has been given, before the closing line, to put the
    // whole list in its place; answers as checksumLineSink does.
    int (*checksumListEnd)() = nullptr;
    ChecksumLineForm checksumLineForm{};  // Snapshot: the form of its lines, sha256sum's own first
    // Snapshot: the records of what the lines cannot say (list_records.h) go with the lines.
    bool listRecords = false;
    // Snapshot: each file that could not be read, with its error (see file_hash.h), in the order
    // of the Base files.
    void (*unreadableObserver)(const char* path, int error) = nullptr;
    // Snapshot: receives each file hashed, by its path relative to the root, with its size and
    // modification time when it was opened and after its last byte was read, in the same order
    // (a scrub checks them against its ledger); the digest is null for a file that
    // fileAlreadyProven left unread.
    void (*hashedFileSink)(const char* relative, const Sha256Digest* digest,
                           const platform::FileStamp& opened,
                           const platform::FileStamp& ended) = nullptr;
    // Snapshot: asked for each file before it is hashed, on whichever of the run's threads
    // hashes it, by its path relative to the root; true when it was proven before and is
    // unchanged since, so that it is not read. Null: every file is read.
    bool (*fileAlreadyProven)(const char* relative) = nullptr;
    // Two-folder runs: asked for each pair before it is read, on whichever of the run's threads
    // reads it, by each side's entry; true when the pair was proven identical before and is
    // unchanged since, so that it is taken as identical without being read. Null: every pair
    // is read.
    bool (*pairAlreadyProven)(const char* baseEntry, const char* verifyEntry) = nullptr;
};
