// The ledger of a run of two folders: what it records, and what it need not read again.
#include "ledger_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "file_compare.h"
#include "input_file.h"
#include "own_entry.h"
#include "path_text.h"
#include "run_report.h"
#include "verify_state.h"

namespace {

LedgerRun* installed = nullptr;

ledger::FileStamp StampOf(const std::string& path) {
    const platform::FileStamp stamp = platform::StampAt(path.c_str());
    return {stamp.size, stamp.mtimeNs};
}

}  // namespace

LedgerRun::LedgerRun(RunSink& printer, ledger::Ledger& ledger, const char* base, const char* verify)
    : printer_(printer),
      ledger_(ledger),
      base_(base),
      verify_(verify),
      startedNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count()),
      writer_([this] { Write(); }) {}

LedgerRun::~LedgerRun() { Drain(); }

// After the run (ReadByAge's reports) the writer is gone: the caller records itself.
void LedgerRun::Queue(Entry::Kind kind, const char* baseEntry, const char* verifyEntry) {
    Entry entry{kind, baseEntry, verifyEntry != nullptr ? verifyEntry : ""};
    {
        const std::lock_guard<std::mutex> hold(queueLock_);
        if (!draining_) {
            queue_.push_back(std::move(entry));
            queued_.notify_one();
            return;
        }
    }
    if (!recorded_.load()) return;
    Stamp(entry);
    Record(entry);
}

void LedgerRun::Stamp(Entry& entry) const {
    if (entry.kind == Entry::Kind::Gone) return;
    entry.base = StampOf(JoinedPath(base_.c_str(), entry.baseEntry.c_str()));
    entry.verify = StampOf(JoinedPath(verify_.c_str(), entry.verifyEntry.c_str()));
}

void LedgerRun::Write() {
    std::vector<Entry> taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(queueLock_);
            queued_.wait(hold, [this] { return draining_ || !queue_.empty(); });
            if (queue_.empty()) return;
            taken.swap(queue_);
        }
        // The stamps are status calls that wait on the file system: asked on a few threads,
        // then written in order.
        const std::size_t helpers = std::min<std::size_t>(4, taken.size() / 64);
        std::vector<std::thread> stampers;
        for (std::size_t h = 0; h < helpers; ++h) {
            stampers.emplace_back([this, &taken, h, helpers] {
                for (std::size_t i = h; i < taken.size(); i += helpers + 1) Stamp(taken[i]);
            });
        }
        for (std::size_t i = helpers; i < taken.size(); i += helpers + 1) Stamp(taken[i]);
        for (std::thread& stamper : stampers) stamper.join();
        for (const Entry& entry : taken) {
            if (recorded_.load()) Record(entry);
        }
        taken.clear();
    }
}

void LedgerRun::Drain() {
    {
        const std::lock_guard<std::mutex> hold(queueLock_);
        draining_ = true;
    }
    queued_.notify_one();
    if (writer_.joinable()) writer_.join();
}

void LedgerRun::LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany,
                         std::string noteOne) {
    for (ledger::FileRecord& file : files) {
        if (!file.copyStamp) continue;
        std::string path = file.path;
        const auto [at, added] = proven_.try_emplace(std::move(path));
        if (added) at->second.record = std::move(file);
    }
    noteMany_ = std::move(noteMany);
    noteOne_ = std::move(noteOne);
}

void LedgerRun::Budget(std::chrono::steady_clock::time_point deadline) {
    budgeted_ = true;
    deadline_ = deadline;
}

void LedgerRun::Install(LedgerRun* run, RunRequest& request) {
    installed = run;
    if (run != nullptr) run->request_ = &request;
    request.pairAlreadyProven =
        run != nullptr && (run->budgeted_ || !run->proven_.empty()) ? AlreadyProven : nullptr;
}

const ledger::FileRecord* LedgerRun::Unchanged(const char* baseEntry, const char* verifyEntry,
                                               ledger::FileStamp& base,
                                               ledger::FileStamp& verify) const {
    base = StampOf(JoinedPath(base_.c_str(), baseEntry));
    verify = StampOf(JoinedPath(verify_.c_str(), verifyEntry));
    const auto found = proven_.find(baseEntry);
    if (found == proven_.end()) return nullptr;
    const ledger::FileRecord& record = found->second.record;
    if (base.size < 0 || record.stamp != base || record.copyStamp != verify) return nullptr;
    return &record;
}

