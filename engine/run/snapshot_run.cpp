// Snapshot and against runs over the tree run's lists, pairing and threads.
#include "snapshot_run.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "checksum_list.h"
#include "compare_pool.h"
#include "exclude_patterns.h"
#include "file_hash.h"
#include "file_system.h"
#include "folder_tree.h"
#include "hash_ahead.h"
#include "path_text.h"
#include "read_plan.h"
#include "report_lines.h"
#include "run_report.h"

using platform::kMaxPathBytes;
using platform::kPathSeparator;

namespace {

// The hash of file `entry` of `files` under `root`, hashed on the calling thread.
HashedFile HashListedFile(const char* root, const PathList& files, const TreeFiles& tree,
                          int entry) {
    HashedFile file;
    const auto proven = verifyState().fileAlreadyProven;
    if (proven != nullptr && proven(files[entry])) {
        file.leftOut = true;
        return file;
    }
    char path[kPathCapacity];
    JoinPath(path, sizeof path, root, files[entry]);
    file.result = HashFile(path, RunReadSource(), file.hash.digest, file.hash.error,
                           verifyState().bytesCompared, tree.ListedRegular(entry), &file.stamps);
    file.hash.holdsNoData = file.result == HashResult::NoData;
    return file;
}

// Pool work of an against run: pair k is equal when its Verify file hashes to the digest
// listed for its Base entry. A file that cannot be read is unreadable with its reason; one
// that is not a regular file (a FIFO, a device) differs, as in a tree run. The file's hash
// comes from the threads that hashed it while the tree was listed, where they did.
CompareResult CheckListedPair(int k, int /*helpers*/) {
    VerifyState& s = verifyState();
    const int entry = s.plan.verifyEntry[static_cast<std::size_t>(k)];
    HashAhead* ahead = s.verifyTreeFiles.hashAhead;
    HashedFile own;
    const HashedFile* file = ahead != nullptr ? &ahead->Hashed(entry) : nullptr;
    if (file != nullptr && file->hashed) {
        ahead->CountBytes();
    } else {
        own = HashListedFile(s.verifyPath, s.verifyFiles, s.verifyTreeFiles, entry);
        file = &own;
    }
    switch (file->result) {
        case HashResult::Stopped:
            return {Verdict::Equal, 0};  // the run sees the stop request itself
        case HashResult::Unreadable:
        case HashResult::NoData:
            if (file->hash.error == kNotRegularFile) return {Verdict::Differs, 0};
            return {Verdict::VerifyUnreadable, file->hash.error};
        case HashResult::Hashed:
            break;
    }
    const bool equal =
        file->hash.digest ==
        s.fileHashes[static_cast<std::size_t>(s.plan.baseEntry[static_cast<std::size_t>(k)])]
            .digest;
    return {equal ? Verdict::Equal : Verdict::Differs, 0};
}

// The list could not take a line, or be put in place: the run ends there.
RunOutcome ListNotWritten(int error) {
    verifyState().listError = error;
    return RunOutcome::ListNotWritten;
}

// Takes the hash of every Base file in order, from the threads that hash ahead when there are
// any, else hashing each file in its turn, and hands each line to the list: Completed, or how
// the run ended before the last.
RunOutcome TakeHashes(HashAhead* ahead) {
    VerifyState& s = verifyState();
    const int count = s.baseFileCount.load();
    std::string line;
    for (int k = 0; k < count; ++k) {
        if (StopRequested()) return RunOutcome::StoppedByUser;
        s.filesVerified.fetch_add(1);
        HashedFile own;
        const HashedFile& file =
            ahead != nullptr ? ahead->Next()
                             : (own = HashListedFile(s.basePath, s.baseFiles, s.baseTreeFiles, k));
        if (ahead != nullptr) ahead->CountBytes();
        // A hash that a stop request cut short is never written.
        if (StopRequested()) return RunOutcome::StoppedByUser;
        const FileHash& hash = file.hash;
        if (file.leftOut) {
            if (s.hashedFileSink != nullptr) s.hashedFileSink(s.baseFiles[k], nullptr, {}, {});
        } else if (file.result == HashResult::Hashed || file.result == HashResult::Stopped) {
            line.clear();
            AppendChecksumLine(line, hash.digest, s.baseFiles[k], s.checksumLineForm);
            if (s.checksumLineSink != nullptr) {
                if (const int error = s.checksumLineSink(line.data(), line.size()); error != 0) {
                    return ListNotWritten(error);
                }
            }
            if (s.hashedFileSink != nullptr) {
                s.hashedFileSink(s.baseFiles[k], &hash.digest, file.stamps.opened,
                                 file.stamps.ended);
            }
        } else if (hash.holdsNoData) {
            s.noDataEntries.fetch_add(1);
        } else {
            s.badFiles.fetch_add(1);
            s.unreadableFiles.fetch_add(1);
            if (s.unreadableObserver != nullptr) {
                char path[kPathCapacity];
                JoinPath(path, sizeof path, s.basePath, s.baseFiles[k]);
                s.unreadableObserver(path, hash.error);
            }
        }
    }
    if (s.checksumListEnd != nullptr) {
        if (const int error = s.checksumListEnd(); error != 0) return ListNotWritten(error);
    }
    return RunOutcome::Completed;
}

// A listed path that the platform cannot name in the Verify tree: named as it would be there.
RunOutcome ListedTooLong(const char* path) {
    ReportPath(report::kPathTooLong, {.kind = LineKind::PathTooLong,
                                      .root = verifyState().verifyPath,
                                      .relative = path,
                                      .verifyEntry = path});
    return RunOutcome::BasePathTooLong;
}

// A folder implied by a listed path, and where it goes in the Base folders.
struct ImpliedFolder {
    int depth;
    std::string_view path;
};

// Whether the run's excludes leave a listed file out of the Base tree, by its own path or by
// a folder above it. A folder they leave out counts once, however many files it holds.
bool ListedExcluded(std::string_view path, std::unordered_set<std::string_view>& leftOut) {
    ExcludeList* excludes = verifyState().excludes;
    if (excludes == nullptr || excludes->Size() == 0) return false;
    for (std::size_t at = path.find(kPathSeparator); at != std::string_view::npos;
         at = path.find(kPathSeparator, at + 1)) {
        const std::string_view folder = path.substr(0, at);
        if (leftOut.count(folder) != 0) return true;
        if (excludes->Take(folder, true) >= 0) {
            leftOut.insert(folder);
            return true;
        }
    }
    return excludes->Take(path, false) >= 0;
}

// Fills the Base lists from the checksum list: its files in order, then the folders their
// paths imply, shallowest first, as a breadth-first walk would list them.
RunOutcome LoadListedBase() {
    VerifyState& s = verifyState();
    const ChecksumList& list = *s.checksumList;
    if (list.entries.size() > static_cast<std::size_t>(kMaxListEntries)) {
        return RunOutcome::BaseTooManyFiles;
    }
    s.baseFiles.Clear();
    s.baseFolders.entries.Clear();
    s.verifyTooLong.entries.Clear();
    s.verifyTooLong.folder.Clear();
    std::unordered_set<std::string_view> seen;
    std::unordered_set<std::string_view> excludedFolders;
    std::vector<ImpliedFolder> folders;
    if (!s.fileHashes.Resize(list.entries.size())) return RunOutcome::OutOfMemory;
    int files = 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ChecksumEntry& entry = list.entries[i];
        const char* path = list.Path(entry);
        if (ListedExcluded({path, entry.pathLength}, excludedFolders)) continue;
        // The path must name a file in the Verify tree that the platform can name; with
        // keepGoing the run goes on without it, and names it as a Verify entry too long.
        if (JoinedLength(s.verifyPath, entry.pathLength) >
            static_cast<std::size_t>(kMaxPathBytes)) {
            if (s.keepGoing.load() == 0) return ListedTooLong(path);
            if (!s.verifyTooLong.folder.Reserve(s.verifyTooLong.folder.size() + 1) ||
                !s.verifyTooLong.entries.Append(path, entry.pathLength)) {
                return RunOutcome::OutOfMemory;
            }
            s.verifyTooLong.folder.Append(0);  // cannot fail: reserved above
            continue;
        }
        if (!s.baseFiles.Append(path, entry.pathLength)) return RunOutcome::OutOfMemory;
        s.fileHashes[static_cast<std::size_t>(files)] = FileHash{entry.digest, 0};
        ++files;
        int depth = 0;
        for (std::size_t at = 0; at < entry.pathLength; ++at) {
            if (path[at] != kPathSeparator) continue;
            const std::string_view folder(path, at);
            if (seen.insert(folder).second) folders.push_back({depth, folder});
            ++depth;
        }
    }
    if (folders.size() > static_cast<std::size_t>(kMaxListEntries)) {
        return RunOutcome::BaseTooManyFolders;
    }
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const ImpliedFolder& a, const ImpliedFolder& b) { return a.depth < b.depth; });
    int count = 0;
    for (const ImpliedFolder& folder : folders) {
        if (!s.baseFolders.entries.Append(folder.path.data(), folder.path.size())) {
            return RunOutcome::OutOfMemory;
        }
        s.baseFolderCount.store(++count);
    }
    s.baseFileCount.store(files);
    return RunOutcome::Completed;
}

}  // namespace

