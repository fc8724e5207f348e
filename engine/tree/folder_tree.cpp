// Folder tree verification in five phases: collect the Base tree, collect the Verify tree,
// match folders, list files, compare files.
#include "folder_tree.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "compare_pool.h"
#include "file_hash.h"
#include "file_system.h"
#include "folder_lister.h"
#include "folder_listing.h"
#include "hash_ahead.h"
#include "linked_sets.h"
#include "metadata_compare.h"
#include "move_finder.h"
#include "name_case.h"
#include "path_text.h"
#include "read_plan.h"
#include "report_lines.h"
#include "run_report.h"
#include "run_sink.h"
#include "run_threads.h"
#include "spinning_reader.h"

using platform::ComposedName;
using platform::kPathSeparator;
using platform::LastFileError;
using platform::NamesMatch;
using platform::NamesMatchAsWritten;
using platform::QueryFileKind;

namespace {

// The two sides of a run and what their limits are called.
struct Side {
    OwnTree tree;  // Base or Verify
    const char* root;
    RunOutcome unreadable;
    RunOutcome tooManyFolders;
    RunOutcome tooManyFiles;
    RunOutcome tooLong;
    UnlistedFolders* unlisted;
    TooLongEntries* tooLongEntries;
};

Side BaseSide(const RunRequest& request, RunStorage& storage) {
    return {OwnTree::Base,
            request.basePath,
            RunOutcome::BasePathUnreadable,
            RunOutcome::BaseTooManyFolders,
            RunOutcome::BaseTooManyFiles,
            RunOutcome::BasePathTooLong,
            &storage.base.unlisted,
            &storage.base.tooLong};
}

Side VerifySide(const RunRequest& request, RunStorage& storage) {
    return {OwnTree::Verify,
            request.verifyPath,
            RunOutcome::VerifyPathUnreadable,
            RunOutcome::VerifyTooManyFolders,
            RunOutcome::VerifyTooManyFiles,
            RunOutcome::VerifyPathTooLong,
            &storage.verify.unlisted,
            &storage.verify.tooLong};
}

RunOutcome ReportTooLong(const RunRequest& request, const Side& side, const char* path) {
    ReportPath(request, report::kPathTooLong, {.kind = LineKind::PathTooLong, .root = path});
    return side.tooLong;
}

// Notes a folder of one tree (rel null: its root) that could not be listed. False when memory
// ran out.
bool NoteUnlisted(const Side& side, const char* rel, int error) {
    UnlistedFolders& unlisted = *side.unlisted;
    if (!unlisted.error.Reserve(unlisted.error.size() + 1) ||
        !unlisted.entries.Append(rel != nullptr ? rel : "",
                                 rel != nullptr ? std::strlen(rel) : 0)) {
        return false;
    }
    unlisted.error.Append(error);  // cannot fail: reserved above
    return true;
}

// The CANNOT LIST FOLDER lines of one tree, each with its full path and reason.
void ReportUnlisted(const RunRequest& request, const Side& side) {
    VerifyState& s = verifyState();
    const UnlistedFolders& unlisted = *side.unlisted;
    for (int i = 0; i < unlisted.entries.Count(); ++i) {
        const char* rel = unlisted.entries[i][0] != '\0' ? unlisted.entries[i] : nullptr;
        const std::string path = JoinedPath(side.root, rel);
        const bool base = side.tree == OwnTree::Base;
        ReportLine(request, report::kCannotListFolder,
                   {.kind = LineKind::CannotListFolder,
                    .root = side.root,
                    .relative = rel,
                    .path = path.c_str(),
                    .baseEntry = base ? rel : nullptr,
                    .verifyEntry = base ? nullptr : rel,
                    .failure = {.error = unlisted.error[static_cast<std::size_t>(i)],
                                .path = path.c_str()}});
        s.unreadableFolders.fetch_add(1);
    }
}

// True when `entry` is one of `entries`, byte for byte.
bool Holds(const PathList& entries, const char* entry) {
    for (int i = 0; i < entries.Count(); ++i) {
        if (std::strcmp(entries[i], entry) == 0) return true;
    }
    return false;
}

// Notes the entries of one listing whose full paths did not fit into its tree's, each once: a
// file that a checksum list names is noted as its path is read from the list. False when memory
// ran out.
bool NoteTooLong(const Side& side, const TooLongEntries& listed) {
    TooLongEntries& tooLong = *side.tooLongEntries;
    for (int i = 0; i < listed.entries.Count(); ++i) {
        if (Holds(tooLong.entries, listed.entries[i])) continue;
        if (!tooLong.folder.Reserve(tooLong.folder.size() + 1) ||
            !tooLong.entries.Append(listed.entries[i], listed.entries.Length(i))) {
            return false;
        }
        tooLong.folder.Append(listed.folder[static_cast<std::size_t>(i)]);  // reserved above
    }
    return true;
}

// The PATH TOO LONG lines of one tree's entries that the run went on past, each counted as an
// unreadable folder or, with CountTooLongFiles, an unreadable file.
void ReportTooLongEntries(const RunRequest& request, const Side& side) {
    VerifyState& s = verifyState();
    const TooLongEntries& tooLong = *side.tooLongEntries;
    const bool base = side.tree == OwnTree::Base;
    for (int i = 0; i < tooLong.entries.Count(); ++i) {
        const char* rel = tooLong.entries[i];
        ReportPath(request, report::kPathTooLong,
                   {.kind = LineKind::PathTooLong,
                    .root = side.root,
                    .relative = rel,
                    .baseEntry = base ? rel : nullptr,
                    .verifyEntry = base ? nullptr : rel});
        if (tooLong.folder[static_cast<std::size_t>(i)] != 0) s.unreadableFolders.fetch_add(1);
    }
}

// True when `entry` lies below one of the folders of `folders`, or with `orAt`, is one of them.
bool BelowOneOf(const PathList& folders, const char* entry, bool orAt = false) {
    const std::size_t entryLength = std::strlen(entry);
    for (int i = 0; i < folders.Count(); ++i) {
        const char* folder = folders[i];
        const std::size_t length = folders.Length(i);
        if (length == 0 || entryLength < length || length >= kLongPathCapacity) continue;
        if (entryLength == length ? !orAt : entry[length] != kPathSeparator) continue;
        char head[kLongPathCapacity];
        std::memcpy(head, entry, length);
        head[length] = '\0';
        if (NamesMatch(head, folder)) return true;
    }
    return false;
}

// True when `entry` lies below (not at) a folder that either tree could not list, or a folder
// set against a loop that is not its own, or at or below an entry whose path was too long in
// either tree: its counterpart is not compared, so nothing there is missing or extra.
bool BelowUncompared(RunStorage& storage, const char* entry) {
    return BelowOneOf(storage.base.unlisted.entries, entry) ||
           BelowOneOf(storage.verify.unlisted.entries, entry) ||
           BelowOneOf(storage.pairing.loopMismatches, entry) ||
           BelowOneOf(storage.base.tooLong.entries, entry, true) ||
           BelowOneOf(storage.verify.tooLong.entries, entry, true);
}

// True when `entry` is one of the folders either tree could not list, or lies below one, or
// below a folder set against a loop that is not its own: it was not verified.
bool AtOrBelowUncompared(RunStorage& storage, const char* entry) {
    for (const PathList* unlisted :
         {&storage.base.unlisted.entries, &storage.verify.unlisted.entries}) {
        for (int i = 0; i < unlisted->Count(); ++i) {
            if ((*unlisted)[i][0] != '\0' && NamesMatch((*unlisted)[i], entry)) return true;
        }
    }
    return BelowUncompared(storage, entry);
}

bool AnyUncompared(RunStorage& storage) {
    return storage.base.unlisted.entries.Count() > 0 ||
           storage.verify.unlisted.entries.Count() > 0 ||
           storage.pairing.loopMismatches.Count() > 0 || storage.base.tooLong.entries.Count() > 0 ||
           storage.verify.tooLong.entries.Count() > 0;
}

// Empties the notes of both trees on folders not listed and entries too long; with
// `baseListed`, the Verify tree's entries too long are those a checksum list named, kept.
void ClearUncompared(RunStorage& storage, bool baseListed = false) {
    for (UnlistedFolders* unlisted : {&storage.base.unlisted, &storage.verify.unlisted}) {
        unlisted->entries.Clear();
        unlisted->error.Clear();
    }
    for (TooLongEntries* tooLong : {&storage.base.tooLong, &storage.verify.tooLong}) {
        if (baseListed && tooLong == &storage.verify.tooLong) continue;
        tooLong->entries.Clear();
        tooLong->folder.Clear();
    }
}

// The outcome of collecting one tree, with the line naming a path that did not fit. It is
// written only for the outcome that ends the run, on the run's own thread.
RunOutcome Reported(const RunRequest& request, RunOutcome outcome, const Side& side,
                    const FolderScratch& scratch) {
    return outcome == side.tooLong ? ReportTooLong(request, side, scratch.tooLongPath) : outcome;
}

constexpr RunOutcome kContinue = RunOutcome::Completed;

// The outcome of a listing that did not list its folder's subfolders, other than one that
// could not be read.
RunOutcome ListingOutcome(int listed, const Side& side) {
    switch (listed) {
        case kListTooMany:
            return side.tooManyFolders;
        case kListTooLong:
            return side.tooLong;
        default:
            return RunOutcome::OutOfMemory;
    }
}

// Takes the files of a listing into the tree's file list under `slot`, unless an earlier
// folder's files were a problem: then no later folder's files are taken, so that the run can
// report the problem where the files are taken over.
void TakeFiles(TreeFiles& files, int slot, const FolderListing& listing) {
    if (files.problemSlot >= 0) return;
    PathList& list = *files.list;
    if (list.Count() > kMaxListEntries - listing.files.Count()) {
        files.problemSlot = slot;
        files.problem = kListTooMany;
        return;
    }
    if (!list.Append(listing.files)) {
        files.problemSlot = slot;
        files.problem = kListNoMemory;
        return;
    }
    if (!files.regular.Append(listing.regular.data(), listing.regular.size())) {
        list.Truncate(list.Count() - listing.files.Count());
        files.problemSlot = slot;
        files.problem = kListNoMemory;
        return;
    }
    if (files.hashAhead != nullptr && listing.files.Count() > 0 &&
        !files.hashAhead->Add(listing.files, listing.regular)) {
        list.Truncate(list.Count() - listing.files.Count());
        files.regular.Resize(files.regular.size() - listing.regular.size());  // smaller
        files.problemSlot = slot;
        files.problem = kListNoMemory;
        return;
    }
    files.slotFiles[static_cast<std::size_t>(slot)] = listing.files.Count();
    files.slotWork[static_cast<std::size_t>(slot)] = listing.work;
    if (listing.fileProblem != 0) {
        files.problemSlot = slot;
        files.problem = listing.fileProblem;
        std::memcpy(files.longPath, listing.longPath, sizeof files.longPath);
    }
}

// Takes the listing of folder `walk` (-1: the root) into its tree: its identity, then, unless
// it is a loop or could not be listed, its files and its subfolders. kContinue, or the outcome
// that ends the collection.
RunOutcome TakeListing(const RunRequest& request, const Side& side, TreeFolders& folders,
                       std::atomic<int>& count, FolderScratch& scratch, TreeFiles& files,
                       const std::atomic<bool>* quit, int walk, const FolderListing& listing) {
    const char* rel = walk < 0 ? nullptr : folders.entries[walk];
    const std::size_t slot = static_cast<std::size_t>(walk + 1);
    if (files.slotFiles.size() <= slot &&
        (!files.slotFiles.Resize(slot + 1) || !files.slotWork.Resize(slot + 1))) {
        return RunOutcome::OutOfMemory;
    }
    if (listing.identified) {
        if (folders.id.size() <= slot && !folders.id.Resize(slot + 1)) {
            return RunOutcome::OutOfMemory;
        }
        folders.id[slot] = listing.id;
    }
    files.slotFiles[slot] = 0;
    files.slotWork[slot] = 0.0;
    if (listing.result == kListLoop) {
        if (!folders.loops.Append(walk) || !folders.loopLevels.Append(listing.loopLevels)) {
            return RunOutcome::OutOfMemory;
        }
        return kContinue;
    }
    if (listing.result == -1) {
        if (!NoteUnlisted(side, rel, listing.error)) return RunOutcome::OutOfMemory;
        // A root that cannot be listed leaves nothing to verify.
        if (rel == nullptr || !request.keepGoing) return side.unreadable;
        return kContinue;
    }
    if (listing.result == kListTooLong) {
        std::memcpy(scratch.tooLongPath, listing.tooLongPath, sizeof scratch.tooLongPath);
    }
    if (listing.result != 0) return ListingOutcome(listing.result, side);
    if (!NoteTooLong(side, listing.tooLong)) return RunOutcome::OutOfMemory;
    TakeFiles(files, walk + 1, listing);
    if (files.problemSlot >= 0 && files.problem == kListNoMemory) return RunOutcome::OutOfMemory;
    const PathList& found = listing.folders;
    for (int i = 0; i < found.Count(); ++i) {
        const int at = count.load();
        if (at == kMaxListEntries) return side.tooManyFolders;
        if (!folders.entries.Append(found[i], found.Length(i)) || !folders.parent.Append(walk)) {
            return RunOutcome::OutOfMemory;
        }
        count.store(at + 1);
        if (StopRequested() || (quit != nullptr && quit->load())) return RunOutcome::StoppedByUser;
    }
    return kContinue;
}

// Phases 1 and 2: the folders of one tree, breadth-first, into `folders`, listed by `lister`.
// Each folder is read once: its files are collected into `files` in the same pass, in the
// order the file listing takes them over (the root's, then folder by folder), with their work
// bytes when the lister sums them. A folder that is one of its own ancestors (a link back up
// the tree) is kept in the list but not read. `quit` ends the collection early, as a stop
// does, when the other tree's collection has already ended the run. The lister is ended
// however the collection ends.
RunOutcome CollectTree(const RunRequest& request, const Side& side, TreeFolders& folders,
                       std::atomic<int>& count, FolderScratch& scratch, TreeFiles& files,
                       const std::atomic<bool>* quit, FolderLister& lister) {
    count.store(0);  // the count indexes the lists emptied here
    folders.entries.Clear();
    folders.parent.Clear();
    folders.id.Clear();
    folders.loops.Clear();
    folders.loopLevels.Clear();
    files.list->Clear();
    files.regular.Clear();
    files.slotFiles.Clear();
    files.slotWork.Clear();
    files.problemSlot = -1;
    RunOutcome outcome = lister.Ready() ? kContinue : RunOutcome::OutOfMemory;
    for (int walk = -1; outcome == kContinue && walk < count.load();) {
        const int end = lister.WindowEnd(walk, count.load());
        lister.List(walk, end);
        for (; outcome == kContinue && walk < end; ++walk) {
            outcome = TakeListing(request, side, folders, count, scratch, files, quit, walk,
                                  lister.Listing(walk));
        }
    }
    lister.End();
    return outcome;
}

// CollectTree on a lister of its own, on `threads` threads, summing the work bytes when the
// tree `addsWork`.
RunOutcome CollectTreeOn(const RunRequest& request, const Side& side, TreeFolders& folders,
                         std::atomic<int>& count, FolderScratch& scratch, TreeFiles& files,
                         bool addsWork, int threads) {
    FolderLister lister(request, side.tree, side.root, folders, addsWork, threads);
    return CollectTree(request, side, folders, count, scratch, files, nullptr, lister);
}

// The notes on the loops of one tree, in the order they were found.
void ReportLoops(const RunRequest& request, const Side& side, const TreeFolders& folders) {
    for (std::size_t i = 0; i < folders.loops.size(); ++i) {
        const std::string path = JoinedPath(side.root, folders.entries[folders.loops[i]]);
        char line[kLineCapacity];
        FormatPathLine(line, report::kLinkLoop, path.c_str());
        SendNote(request, {.kind = NoteKind::LinkLoop, .text = line, .path = path.c_str()});
    }
}

// With metadata compared and links followed, the status of every paired Base file is read for
// its metadata anyway: the Base tree's work bytes are then taken from those status calls
// (FlagMetadataDifferences), not from one more call for each file while the tree is listed.
bool WorkFromMetadata(const RunRequest& request) {
    return verifyState().metadataCompared.load() != 0 && request.followLinks;
}

// Phases 1 and 2. On several threads, or with the two trees on different spinning disks, the
// Verify tree is collected beside the Base tree; the outcome is still decided in order, the
// Base tree's first, and the notes on loops come in that order too: the Base tree's, then
// (unless the Base tree ended the run) the Verify tree's. A listed Base tree is there already.
// Each tree is listed on the plan's threads, shared between the two while both are listed: two
// thirds to the Base tree, whose listing also asks for the size of every file, which takes
// about as long again as listing the folders. The threads of the tree listed first then help
// list the other; not on spinning disks, each of which is listed by one thread.
RunOutcome CollectTrees(const RunRequest& request, RunStorage& storage, const Side& base,
                        const Side& verify, const ReadPlan& plan, bool baseListed) {
    VerifyState& s = verifyState();
    s.verifyFolderCount.store(0);
    if (baseListed || (plan.threads <= 1 && !plan.sidesAtOnce)) {
        if (!baseListed) {
            const RunOutcome r = CollectTreeOn(
                request, base, storage.base.folders, s.baseFolderCount, storage.base.scratch,
                storage.base.treeFiles, !WorkFromMetadata(request), plan.threads);
            ReportLoops(request, base, storage.base.folders);
            if (r != kContinue) return Reported(request, r, base, storage.base.scratch);
        }
        const RunOutcome v = CollectTreeOn(request, verify, storage.verify.folders,
                                           s.verifyFolderCount, storage.verify.scratch,
                                           storage.verify.treeFiles, baseListed, plan.threads);
        ReportLoops(request, verify, storage.verify.folders);
        return Reported(request, v, verify, storage.verify.scratch);
    }
    std::atomic<bool> baseEnded{false};
    RunOutcome verifyOutcome = kContinue;
    const int baseThreads = std::max(1, plan.threads * 2 / 3);
    const int verifyThreads = std::max(1, plan.threads - baseThreads);
    FolderLister baseLister(request, base.tree, base.root, storage.base.folders,
                            !WorkFromMetadata(request), baseThreads);
    FolderLister verifyLister(request, verify.tree, verify.root, storage.verify.folders, false,
                              verifyThreads);
    const bool share = !plan.spinning;
    if (share) {
        baseLister.ShareWith(verifyLister);
        verifyLister.ShareWith(baseLister);
    }
    auto collectVerify = [&] {
        verifyOutcome =
            CollectTree(request, verify, storage.verify.folders, s.verifyFolderCount,
                        storage.verify.scratch, storage.verify.treeFiles, &baseEnded, verifyLister);
    };
    std::thread verifySide;
    const bool beside = StartThread(verifySide, [&] {
        collectVerify();
        if (share) baseLister.HelpUntilEnded();
    });
    const RunOutcome baseOutcome =
        CollectTree(request, base, storage.base.folders, s.baseFolderCount, storage.base.scratch,
                    storage.base.treeFiles, nullptr, baseLister);
    if (baseOutcome != kContinue) baseEnded.store(true);
    if (beside) {
        if (share) verifyLister.HelpUntilEnded();
        verifySide.join();
    } else if (baseOutcome == kContinue) {
        collectVerify();  // on this thread, helped by the Base tree's threads
    }
    ReportLoops(request, base, storage.base.folders);
    if (baseOutcome != kContinue) return Reported(request, baseOutcome, base, storage.base.scratch);
    ReportLoops(request, verify, storage.verify.folders);
    return Reported(request, verifyOutcome, verify, storage.verify.scratch);
}

// The slots whose files phase 4 takes over: every folder's, or those before a problem.
int TakenSlots(int folderCount, const TreeFiles& files) {
    return files.problemSlot >= 0 ? files.problemSlot : folderCount + 1;
}

// True when the Verify entry is one that a checksum list cannot hold (see HoldsNoData).
bool VerifyEntryHoldsNoData(const RunRequest& request, const char* entry) {
    char path[kPathCapacity];
    JoinPath(path, sizeof path, request.verifyPath, entry);
    return HoldsNoData(QueryFileKind(path));
}

// True when one of the `count` Verify files from `first` on holds data.
bool AnyHoldsData(const RunRequest& request, RunStorage& storage, int first, int count) {
    const PathList& files = *storage.verify.treeFiles.list;
    for (int i = first; i < first + count; ++i) {
        if (!VerifyEntryHoldsNoData(request, files[i])) return true;
    }
    return false;
}

// Against a checksum list, which has no place for folders without files, a Verify folder
// without a file anywhere below it cannot be told from one that was there when the list was
// made: it is never extra, so that a copy verifies against its own snapshot. Nor is one whose
// files below it all hold no data, which the list does not hold either. Flags, per Verify
// folder, those with a file of data below them; the files of a folder the list implies are
// taken as they are. False when memory ran out.
bool FlagFoldersHoldingFiles(const RunRequest& request, RunStorage& storage, int verifyCount) {
    GrowingArray<unsigned char>& holdsFiles = storage.pairing.folderHoldsFiles;
    if (!holdsFiles.Fill(static_cast<std::size_t>(verifyCount), 0)) return false;
    const TreeFiles& files = storage.verify.treeFiles;
    const int slots = TakenSlots(verifyCount, files);
    int first = files.slotFiles[0];  // the root's files come first, then each folder's in turn
    for (int v = 0; v + 1 < slots; ++v) {
        const int count = files.slotFiles[static_cast<std::size_t>(v) + 1];
        const int at = first;
        first += count;
        if (count == 0 || (storage.pairing.folderMatched[static_cast<std::size_t>(v)] == 0 &&
                           !AnyHoldsData(request, storage, at, count))) {
            continue;
        }
        // The folder and each of its ancestors, up to one already marked.
        for (int f = v; f >= 0 && holdsFiles[static_cast<std::size_t>(f)] == 0;
             f = storage.verify.folders.parent[static_cast<std::size_t>(f)]) {
            holdsFiles[static_cast<std::size_t>(f)] = 1;
        }
    }
    return true;
}

// The last name of an entry.
const char* LastName(const char* entry) {
    const char* slash = std::strrchr(entry, kPathSeparator);
    return slash != nullptr ? slash + 1 : entry;
}

// The notes on a pair whose last names are spelled differently (in case, in Unicode form or in
// both, since they paired), naming the Verify entry: not a problem. A folder renamed is noted
// once, not for every entry below it. Names that do not match as written differ in form; names
// that still differ once both are in one form differ in case.
void NoteNameDiffers(const RunRequest& request, const char* base, const char* verify) {
    const char* baseName = LastName(base);
    const char* verifyName = LastName(verify);
    if (std::strcmp(baseName, verifyName) == 0) return;
    auto note = [&](const char* format, LineKind kind) {
        ReportPath(request, format,
                   {.kind = kind,
                    .root = request.verifyPath,
                    .relative = verify,
                    .baseEntry = base,
                    .verifyEntry = verify});
    };
    if (ComposedName(baseName) != ComposedName(verifyName)) {
        note(report::kCaseDiffers, LineKind::CaseDiffers);
    }
    if (!NamesMatchAsWritten(baseName, verifyName)) {
        note(report::kFormDiffers, LineKind::FormDiffers);
    }
}

// How many folders up each folder of a tree leads, by folder: 0 for a folder that is not a loop.
bool LoopLevelsByFolder(const TreeFolders& folders, int count, GrowingArray<int>& levels) {
    if (!levels.Fill(static_cast<std::size_t>(count), 0)) return false;
    for (std::size_t i = 0; i < folders.loops.size(); ++i) {
        levels[static_cast<std::size_t>(folders.loops[i])] = folders.loopLevels[i];
    }
    return true;
}

// A loop is not read, and is equal only to the same loop: one that leads as many folders up,
// to the folder at the same place in its own tree. Set against anything else (a real folder,
// whose contents a loop would hold if followed, or a loop to another place) the pair is bad,
// and nothing below it is compared. False when memory ran out.
bool PairLoops(const RunRequest& request, RunStorage& storage, int baseCount) {
    VerifyState& s = verifyState();
    if (storage.base.folders.loops.size() == 0 && storage.verify.folders.loops.size() == 0)
        return true;
    GrowingArray<int> baseLevels;
    GrowingArray<int> verifyLevels;
    if (!LoopLevelsByFolder(storage.base.folders, baseCount, baseLevels) ||
        !LoopLevelsByFolder(storage.verify.folders, s.verifyFolderCount.load(), verifyLevels)) {
        return false;
    }
    for (int b = 0; b < baseCount; ++b) {
        const int v = storage.pairing.folderPartner[static_cast<std::size_t>(b)];
        if (v < 0 ||
            baseLevels[static_cast<std::size_t>(b)] == verifyLevels[static_cast<std::size_t>(v)]) {
            continue;
        }
        const char* entry = storage.base.folders.entries[b];
        if (!storage.pairing.loopMismatches.Append(entry, std::strlen(entry))) return false;
        s.badFiles.fetch_add(1);
        ReportPath(request, report::kLinkLoopDiffers,
                   {.kind = LineKind::LinkLoopDiffers,
                    .root = request.verifyPath,
                    .relative = storage.verify.folders.entries[v],
                    .baseEntry = entry,
                    .verifyEntry = storage.verify.folders.entries[v]});
    }
    return true;
}

// The METADATA DIFFERS line of a pair of folders, when metadata is compared and differs.
void ReportFolderMetadata(const RunRequest& request, const char* base, const char* verify) {
    const VerifyState& s = verifyState();
    if (s.metadataCompared.load() == 0) return;
    const std::string baseFolder = JoinedPath(request.basePath, base);
    const std::string verifyFolder = JoinedPath(request.verifyPath, verify);
    MetadataDifference difference;
    if (MetadataDiffers(request, baseFolder.c_str(), verifyFolder.c_str(), true, &difference)) {
        ReportMetadataDifference(request, difference, request.verifyPath, verify, base);
    }
}

// Phase 3: every Base folder paired with at most one Verify folder, matched on `threads`.
RunOutcome MatchFolders(const RunRequest& request, RunStorage& storage, bool baseListed,
                        int threads) {
    VerifyState& s = verifyState();
    const int verifyCount = s.verifyFolderCount.load();
    const PathList& baseFolders = storage.base.folders.entries;
    const PathList& verifyFolders = storage.verify.folders.entries;
    const int baseCount = s.baseFolderCount.load();
    if (!storage.pairing.folderMatched.Fill(static_cast<std::size_t>(verifyCount), 0) ||
        !storage.pairing.folderPartner.Resize(static_cast<std::size_t>(baseCount)) ||
        !storage.matchIndex.Build(verifyFolders, threads)) {
        return RunOutcome::OutOfMemory;
    }
    storage.matchIndex.Pair(baseFolders, storage.pairing.folderPartner.data(),
                            storage.pairing.folderMatched.data(), request.caseSensitive, threads);
    if (!PairLoops(request, storage, baseCount)) return RunOutcome::OutOfMemory;
    const bool anyUncompared = AnyUncompared(storage);
    for (int b = 0; b < baseCount; ++b) {
        const int v = storage.pairing.folderPartner[static_cast<std::size_t>(b)];
        if (v >= 0) {
            NoteNameDiffers(request, baseFolders[b], verifyFolders[v]);
            ReportFolderMetadata(request, baseFolders[b], verifyFolders[v]);
        } else if (!(anyUncompared && BelowUncompared(storage, baseFolders[b]))) {
            s.missingFolders.fetch_add(1);
            ReportPath(request, report::kMissingFolder,
                       {.kind = LineKind::MissingFolder,
                        .root = request.verifyPath,
                        .relative = baseFolders[b],
                        .baseEntry = baseFolders[b]});
        }
        // A folder that either side could not list, and all below it, was never verified.
        if (!(anyUncompared && AtOrBelowUncompared(storage, baseFolders[b])))
            s.foldersVerified.fetch_add(1);
    }
    s.extraFolders.store(0);
    if (baseListed && !FlagFoldersHoldingFiles(request, storage, verifyCount))
        return RunOutcome::OutOfMemory;
    for (int v = 0; v < verifyCount; ++v) {
        if (storage.pairing.folderMatched[static_cast<std::size_t>(v)] != 0 ||
            (baseListed && storage.pairing.folderHoldsFiles[static_cast<std::size_t>(v)] == 0)) {
            continue;
        }
        if (anyUncompared && BelowUncompared(storage, verifyFolders[v])) continue;
        s.extraFolders.fetch_add(1);
        ReportPath(request, report::kExtraFolder,
                   {.kind = LineKind::ExtraFolder,
                    .root = request.verifyPath,
                    .relative = verifyFolders[v],
                    .verifyEntry = verifyFolders[v]});
    }
    return kContinue;
}

// Phase 4: the files collected with the folders are taken over folder by folder, the root's
// first; a folder whose files did not fit ends the run here.
RunOutcome TakeOverFiles(const RunRequest& request, const Side& side, int folderCount,
                         const TreeFiles& files, std::atomic<int>& fileCount, bool addsWork) {
    VerifyState& s = verifyState();
    for (int slot = 0; slot <= folderCount; ++slot) {
        if (slot == files.problemSlot) {
            if (files.problem == kListTooMany) return side.tooManyFiles;
            if (files.problem == kListNoMemory) return RunOutcome::OutOfMemory;
            return ReportTooLong(request, side, files.longPath);
        }
        const std::size_t at = static_cast<std::size_t>(slot);
        if (addsWork) s.totalBytes.store(s.totalBytes.load() + files.slotWork[at]);
        fileCount.store(fileCount.load() + files.slotFiles[at]);
    }
    return kContinue;
}

// Phase 5, the plan: every Base file paired with at most one Verify file. Pairing depends on
// names alone, so the pairs are known before any comparison, and the pool can read ahead while
// the run takes the verdicts in order. The names are matched on `threads`, and the index over
// them is given back once the pairs are known. The number of pairs, or -1 when memory ran out.
int PlanPairs(const RunRequest& request, RunStorage& storage, int threads) {
    VerifyState& s = verifyState();
    ComparePlan& plan = storage.pairing.plan;
    const int baseCount = s.baseFileCount.load();
    const int verifyCount = s.verifyFileCount.load();
    const std::size_t bases = static_cast<std::size_t>(baseCount);
    if (!plan.consumed.Fill(static_cast<std::size_t>(verifyCount), 0) ||
        !plan.first.Resize(bases + 1) || !plan.baseEntry.Resize(bases) ||
        !plan.verifyEntry.Resize(bases) ||
        !storage.matchIndex.Build(storage.verify.files, threads)) {
        return -1;
    }
    // The partner of Base file b lands in verifyEntry[b]; the pairs are then packed in Base
    // order in place, which never writes past the partner still to be read (pairs <= b).
    storage.matchIndex.Pair(storage.base.files, plan.verifyEntry.data(), plan.consumed.data(),
                            request.caseSensitive, threads);
    storage.matchIndex.Release(0);
    int pairs = 0;
    const bool anyUncompared = AnyUncompared(storage);
    for (std::size_t b = 0; b < bases; ++b) {
        plan.first[b] = pairs;
        // What lies below a folder that could not be listed is not compared.
        if (const int v = plan.verifyEntry[b];
            v >= 0 &&
            !(anyUncompared && BelowUncompared(storage, storage.base.files[static_cast<int>(b)]))) {
            plan.baseEntry[static_cast<std::size_t>(pairs)] = static_cast<int>(b);
            plan.verifyEntry[static_cast<std::size_t>(pairs++)] = v;
        }
    }
    plan.first[bases] = pairs;
    plan.finalPairs.End(pairs);
    return pairs;
}

// Reads the metadata of files through the folder of the file last read, opened once while
// the files stay in it. Nothing here allocates: it runs on the helpers of SplitAcross.
class FolderReader {
  public:
    bool Read(const char* path, bool follow, platform::FileMetadata& out) {
        const char* name = LastName(path);
        const std::size_t length = static_cast<std::size_t>(name - path);
        if (!folder_ || length != length_ || std::memcmp(folderPath_, path, length) != 0) {
            folder_.reset();  // closed before the next is opened
            std::memcpy(folderPath_, path, length);
            folderPath_[length] = '\0';
            length_ = length;
            folder_.emplace(length == 0 ? "." : folderPath_);
        }
        return folder_->Read(name, path, follow, out);
    }

