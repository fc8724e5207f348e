// qorin-verify --ledger LEDGER BASE VERIFY: a run of two folders that records in the ledger each
// pair it finds identical, with both sides' size and modification time; with --resume or
// --older-than it leaves out the pairs the ledger proved before and that are unchanged since,
// and counts them in one note.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ledger.h"
#include "run_sink.h"

class LedgerRun final : public RunSink {
  public:
    // Lines go to `printer`; the pairs found identical go to `ledger`, whose run has begun on
    // the trees `base` and `verify` as given. Made before the run starts: a file written
    // after that is never recorded as proven by it.
    LedgerRun(RunSink& printer, ledger::Ledger& ledger, const char* base, const char* verify);

    // Pairs not to read again when they are unchanged on both sides, and the note that counts
    // those left out: a format with one %lld.
    void LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany, std::string noteOne);

    // The record's pairAlreadyProven, for the one ledger run of the process.
    static void Install(LedgerRun* run);

    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    SinkAnswer Identical(const IdenticalEvent& event) override;
    void End(const EndEvent& event) override;

    bool Recorded() const { return recorded_.load(); }
    std::int64_t LeftOut() const { return leftOut_.load(); }

  private:
    static bool AlreadyProven(const char* baseEntry, const char* verifyEntry);
    // The record of a pair left out when both its sides are as it says, else null.
    const ledger::FileRecord* Unchanged(const char* baseEntry, const char* verifyEntry,
                                        ledger::FileStamp& base, ledger::FileStamp& verify) const;

    RunSink& printer_;
    ledger::Ledger& ledger_;
    std::string base_;
    std::string verify_;
    std::int64_t startedNs_;
    std::unordered_map<std::string, ledger::FileRecord> proven_;
    std::string noteMany_;
    std::string noteOne_;
    std::atomic<std::int64_t> leftOut_{0};
    // Cleared by the run's own thread when the ledger took a record no more; read by the
    // sink's calls on every thread.
    std::atomic<bool> recorded_{true};
};