// On any of the run's threads, before the pair is read: the map is only read, and the
// stamps asked of the file system.
bool LedgerRun::AlreadyProven(const char* baseEntry, const char* verifyEntry) {
    LedgerRun& run = *installed;
    ledger::FileStamp base;
    ledger::FileStamp verify;
    if (run.budgeted_) {
        // A pair proven before waits for ReadByAge; any other is read while the budget lasts.
        const bool proven = run.proven_.count(baseEntry) != 0 &&
                            run.Unchanged(baseEntry, verifyEntry, base, verify) != nullptr;
        if (!proven && std::chrono::steady_clock::now() < run.deadline_) return false;
        if (!proven) base = StampOf(JoinedPath(run.base_.c_str(), baseEntry));
        {
            const std::lock_guard<std::mutex> hold(run.deferredLock_);
            if (proven) {
                run.deferred_.emplace_back(baseEntry, verifyEntry);
            } else {
                run.unread_.insert(baseEntry);
                run.filesLeft_.fetch_add(1);
                run.bytesLeft_.fetch_add(base.size > 0 ? base.size : 0);
            }
        }
        verifyState().bytesCompared.fetch_add(base.size > 0 ? static_cast<double>(base.size) : 0);
        return true;
    }
    const auto found = run.proven_.find(baseEntry);
    if (found == run.proven_.end()) return false;
    if (run.Unchanged(baseEntry, verifyEntry, base, verify) == nullptr) return false;
    found->second.leftOut.store(true, std::memory_order_relaxed);
    run.leftOut_.fetch_add(1);
    const double work =
        run.request_->quickCheck && base.size > 10000 ? 10000.0 : static_cast<double>(base.size);
    verifyState().bytesCompared.fetch_add(work);
    return true;
}

SinkAnswer LedgerRun::Begin(const BeginEvent& event) { return printer_.Begin(event); }
// A pair found to differ is proven no more, and a Base file whose copy is gone leaves the
// ledger: neither is left out of a later run, nor counted as proven.
SinkAnswer LedgerRun::Problem(const ProblemEvent& event) {
    if (event.baseEntry != nullptr && event.kind == LineKind::BadFile &&
        event.verifyEntry != nullptr) {
        Queue(Entry::Kind::Differs, event.baseEntry, event.verifyEntry);
    } else if (event.baseEntry != nullptr && event.kind == LineKind::MissingFile) {
        Queue(Entry::Kind::Gone, event.baseEntry, nullptr);
    }
    const SinkAnswer answer = printer_.Problem(event);
    return !recorded_.load() && answer == SinkAnswer::Continue ? SinkAnswer::Stop : answer;
}
SinkAnswer LedgerRun::Note(const NoteEvent& event) { return printer_.Note(event); }

// On the run's own thread, in order; the event goes on to the printer as every other does. A
// pair left out keeps its proof as it was; a pair read and found identical goes to the writer,
// which records it with the stamps of both sides, unless a side was written since the run
// began: then what was read may not be what the stamp tells of.
SinkAnswer LedgerRun::Identical(const IdenticalEvent& event) {
    // A pair left out was found unchanged just before its turn (the pool's hand-over orders the
    // flag before this event).
    const auto found = proven_.find(event.baseEntry);
    bool record = found == proven_.end() || !found->second.leftOut.load(std::memory_order_relaxed);
    if (record && budgeted_) {
        const std::lock_guard<std::mutex> hold(deferredLock_);
        record = unread_.count(event.baseEntry) == 0;  // never read
    }
    if (record) Queue(Entry::Kind::Identical, event.baseEntry, event.verifyEntry);
    const SinkAnswer passed = printer_.Identical(event);
    return recorded_.load() ? passed : SinkAnswer::Stop;
}

// On the writer thread.
void LedgerRun::Record(const Entry& entry) {
    const char* baseEntry = entry.baseEntry.c_str();
    if (entry.kind == Entry::Kind::Gone) {
        if (!ledger_.Forget(entry.baseEntry)) recorded_.store(false);
        return;
    }
    const ledger::FileStamp& base = entry.base;
    const ledger::FileStamp& verify = entry.verify;
    if (entry.kind == Entry::Kind::Differs) {
        if (!ledger_.RecordUnproven(entry.baseEntry, base, verify, {})) recorded_.store(false);
        return;
    }
    // A pair whose proof already says what it is now keeps that proof.
    const auto found = proven_.find(entry.baseEntry);
    if (found != proven_.end() && base.size >= 0 && found->second.record.stamp == base &&
        found->second.record.copyStamp == verify) {
        return;
    }
    RecordIdentical(baseEntry, base, verify);
}

void LedgerRun::RecordIdentical(const char* baseEntry, const ledger::FileStamp& base,
                                const ledger::FileStamp& verify) {
    if (base.size < 0 || verify.size < 0 || base.mtimeNs >= startedNs_ ||
        verify.mtimeNs >= startedNs_) {
        return;
    }
    if (!ledger_.RecordProven(baseEntry, base, verify, {})) recorded_.store(false);
}