  private:
    char folderPath_[kPairPathCapacity];  // with its separator
    std::size_t length_ = 0;
    std::optional<platform::FolderMetadata> folder_;
};

// Phase 5, before any pair is read when metadata is compared: each pair's metadata, on
// `threads`, flagged where it differs, so that the turns need not wait for the status calls.
// When `addsWork`, the work bytes of the Base files are summed into totalBytes from the same
// status calls, and for the files without a pair from their own. False when memory ran out.
constexpr unsigned char kMetadataLooksOther = 1;
constexpr unsigned char kLinkSetSplit = 2;

bool FlagMetadataDifferences(const RunRequest& request, RunStorage& storage, int pairs, int threads,
                             bool addsWork) {
    VerifyState& s = verifyState();
    GrowingArray<unsigned char>& differs = storage.pairing.plan.metadataDiffers;
    if (!differs.Fill(static_cast<std::size_t>(pairs), 0)) return false;
    const bool follow = request.followLinks;
    std::atomic<double> work{0.0};  // sums of whole bytes: the same in any order
    // With links compared, each pair whose Base file has other links, by both identities.
    const bool links = (s.metadataCompared.load() & kMetadataLinks) != 0;
    GrowingArray<LinkedPair> linked;
    if (links && !linked.Fill(static_cast<std::size_t>(pairs), LinkedPair{0, 0, 0, 0, -1})) {
        return false;
    }
    SplitAcross(pairs, threads,
                [&request, &storage, &differs, &linked, &work, links, follow](int first, int end) {
                    char baseFile[kPairPathCapacity];
                    char verifyFile[kPairPathCapacity];
                    // The pairs come folder by folder: each folder is opened once for its files.
                    FolderReader base;
                    FolderReader verify;
                    double part = 0.0;
                    for (int k = first; k < end && !StopRequested(); ++k) {
                        PairPaths(request, storage, k, baseFile, verifyFile);
                        platform::FileMetadata b;
                        platform::FileMetadata v;
                        const bool baseRead = base.Read(baseFile, follow, b);
                        if (baseRead) part += WorkBytesOf(request, b.size);
                        const bool read = baseRead && verify.Read(verifyFile, follow, v);
                        const std::size_t at = static_cast<std::size_t>(k);
                        differs[at] = read && MetadataDiffers(request, b, v, baseFile, verifyFile,
                                                              false, nullptr)
                                          ? kMetadataLooksOther
                                          : 0;
                        if (read && links && b.links > 1) {
                            linked[at] = {b.device, b.inode, v.device, v.inode, k};
                        }
                    }
                    work.fetch_add(part);
                });
    if (addsWork) {
        const ComparePlan& plan = storage.pairing.plan;
        const int baseCount = s.baseFileCount.load();
        for (int b = 0; b < baseCount; ++b) {
            const std::size_t at = static_cast<std::size_t>(b);
            if (plan.first[at + 1] != plan.first[at]) continue;  // paired: summed above
            const std::string path = JoinedPath(request.basePath, storage.base.files[b]);
            work.fetch_add(WorkBytesOf(request, platform::FileSizeAt(path.c_str())));
        }
        s.totalBytes.store(s.totalBytes.load() + work.load());
        s.workEstimate.store(s.baseFileCount.load() * 200000.0 + s.totalBytes.load());
    }
    if (links) {
        std::size_t count = 0;
        for (std::size_t at = 0; at < linked.size(); ++at) {
            if (linked[at].pair >= 0) linked[count++] = linked[at];
        }
        FlagBrokenLinkSets(linked.data(), count, differs.data(), kLinkSetSplit);
    }
    return true;
}

// The METADATA DIFFERS line of pair k, found identical, when its metadata was flagged.
void ReportPairMetadata(const RunRequest& request, RunStorage& storage, int k,
                        const char* baseEntry, const char* verifyEntry) {
    const VerifyState& s = verifyState();
    if (s.metadataCompared.load() == 0) return;
    const unsigned char flags = storage.pairing.plan.metadataDiffers[static_cast<std::size_t>(k)];
    if (flags == 0) return;
    char baseFile[kPairPathCapacity];
    char verifyFile[kPairPathCapacity];
    PairPaths(request, storage, k, baseFile, verifyFile);
    const bool follow = request.followLinks;
    platform::FileMetadata b;
    platform::FileMetadata v;
    if (!platform::ReadFileMetadata(baseFile, follow, b) ||
        !platform::ReadFileMetadata(verifyFile, follow, v)) {
        return;
    }
    MetadataDifference difference;
    const bool differs = MetadataDiffers(request, b, v, baseFile, verifyFile, false, &difference);
    // The Base file's links, against the Verify file's: the set it belonged to is split.
    if ((flags & kLinkSetSplit) != 0) {
        difference.Add("links", std::to_string(b.links), std::to_string(v.links));
    }
    if (differs || (flags & kLinkSetSplit) != 0) {
        ReportMetadataDifference(request, difference, request.verifyPath, verifyEntry, baseEntry);
    }
}

// Phase 5, the turns of the Base files in order. pool is null when the run compares each
// pair itself, through `spinning` when it reads a spinning disk, otherwise through `work`.
// False when a stop request ends the run.
bool TakeTurns(const RunRequest& request, RunStorage& storage, ComparePool* pool,
               SpinningReader* spinning, PairWork work) {
    VerifyState& s = verifyState();
    const ComparePlan& plan = storage.pairing.plan;
    const int baseCount = s.baseFileCount.load();
    const bool anyUncompared = AnyUncompared(storage);
    for (int b = 0; b < baseCount; ++b) {
        if (StopRequested()) return false;
        // The turn of this file has begun; one in a folder that either side could not list is
        // never compared, and never counted verified.
        const bool uncompared = anyUncompared && BelowUncompared(storage, storage.base.files[b]);
        if (!uncompared) s.filesVerified.fetch_add(1);
        const std::size_t at = static_cast<std::size_t>(b);
        for (int k = plan.first[at]; k < plan.first[at + 1]; ++k) {
            const CompareResult result =
                pool != nullptr                     ? pool->Result(k)
                : ProvenBefore(request, storage, k) ? CompareResult{Verdict::Equal, 0}
                : spinning != nullptr               ? ComparePair(request, storage, k, 0, spinning)
                                                    : work(request, storage, k, 0);
            const char* verifyEntry =
                storage.verify.files[plan.verifyEntry[static_cast<std::size_t>(k)]];
            NoteNameDiffers(request, storage.base.files[b], verifyEntry);
            if (result.sameFile || result.verdict != Verdict::Equal) {
                char baseFile[kPairPathCapacity];
                char verifyFile[kPairPathCapacity];
                PairPaths(request, storage, k, baseFile, verifyFile);
                if (result.sameFile)
                    NoteSameFile(request, verifyEntry, storage.base.files[b], verifyFile);
                // The line names the Verify file that was compared, in its own spelling.
                if (result.verdict != Verdict::Equal) {
                    ReportBadFile(request, result, verifyEntry, storage.base.files[b], baseFile,
                                  verifyFile);
                }
            }
            // A comparison that a stop request cut short never counts towards a completed run,
            // nor as a pair found identical.
            if (StopRequested()) return false;
            if (result.verdict == Verdict::Equal && !result.sameFile) {
                SendIdentical(request,
                              {.baseEntry = storage.base.files[b], .verifyEntry = verifyEntry});
                ReportPairMetadata(request, storage, k, storage.base.files[b], verifyEntry);
            }
        }
        if (plan.first[at] == plan.first[at + 1] && !uncompared) {
            s.missingFiles.fetch_add(1);
            ReportPath(request, report::kMissingFile,
                       {.kind = LineKind::MissingFile,
                        .root = request.verifyPath,
                        .relative = storage.base.files[b],
                        .baseEntry = storage.base.files[b]});
        }
    }
    return true;
}

// The Base files reported missing, in Base order.
std::vector<int> MissingFiles(RunStorage& storage) {
    VerifyState& s = verifyState();
    const ComparePlan& plan = storage.pairing.plan;
    const bool anyUncompared = AnyUncompared(storage);
    std::vector<int> missing;
    const int baseCount = s.baseFileCount.load();
    for (int b = 0; b < baseCount; ++b) {
        const std::size_t at = static_cast<std::size_t>(b);
        if (plan.first[at] == plan.first[at + 1] &&
            !(anyUncompared && BelowUncompared(storage, storage.base.files[b]))) {
            missing.push_back(b);
        }
    }
    return missing;
}

// The note on a moved file, after the lines of its pair: the Verify file, then the path its
// MISSING FILE line named.
void NoteMovedFile(const RunRequest& request, RunStorage& storage, int base, int verify) {
    VerifyState& s = verifyState();
    const std::string path = JoinedPath(request.verifyPath, storage.verify.files[verify]);
    const std::string from = JoinedPath(request.verifyPath, storage.base.files[base]);
    char shownPath[kLineCapacity];
    char shownFrom[kLineCapacity];
    FormatPathLine(shownPath, "%s", path.c_str());
    FormatPathLine(shownFrom, "%s", from.c_str());
    const std::string format = report::kMovedFile;
    const std::size_t first = format.find("%s");
    const std::size_t second = format.find("%s", first + 2);
    const std::string line = format.substr(0, first) + shownPath +
                             format.substr(first + 2, second - first - 2) + shownFrom +
                             format.substr(second + 2);
    s.movedFiles.fetch_add(1);
    SendProblem(request, {.kind = LineKind::MovedFile,
                          .text = line.c_str(),
                          .root = request.verifyPath,
                          .relative = storage.verify.files[verify],
                          .path = path.c_str(),
                          .fromPath = from.c_str(),
                          .baseEntry = storage.base.files[base],
                          .verifyEntry = storage.verify.files[verify]});
}

// The extra files, in Verify order, each followed by the note of a move where a missing file's
// content is what it holds. With moves allowed, a moved file counts as moved: neither missing
// nor extra. `moves` gets each move as its Verify file, then its Base file. False when a stop
// request ended the search for moves.
bool ReportExtraFiles(const RunRequest& request, RunStorage& storage, bool baseListed,
                      std::vector<int>& moves) {
    VerifyState& s = verifyState();
    const int verifyCount = s.verifyFileCount.load();
    const bool anyUncompared = AnyUncompared(storage);
    std::vector<int> extra;
    for (int v = 0; v < verifyCount; ++v) {
        if (storage.pairing.plan.consumed[static_cast<std::size_t>(v)] != 0) continue;
        if (anyUncompared && BelowUncompared(storage, storage.verify.files[v])) continue;
        // Against a list, an entry without data is one the list could not have held.
        if (baseListed && VerifyEntryHoldsNoData(request, storage.verify.files[v])) {
            s.noDataEntries.fetch_add(1);
            continue;
        }
        extra.push_back(v);
    }
    std::vector<int> movedFrom;
    if (!FindMoves(request, storage, MissingFiles(storage), extra, baseListed, movedFrom))
        return false;
    const bool allowMoves = request.allowMoves;
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const int v = extra[i];
        const bool moved = movedFrom[i] >= 0;
        if (!(moved && allowMoves)) s.extraFiles.fetch_add(1);
        ReportPath(request, report::kExtraFile,
                   {.kind = LineKind::ExtraFile,
                    .root = request.verifyPath,
                    .relative = storage.verify.files[v],
                    .verifyEntry = storage.verify.files[v]});
        if (!moved) continue;
        NoteMovedFile(request, storage, movedFrom[i], v);
        if (allowMoves) s.missingFiles.fetch_sub(1);
    }
    for (std::size_t i = 0; i < extra.size(); ++i) {
        if (movedFrom[i] < 0) continue;
        moves.push_back(extra[i]);
        moves.push_back(movedFrom[i]);
    }
    return true;
}

