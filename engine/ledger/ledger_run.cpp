// The ledger of a run of two folders: what it records, and what it need not read again.
#include "ledger_run.h"

#include <chrono>
#include <cstdio>

#include "input_file.h"
#include "path_text.h"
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
                     .count()) {}

void LedgerRun::LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany,
                         std::string noteOne) {
    for (ledger::FileRecord& file : files) {
        if (!file.copyStamp) continue;
        std::string path = file.path;
        proven_.emplace(std::move(path), std::move(file));
    }
    noteMany_ = std::move(noteMany);
    noteOne_ = std::move(noteOne);
}

void LedgerRun::Install(LedgerRun* run) {
    installed = run;
    verifyState().pairAlreadyProven =
        run != nullptr && !run->proven_.empty() ? AlreadyProven : nullptr;
}

const ledger::FileRecord* LedgerRun::Unchanged(const char* baseEntry, const char* verifyEntry,
                                               ledger::FileStamp& base,
                                               ledger::FileStamp& verify) const {
    base = StampOf(JoinedPath(base_.c_str(), baseEntry));
    verify = StampOf(JoinedPath(verify_.c_str(), verifyEntry));
    const auto found = proven_.find(baseEntry);
    if (found == proven_.end()) return nullptr;
    const ledger::FileRecord& record = found->second;
    if (base.size < 0 || record.stamp != base || record.copyStamp != verify) return nullptr;
    return &record;
}

// On any of the run's threads, before the pair is read: the map is only read, and the
// stamps asked of the file system.
bool LedgerRun::AlreadyProven(const char* baseEntry, const char* verifyEntry) {
    LedgerRun& run = *installed;
    const auto found = run.proven_.find(baseEntry);
    if (found == run.proven_.end()) return false;
    ledger::FileStamp base;
    ledger::FileStamp verify;
    if (run.Unchanged(baseEntry, verifyEntry, base, verify) == nullptr) return false;
    run.leftOut_.fetch_add(1);
    const double work = verifyState().quickCheck.load() != 0 && base.size > 10000
                            ? 10000.0
                            : static_cast<double>(base.size);
    verifyState().bytesCompared.fetch_add(work);
    return true;
}

SinkAnswer LedgerRun::Begin(const BeginEvent& event) { return printer_.Begin(event); }
// A pair found to differ is proven no more, and a Base file whose copy is gone leaves the
// ledger: neither is left out of a later run, nor counted as proven.
SinkAnswer LedgerRun::Problem(const ProblemEvent& event) {
    if (event.baseEntry != nullptr && event.kind == LineKind::BadFile &&
        event.verifyEntry != nullptr) {
        const ledger::FileStamp base = StampOf(JoinedPath(base_.c_str(), event.baseEntry));
        const ledger::FileStamp verify = StampOf(JoinedPath(verify_.c_str(), event.verifyEntry));
        if (!ledger_.RecordUnproven(event.baseEntry, base, verify, {})) recorded_.store(false);
    } else if (event.baseEntry != nullptr && event.kind == LineKind::MissingFile) {
        if (!ledger_.Forget(event.baseEntry)) recorded_.store(false);
    }
    const SinkAnswer answer = printer_.Problem(event);
    return !recorded_.load() && answer == SinkAnswer::Continue ? SinkAnswer::Stop : answer;
}
SinkAnswer LedgerRun::Note(const NoteEvent& event) { return printer_.Note(event); }

// On the run's own thread, in order. A pair left out keeps its proof as it was; a pair read
// and found identical is recorded with the stamps of both sides, unless a side was written
// since the run began: then what was read may not be what the stamp tells of.
SinkAnswer LedgerRun::Identical(const IdenticalEvent& event) {
    ledger::FileStamp base;
    ledger::FileStamp verify;
    if (Unchanged(event.baseEntry, event.verifyEntry, base, verify) != nullptr) {
        return SinkAnswer::Continue;
    }
    if (base.size < 0 || verify.size < 0 || base.mtimeNs >= startedNs_ ||
        verify.mtimeNs >= startedNs_) {
        return SinkAnswer::Continue;
    }
    if (!ledger_.RecordProven(event.baseEntry, base, verify, {})) {
        recorded_.store(false);
        return SinkAnswer::Stop;
    }
    return SinkAnswer::Continue;
}

void LedgerRun::End(const EndEvent& event) {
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