void LedgerRun::ReadByAge() {
    Drain();
    std::vector<std::pair<std::string, std::string>> pairs;
    {
        const std::lock_guard<std::mutex> hold(deferredLock_);
        pairs.swap(deferred_);
    }
    auto provenAt = [this](const std::string& entry) { return proven_.at(entry).record.proven; };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return provenAt(a.first) < provenAt(b.first);
    });
    VerifyState& s = verifyState();
    for (const auto& [baseEntry, verifyEntry] : pairs) {
        const std::string baseFile = JoinedPath(base_.c_str(), baseEntry.c_str());
        const std::string verifyFile = JoinedPath(verify_.c_str(), verifyEntry.c_str());
        if (std::chrono::steady_clock::now() >= deadline_ || StopRequested() || !recorded_) {
            filesLeft_.fetch_add(1);
            bytesLeft_.fetch_add(proven_.at(baseEntry).record.stamp.size);
            continue;
        }
        // The stamps before the read: a side written while it is read is not recorded.
        ledger::FileStamp base;
        ledger::FileStamp verify;
        const bool unchanged =
            Unchanged(baseEntry.c_str(), verifyEntry.c_str(), base, verify) != nullptr;
        const CompareResult result =
            CompareFilesWithReason(*request_, baseFile.c_str(), verifyFile.c_str());
        if (result.verdict == Verdict::Equal) {
            ledger::FileStamp baseAfter;
            ledger::FileStamp verifyAfter;
            Unchanged(baseEntry.c_str(), verifyEntry.c_str(), baseAfter, verifyAfter);
            // One file on both sides proves nothing about the copy.
            if (unchanged && !result.sameFile && baseAfter == base && verifyAfter == verify) {
                if (!ledger_.RecordProven(baseEntry, base, verify, {})) recorded_.store(false);
            }
            continue;
        }
        ReportBadFile(*request_, result, verifyEntry.c_str(), baseEntry.c_str(), baseFile.c_str(),
                      verifyFile.c_str());
        s.totalErrors.fetch_add(1);
    }
}

void LedgerRun::Finish() {
    if (!held_) return;
    held_ = false;
    heldEnd_.text = heldText_.c_str();
    Close(heldEnd_);
}

void LedgerRun::End(const EndEvent& event) {
    Drain();
    if (budgeted_ && event.outcome == RunOutcome::Completed) {
        held_ = true;
        heldEnd_ = event;
        heldText_ = event.text;
        return;
    }
    Close(event);
}

void LedgerRun::Close(const EndEvent& event) {
    if (budgeted_) {
        printer_.Note({.kind = NoteKind::LedgerFiles,
                       .text = "NOTE: PAIRS READ LEAST RECENTLY PROVEN FIRST, AS THE BUDGET "
                               "ALLOWED ....."});
        if (const std::int64_t files = filesLeft_.load(); files > 0) {
            char left[256];
            std::snprintf(left, sizeof left,
                          "NOTE: %lld FILES (%lld BYTES) LEFT FOR A LATER RUN, THE BUDGET SPENT "
                          ".....",
                          static_cast<long long>(files), static_cast<long long>(bytesLeft_.load()));
            printer_.Note({.kind = NoteKind::LedgerFiles,
                           .text = left,
                           .count = static_cast<std::uint64_t>(files)});
        }
    }
    if (const std::int64_t count = leftOut_.load(); count > 0) {
        char line[512];
        std::snprintf(line, sizeof line, count == 1 ? noteOne_.c_str() : noteMany_.c_str(),
                      static_cast<long long>(count));
        printer_.Note({.kind = NoteKind::LedgerFiles,
                       .text = line,
                       .count = static_cast<std::uint64_t>(count)});
    }
    // A run that the ledger ended (a full disk) was not stopped by its user.
    EndEvent ending = event;
    if (!recorded_.load())
        ending.text = "VERIFICATION ENDED - THE LEDGER COULD NOT BE WRITTEN .....";
    printer_.End(ending);
}

void NoteLedgerFiles(RunRequest& request, const char* path, const char* base, const char* verify,
                     char (&entries)[RunRequest::kOwnFiles][kPathCapacity]) {
    static_assert(RunRequest::kOwnFiles == 6);
    const char* suffixes[] = {"", "-wal", "-shm"};
    for (int i = 0; i < 3; ++i) {
        request.ownEntries[i] = EntryInTree(path, base, suffixes[i], entries[i]);
        request.ownTrees[i] = OwnTree::Base;
        request.ownEntries[3 + i] = EntryInTree(path, verify, suffixes[i], entries[3 + i]);
        request.ownTrees[3 + i] = OwnTree::Verify;
    }
}