// Every folder above `entry`, as its entry, into `folders`.
void AddAncestors(const char* entry, std::unordered_set<std::string>& folders) {
    const std::string path = entry;
    for (std::size_t at = path.find(kPathSeparator); at != std::string::npos;
         at = path.find(kPathSeparator, at + 1)) {
        folders.insert(path.substr(0, at));
    }
}

// With moves allowed, a missing or extra folder that held files, every one of them moved, is
// part of the move: it counts as neither missing nor extra. `moves` holds each move as its
// Verify file, then its Base file.
void CountMovedFolders(RunStorage& storage, bool baseListed, const std::vector<int>& moves) {
    VerifyState& s = verifyState();
    if (moves.empty()) return;
    std::unordered_set<int> sources;
    std::unordered_set<int> targets;
    for (std::size_t i = 0; i + 1 < moves.size(); i += 2) {
        targets.insert(moves[i]);
        sources.insert(moves[i + 1]);
    }
    // Per tree: the folders above a moved file, and those above a file that did not move.
    auto folders = [](const PathList& files, const std::unordered_set<int>& moved,
                      std::unordered_set<std::string>& withMoved,
                      std::unordered_set<std::string>& withOther) {
        for (int f = 0; f < files.Count(); ++f) {
            AddAncestors(files[f], moved.count(f) != 0 ? withMoved : withOther);
        }
    };
    std::unordered_set<std::string> baseMoved, baseOther, verifyMoved, verifyOther;
    folders(storage.base.files, sources, baseMoved, baseOther);
    folders(storage.verify.files, targets, verifyMoved, verifyOther);
    const bool anyUncompared = AnyUncompared(storage);
    auto movedAway = [&](const std::unordered_set<std::string>& withMoved,
                         const std::unordered_set<std::string>& withOther, const char* folder) {
        return withMoved.count(folder) != 0 && withOther.count(folder) == 0 &&
               !(anyUncompared && BelowUncompared(storage, folder));
    };
    const int baseCount = s.baseFolderCount.load();
    for (int b = 0; b < baseCount; ++b) {
        if (storage.pairing.folderPartner[static_cast<std::size_t>(b)] < 0 &&
            movedAway(baseMoved, baseOther, storage.base.folders.entries[b])) {
            s.missingFolders.fetch_sub(1);
        }
    }
    const int verifyCount = s.verifyFolderCount.load();
    for (int v = 0; v < verifyCount; ++v) {
        const std::size_t at = static_cast<std::size_t>(v);
        if (storage.pairing.folderMatched[at] != 0 ||
            (baseListed && storage.pairing.folderHoldsFiles[at] == 0))
            continue;
        if (movedAway(verifyMoved, verifyOther, storage.verify.folders.entries[v])) {
            s.extraFolders.fetch_sub(1);
        }
    }
}