RunOutcome TakeSnapshot() {
    VerifyState& s = verifyState();
    // On a spinning disk one thread hashes file after file, so that the head streams. On
    // several threads the files are hashed while the tree is still listed.
    const int threads = ChooseReadPlan().threads;
    HashAhead ahead(s.basePath, threads > 1 ? threads : 0);
    HashAhead* hashing = ahead.Started() > 0 ? &ahead : nullptr;
    s.baseTreeFiles.hashAhead = hashing;
    const RunOutcome collected = CollectBaseTree(threads);
    s.baseTreeFiles.hashAhead = nullptr;
    if (collected != RunOutcome::Completed) return collected;
    StartComparing();
    s.badFiles.store(0);
    s.unreadableFiles.store(0);
    CountTooLongFiles();
    if (const RunOutcome hashed = TakeHashes(hashing); hashed != RunOutcome::Completed) {
        return hashed;
    }
    s.comparingFiles.store(0);
    s.totalErrors.store(s.badFiles.load() + s.unreadableFolders.load());
    return RunOutcome::Completed;
}

RunOutcome VerifyAgainstList() {
    VerifyState& s = verifyState();
    s.scanningFolders.store(1);
    if (s.checksumList == nullptr) return RunOutcome::BasePathUnreadable;
    const RunOutcome loaded = LoadListedBase();
    // The Base lists hold what the run needs of the list: a list of a million files is not
    // kept twice while the tree is read.
    s.checksumList->Release();
    if (loaded != RunOutcome::Completed) return loaded;
    // On several threads the listed files of the tree are hashed while it is still listed.
    const int threads = ChooseReadPlan().threads;
    HashAhead ahead(s.verifyPath, threads > 1 ? threads : 0, &s.baseFiles);
    s.verifyTreeFiles.hashAhead = ahead.Started() > 0 ? &ahead : nullptr;
    const RunOutcome outcome = VerifyListedBase(CheckListedPair);
    s.verifyTreeFiles.hashAhead = nullptr;
    return outcome;
}
