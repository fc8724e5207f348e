// qorin-verify --ledger LEDGER BASE VERIFY: a run of two folders that records in the ledger each
// pair it finds identical, with both sides' size and modification time; with --resume or
// --older-than it leaves out the pairs the ledger proved before and that are unchanged since,
// and counts them in one note; with --budget it reads those last, oldest proof first, until
// the budget is spent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ledger.h"
#include "run_request.h"
#include "run_sink.h"
#include "verify_state.h"

class LedgerRun final : public RunSink {
  public:
    // Lines go to `printer`; the pairs found identical go to `ledger`, whose run has begun on
    // the trees `base` and `verify` as given. Made before the run starts: a file written
    // after that is never recorded as proven by it.
    LedgerRun(RunSink& printer, ledger::Ledger& ledger, const char* base, const char* verify);
    // Waits for the records not yet written.
    ~LedgerRun() override;

    // Pairs not to read again when they are unchanged on both sides, and the note that counts
    // those left out: a format with one %lld.
    void LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany, std::string noteOne);

    // A budgeted run: the pairs given to LeaveOut are read after the run by ReadByAge, least
    // recently proven first, and the run itself reads the others until `deadline`; a pair it
    // reaches after that is left unread, as are those ReadByAge does not reach in time. The
    // end of a completed run is held back until Finish.
    void Budget(std::chrono::steady_clock::time_point deadline);
    // After a completed run: reads the pairs left for it, oldest proof first, reporting each
    // that differs and recording each found identical, until the deadline or a stop.
    void ReadByAge();
    // Sends the held end, with the notes of the order and of what the budget left.
    void Finish();
    // Pairs the budget left unread.
    std::int64_t FilesLeft() const { return filesLeft_.load(); }

    // The request's pairAlreadyProven, for the one ledger run of the process; the run's
    // settings and sink, for ReadByAge, are the request's too, which must last until then.
    static void Install(LedgerRun* run, RunRequest& request);

    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    SinkAnswer Identical(const IdenticalEvent& event) override;
    void End(const EndEvent& event) override;

    bool Recorded() const { return recorded_.load(); }
    std::int64_t LeftOut() const { return leftOut_.load(); }

  private:
    // What the writer thread does to the ledger for one event of the run.
    struct Entry {
        enum class Kind { Identical, Differs, Gone } kind;
        std::string baseEntry;
        std::string verifyEntry;
        ledger::FileStamp base{};  // both sides' stamps, asked by Stamp
        ledger::FileStamp verify{};
    };
    void Stamp(Entry& entry) const;
    void Queue(Entry::Kind kind, const char* baseEntry, const char* verifyEntry);
    void Write();
    void Record(const Entry& entry);
    // Writes what is queued and ends the writer; the ledger is the caller's again after it.
    void Drain();
    void RecordIdentical(const char* baseEntry, const ledger::FileStamp& base,
                         const ledger::FileStamp& verify);
    void Close(const EndEvent& event);
    static bool AlreadyProven(const char* baseEntry, const char* verifyEntry);
    // The record of a pair left out when both its sides are as it says, else null.
    const ledger::FileRecord* Unchanged(const char* baseEntry, const char* verifyEntry,
                                        ledger::FileStamp& base, ledger::FileStamp& verify) const;

    RunSink& printer_;
    const RunRequest* request_ = nullptr;  // set by Install
    ledger::Ledger& ledger_;
    std::string base_;
    std::string verify_;
    std::int64_t startedNs_;
    // The pairs proven before, by base entry; `leftOut` is set (by whichever thread asks
    // before the read) once the pair is left out, so that its identical event needs no second
    // look at its stamps.
    struct Proven {
        ledger::FileRecord record;
        std::atomic<bool> leftOut{false};
    };
    std::unordered_map<std::string, Proven> proven_;
    std::string noteMany_;
    std::string noteOne_;
    std::atomic<std::int64_t> leftOut_{0};
    bool budgeted_ = false;
    std::chrono::steady_clock::time_point deadline_{};
    // Budgeted: the pairs left for ReadByAge (base and verify entries), and the base entries
    // of the pairs the run reached after the deadline, which it must not record as proven.
    std::mutex deferredLock_;
    std::vector<std::pair<std::string, std::string>> deferred_;
    std::unordered_set<std::string> unread_;
    std::atomic<std::int64_t> filesLeft_{0};
    std::atomic<std::int64_t> bytesLeft_{0};
    bool held_ = false;
    EndEvent heldEnd_{};
    std::string heldText_;
    // Cleared by the run's own thread when the ledger took a record no more; read by the
    // sink's calls on every thread.
    std::atomic<bool> recorded_{true};
    // The run's thread hands the events to the writer, which asks the stamps and writes the
    // ledger, so that recording never holds up the run. A kill may lose what is still queued:
    // a resumed run reads those pairs again.
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::vector<Entry> queue_;
    bool draining_ = false;
    std::thread writer_;
};

// The ledger at `path` and its journal files, where they lie inside `base` or `verify`, as the
// own entries of `request` (every slot), kept in `entries`: the run leaves each out of the tree
// it lies in, so that it shows as neither extra nor missing, while a file of that name in the
// other tree is still compared.
void NoteLedgerFiles(RunRequest& request, const char* path, const char* base, const char* verify,
                     char (&entries)[RunRequest::kOwnFiles][kPathCapacity]);