// A spinning disk's pairs are compared through one reader; a listed Base tree has no Base
// bytes to read, and its pairs go to `work` on the plan's threads like any other.
RunOutcome CompareAllFiles(const RunRequest& request, RunStorage& storage, const ReadPlan& plan,
                           PairWork work, bool baseListed) {
    const int pairs = PlanPairs(request, storage, plan.threads);
    if (pairs < 0) return RunOutcome::OutOfMemory;
    if (verifyState().metadataCompared.load() != 0 &&
        !FlagMetadataDifferences(request, storage, pairs, plan.threads,
                                 !baseListed && WorkFromMetadata(request))) {
        return RunOutcome::OutOfMemory;
    }
    bool completed;
    if (!baseListed && plan.spinning && pairs > 0 && !request.quickCheck) {
        SpinningReader reader(plan.sidesAtOnce);
        completed = TakeTurns(request, storage, nullptr, &reader, work);
    } else if (plan.threads <= 1 || pairs == 0) {
        completed = TakeTurns(request, storage, nullptr, nullptr, work);
    } else {
        if (!storage.pairing.plan.verdict.Resize(static_cast<std::size_t>(pairs))) {
            return RunOutcome::OutOfMemory;
        }
        ComparePool pool(request, storage, plan.threads, pairs, work);
        completed =
            TakeTurns(request, storage, pool.Started() > 0 ? &pool : nullptr, nullptr, work);
    }
    return completed ? kContinue : RunOutcome::StoppedByUser;
}

