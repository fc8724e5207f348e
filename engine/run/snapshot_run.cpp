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
#include "list_records.h"
#include "path_text.h"
#include "read_plan.h"
#include "report_lines.h"
#include "run_report.h"

using platform::kMaxPathBytes;
using platform::kPathSeparator;

namespace {

// The hash of file `entry` of `files` under `root`, hashed on the calling thread.
HashedFile HashListedFile(const RunRequest& request, const char* root, const PathList& files,
                          const TreeFiles& tree, int entry) {
    HashedFile file;
    const auto proven = request.fileAlreadyProven;
    if (proven != nullptr && proven(files[entry])) {
        file.leftOut = true;
        return file;
    }
    char path[kPathCapacity];
    JoinPath(path, sizeof path, root, files[entry]);
    file.result = HashFile(request, path, RunReadSource(request), file.hash.digest, file.hash.error,
                           verifyState().bytesCompared, tree.ListedRegular(entry), &file.stamps);
    file.hash.holdsNoData = file.result == HashResult::NoData;
    return file;
}

// Pool work of an against run: pair k is judged by hashing its Verify file against the
// checksum listed for its Base entry (see JudgeListedFile). The verdict comes from the threads
// that hashed the files while the tree was listed, where they judged one of the entry's path:
// the file it pairs with first, before any name spelled otherwise.
CompareResult CheckListedPair(const RunRequest& request, RunStorage& storage, int k,
                              int /*helpers*/) {
    const int entry = storage.pairing.plan.verifyEntry[static_cast<std::size_t>(k)];
    const int listed = storage.pairing.plan.baseEntry[static_cast<std::size_t>(k)];
    HashAhead* ahead = storage.verify.treeFiles.hashAhead;
    CompareResult judged;
    if (ahead != nullptr && ahead->Judged(listed, judged)) {
        ahead->CountBytes();
        return judged;
    }
    const HashedFile own = HashListedFile(request, request.verifyPath, storage.verify.files,
                                          storage.verify.treeFiles, entry);
    return JudgeListedFile(own, storage.listedDigests.Of(listed));
}

// Once the Verify tree is listed, before its files are paired: every file the threads took is
// judged, and only the listed checksums of the entries they did not judge are kept.
void KeepUnjudgedDigests(RunStorage& storage) {
    HashAhead* ahead = storage.verify.treeFiles.hashAhead;
    if (ahead == nullptr) return;
    ahead->AwaitJudging();
    CompareResult judged;
    storage.listedDigests.KeepOnly([&](int entry) { return !ahead->Judged(entry, judged); });
}

// The list could not take a line, or be put in place: the run ends there.
RunOutcome ListNotWritten(RunStorage& storage, int error) {
    storage.listError = error;
    return RunOutcome::ListNotWritten;
}

// Hands a record of the tree to the list, as its lines are handed: the errno value of a
// list that could not take it, or 0.
int GiveRecord(const RunRequest& request, const ListRecord& record) {
    if (request.checksumLineSink == nullptr || !request.listRecords) return 0;
    std::string line;
    AppendListRecord(line, record);
    return request.checksumLineSink(line.data(), line.size());
}

// The records that end a list: every folder in the run's order (the checksum lines cannot
// name a folder without files, nor the order of the folders), the folders below the root that
// could not be listed, and that the list is whole.
int GiveClosingRecords(const RunRequest& request, const RunStorage& storage) {
    if (request.checksumLineSink == nullptr || !request.listRecords) return 0;
    const UnlistedFolders& unlisted = storage.base.unlisted;
    std::unordered_set<std::string_view> unlistedNames;
    for (int i = 0; i < unlisted.entries.Count(); ++i) unlistedNames.insert(unlisted.entries[i]);
    const int folders = verifyState().baseFolderCount.load();
    for (int f = 0; f < folders; ++f) {
        const char* folder = storage.base.folders.entries[f];
        if (unlistedNames.count(folder) != 0) continue;  // its own record names it
        if (const int error = GiveRecord(request, {ListRecordKind::Folder, folder, {}});
            error != 0) {
            return error;
        }
    }
    for (int i = 0; i < unlisted.entries.Count(); ++i) {
        const char* folder = unlisted.entries[i];
        if (folder[0] == '\0') continue;
        const std::string reason = HashErrorText(unlisted.error[static_cast<std::size_t>(i)]);
        if (const int error = GiveRecord(request, {ListRecordKind::UnlistedFolder, folder, reason});
            error != 0) {
            return error;
        }
    }
    return GiveRecord(request, {ListRecordKind::Whole, {}, {}});
}

// Takes the hash of every Base file in order, from the threads that hash ahead when there are
// any, else hashing each file in its turn, and hands each line to the list: Completed, or how
// the run ended before the last.
RunOutcome TakeHashes(const RunRequest& request, RunStorage& storage, HashAhead* ahead) {
    VerifyState& s = verifyState();
    const int count = s.baseFileCount.load();
    if (request.quickCheck) {
        if (const int error = GiveRecord(request, {ListRecordKind::QuickCheck, {}, {}});
            error != 0) {
            return ListNotWritten(storage, error);
        }
    }
    std::string line;
    for (int k = 0; k < count; ++k) {
        if (StopRequested()) return RunOutcome::StoppedByUser;
        s.filesVerified.fetch_add(1);
        HashedFile own;
        const HashedFile& file =
            ahead != nullptr ? ahead->Next()
                             : (own = HashListedFile(request, request.basePath, storage.base.files,
                                                     storage.base.treeFiles, k));
        if (ahead != nullptr) ahead->CountBytes();
        // A hash that a stop request cut short is never written.
        if (StopRequested()) return RunOutcome::StoppedByUser;
        const FileHash& hash = file.hash;
        if (file.leftOut) {
            if (request.hashedFileSink != nullptr)
                request.hashedFileSink(storage.base.files[k], nullptr, {}, {});
        } else if (file.result == HashResult::Hashed || file.result == HashResult::Stopped) {
            line.clear();
            AppendChecksumLine(line, hash.digest, storage.base.files[k], request.checksumLineForm);
            if (request.checksumLineSink != nullptr) {
                if (const int error = request.checksumLineSink(line.data(), line.size());
                    error != 0) {
                    return ListNotWritten(storage, error);
                }
            }
            if (request.hashedFileSink != nullptr) {
                request.hashedFileSink(storage.base.files[k], &hash.digest, file.stamps.opened,
                                       file.stamps.ended);
            }
        } else if (hash.holdsNoData) {
            s.noDataEntries.fetch_add(1);
        } else {
            s.badFiles.fetch_add(1);
            s.unreadableFiles.fetch_add(1);
            if (request.unreadableObserver != nullptr) {
                char path[kPathCapacity];
                JoinPath(path, sizeof path, request.basePath, storage.base.files[k]);
                request.unreadableObserver(path, hash.error);
            }
            if (const int error =
                    GiveRecord(request, {ListRecordKind::UnreadableFile, storage.base.files[k],
                                         HashErrorText(hash.error)});
                error != 0) {
                return ListNotWritten(storage, error);
            }
        }
    }
    if (const int error = GiveClosingRecords(request, storage); error != 0) {
        return ListNotWritten(storage, error);
    }
    if (request.checksumListEnd != nullptr) {
        if (const int error = request.checksumListEnd(); error != 0)
            return ListNotWritten(storage, error);
    }
    return RunOutcome::Completed;
}

// A listed path that the platform cannot name in the Verify tree: named as it would be there.
RunOutcome ListedTooLong(const RunRequest& request, const char* path) {
    ReportPath(request, report::kPathTooLong,
               {.kind = LineKind::PathTooLong,
                .root = request.verifyPath,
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
bool ListedExcluded(const RunRequest& request, std::string_view path,
                    std::unordered_set<std::string_view>& leftOut) {
    ExcludeList* excludes = request.excludes;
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
// paths imply, shallowest first, as a breadth-first walk would list them. The files that the
// run keeps are moved down in the list's own arrays, which then become the Base files and
// their digests: a list of a million files is never held twice.
RunOutcome LoadListedBase(const RunRequest& request, RunStorage& storage) {
    VerifyState& s = verifyState();
    ChecksumList& list = *request.checksumList;
    storage.base.files.Clear();
    storage.base.folders.entries.Clear();
    storage.verify.tooLong.entries.Clear();
    storage.verify.tooLong.folder.Clear();
    GrowingArray<unsigned char> kept;
    if (!kept.Fill(list.Count(), 0)) return RunOutcome::OutOfMemory;
    {
        std::unordered_set<std::string_view> excludedFolders;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const char* path = list.Path(i);
            const std::size_t length = list.PathLength(i);
            if (ListedExcluded(request, {path, length}, excludedFolders)) continue;
            // The path must name a file in the Verify tree that the platform can name; with
            // keepGoing the run goes on without it, and names it as a Verify entry too long.
            if (JoinedLength(request.verifyPath, length) >
                static_cast<std::size_t>(kMaxPathBytes)) {
                if (!request.keepGoing) return ListedTooLong(request, path);
                TooLongEntries& tooLong = storage.verify.tooLong;
                if (!tooLong.folder.Reserve(tooLong.folder.size() + 1) ||
                    !tooLong.entries.Append(path, length)) {
                    return RunOutcome::OutOfMemory;
                }
                tooLong.folder.Append(0);  // cannot fail: reserved above
                continue;
            }
            kept[i] = 1;
        }
    }
    std::size_t files = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (kept[i] != 0) list.digests[files++] = list.digests[i];
    }
    list.paths.Filter([&kept](int i) { return kept[static_cast<std::size_t>(i)] != 0; });
    list.digests.Resize(files);  // smaller: cannot fail
    storage.base.files.Swap(list.paths);
    storage.listedDigests.Take(list.digests);
    list.Release();
    kept.Release(0);

    const PathList& listed = storage.base.files;
    std::unordered_set<std::string_view> seen;
    std::vector<ImpliedFolder> folders;
    for (int i = 0; i < listed.Count(); ++i) {
        const char* path = listed[i];
        const std::size_t length = listed.Length(i);
        int depth = 0;
        for (std::size_t at = 0; at < length; ++at) {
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
        if (!storage.base.folders.entries.Append(folder.path.data(), folder.path.size())) {
            return RunOutcome::OutOfMemory;
        }
        s.baseFolderCount.store(++count);
    }
    s.baseFileCount.store(listed.Count());
    return RunOutcome::Completed;
}

}  // namespace

RunOutcome TakeSnapshot(const RunRequest& request, RunStorage& storage) {
    VerifyState& s = verifyState();
    // On a spinning disk one thread hashes file after file, so that the head streams. On
    // several threads the files are hashed while the tree is still listed.
    const int threads = ChooseReadPlan(request).threads;
    HashAhead ahead(request, request.basePath, threads > 1 ? threads : 0);
    HashAhead* hashing = ahead.Started() > 0 ? &ahead : nullptr;
    storage.base.treeFiles.hashAhead = hashing;
    const RunOutcome collected = CollectBaseTree(request, storage, threads);
    storage.base.treeFiles.hashAhead = nullptr;
    if (collected != RunOutcome::Completed) return collected;
    StartComparing();
    s.badFiles.store(0);
    s.unreadableFiles.store(0);
    CountTooLongFiles(storage);
    if (const RunOutcome hashed = TakeHashes(request, storage, hashing);
        hashed != RunOutcome::Completed) {
        return hashed;
    }
    s.comparingFiles.store(0);
    s.totalErrors.store(s.badFiles.load() + s.unreadableFolders.load());
    return RunOutcome::Completed;
}

RunOutcome VerifyAgainstList(const RunRequest& request, RunStorage& storage) {
    VerifyState& s = verifyState();
    s.scanningFolders.store(1);
    if (request.checksumList == nullptr) return RunOutcome::BasePathUnreadable;
    const RunOutcome loaded = LoadListedBase(request, storage);
    // The Base lists hold what the run needs of the list, which is left empty.
    request.checksumList->Release();
    if (loaded != RunOutcome::Completed) return loaded;
    // On several threads the listed files of the tree are hashed while it is still listed.
    const int threads = ChooseReadPlan(request).threads;
    HashAhead ahead(request, request.verifyPath, threads > 1 ? threads : 0, storage.base.files,
                    storage.listedDigests);
    storage.verify.treeFiles.hashAhead = ahead.Started() > 0 ? &ahead : nullptr;
    const RunOutcome outcome =
        VerifyListedBase(request, storage, CheckListedPair, KeepUnjudgedDigests);
    storage.verify.treeFiles.hashAhead = nullptr;
    return outcome;
}