// The five phases. With the Base tree listed, the work bytes are the Verify side's, since the
// Verify files are the ones read; `listed`, when given, is called once the files are listed.
RunOutcome RunTrees(const RunRequest& request, RunStorage& storage, PairWork work, bool baseListed,
                    void (*listed)(RunStorage& storage)) {
    VerifyState& s = verifyState();
    const Side base = BaseSide(request, storage);
    const Side verify = VerifySide(request, storage);

    const ReadPlan plan = ChooseReadPlan(request);
    s.scanningFolders.store(1);
    s.unreadableFolders.store(0);
    ClearUncompared(storage, baseListed);
    storage.pairing.loopMismatches.Clear();
    const RunOutcome collected = CollectTrees(request, storage, base, verify, plan, baseListed);
    // The folders that could not be listed and the entries too long are named before the run
    // goes on or ends; those of the Verify tree only when its collection was not cut short by
    // the Base tree's end.
    ReportUnlisted(request, base);
    ReportTooLongEntries(request, base);
    if (collected == kContinue || collected == verify.unreadable) {
        ReportUnlisted(request, verify);
        ReportTooLongEntries(request, verify);
    }
    if (collected != kContinue) return collected;

    s.matchingFolders.store(1);
    s.scanningFolders.store(0);
    s.missingFolders.store(0);
    s.badFiles.store(0);  // a folder set against a loop that is not its own counts as bad
    if (RunOutcome r = MatchFolders(request, storage, baseListed, plan.threads); r != kContinue)
        return r;

    s.matchingFolders.store(0);
    s.listingFiles.store(1);
    if (!baseListed) {
        if (RunOutcome r = TakeOverFiles(request, base, s.baseFolderCount.load(),
                                         storage.base.treeFiles, s.baseFileCount, true);
            r != kContinue) {
            return r;
        }
    }
    if (RunOutcome r = TakeOverFiles(request, verify, s.verifyFolderCount.load(),
                                     storage.verify.treeFiles, s.verifyFileCount, baseListed);
        r != kContinue) {
        return r;
    }

    if (listed != nullptr) listed(storage);
    s.listingFiles.store(0);
    StartComparing();
    s.missingFiles.store(0);
    s.unreadableFiles.store(0);
    CountTooLongFiles(storage);
    if (RunOutcome r = CompareAllFiles(request, storage, plan, work, baseListed); r != kContinue)
        return r;

    s.extraFiles.store(0);
    std::vector<int> moves;
    if (!ReportExtraFiles(request, storage, baseListed, moves)) return RunOutcome::StoppedByUser;
    if (request.allowMoves) CountMovedFolders(storage, baseListed, moves);

    s.comparingFiles.store(0);
    // A folder that could not be listed (only when the run goes on past it) is a problem too.
    s.totalErrors.store(s.badFiles.load() + s.extraFiles.load() + s.missingFiles.load() +
                        s.extraFolders.load() + s.missingFolders.load() +
                        s.unreadableFolders.load());
    return RunOutcome::Completed;
}

}  // namespace

void StartComparing() {
    VerifyState& s = verifyState();
    s.compareStartOffset.store(static_cast<int>(std::time(nullptr) - s.startTime.load()));
    s.comparingFiles.store(1);
    s.workEstimate.store(s.baseFileCount.load() * 200000.0 + s.totalBytes.load());
}

void CountTooLongFiles(RunStorage& storage) {
    VerifyState& s = verifyState();
    for (const TooLongEntries* tooLong : {&storage.base.tooLong, &storage.verify.tooLong}) {
        for (std::size_t i = 0; i < tooLong->folder.size(); ++i) {
            if (tooLong->folder[i] != 0) continue;
            s.badFiles.fetch_add(1);
            s.unreadableFiles.fetch_add(1);
        }
    }
}

RunOutcome VerifyFolderTrees(const RunRequest& request, RunStorage& storage) {
    return RunTrees(request, storage, ComparePooledPair, false, nullptr);
}

RunOutcome VerifyListedBase(const RunRequest& request, RunStorage& storage, PairWork work,
                            void (*listed)(RunStorage& storage)) {
    return RunTrees(request, storage, work, true, listed);
}

RunOutcome CollectBaseTree(const RunRequest& request, RunStorage& storage, int threads) {
    VerifyState& s = verifyState();
    const Side base = BaseSide(request, storage);
    s.scanningFolders.store(1);
    s.unreadableFolders.store(0);
    ClearUncompared(storage);
    const RunOutcome collected =
        CollectTreeOn(request, base, storage.base.folders, s.baseFolderCount, storage.base.scratch,
                      storage.base.treeFiles, true, threads);
    ReportLoops(request, base, storage.base.folders);
    ReportUnlisted(request, base);
    ReportTooLongEntries(request, base);
    if (collected != kContinue) return Reported(request, collected, base, storage.base.scratch);
    s.scanningFolders.store(0);
    s.listingFiles.store(1);
    const RunOutcome r = TakeOverFiles(request, base, s.baseFolderCount.load(),
                                       storage.base.treeFiles, s.baseFileCount, true);
    if (r == kContinue) s.listingFiles.store(0);
    return r;
}
