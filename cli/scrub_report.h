// qorin-verify --scrub LEDGER PATH: the report of a scrub. Each file the snapshot run hashes is
// judged against the ledger as it comes (a corrupt file is a problem line at once); at the end
// of a whole run the recorded files that are gone are listed, then the notes that count the
// edited, new, moving and accepted files, then the run's closing line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "input_file.h"
#include "run_request.h"
#include "run_sink.h"
#include "scrub_book.h"
#include "sha256_digest.h"

class ScrubReport final : public RunSink {
  public:
    // Lines go to `printer`; `root` is PATH as given, which the lines name.
    ScrubReport(RunSink& printer, ledger::ScrubBook& book, const char* root);

    // Files not to read again when their size and time are as recorded, and the note that
    // counts those left out: a format with one %lld.
    void LeaveOut(std::vector<ledger::FileRecord> files, std::string noteMany, std::string noteOne);

    // The request's hashedFileSink, unreadableObserver and fileAlreadyProven, for the one
    // report of the run; ReadByAge reads as the request says, which must last until then.
    static void Install(ScrubReport* report, RunRequest& request);

    // A budgeted scrub: the end of a completed run is held back, so that the files read after
    // it (ReadByAge) report before the closing line, which Finish then writes.
    void HoldEnd() { holdEnd_ = true; }
    // Reads the files the run left out, in the order of `byAge` (least recently proven first),
    // on the calling thread, until `deadline`. False when a stop ended the reading.
    bool ReadByAge(const std::vector<ledger::FileRecord>& byAge,
                   std::chrono::steady_clock::time_point deadline);
    // The held end: gone files, notes (with what the budget left), the closing line.
    void Finish();
    // Files the budget left unread, and their bytes.
    std::int64_t FilesLeft() const { return filesLeft_; }

    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;

    std::int64_t Missing() const { return missing_; }
    std::int64_t Unreadable() const { return unreadable_; }

  private:
    static bool FileAlreadyProven(const char* relative);
    static void OnHashed(const char* relative, const Sha256Digest* digest,
                         const platform::FileStamp& opened, const platform::FileStamp& ended);
    static void OnUnreadable(const char* path, int error);
    void SendCount(const char* many, const char* one, std::int64_t count);
    void Close(const EndEvent& event);
    void Judge(const char* relative, const ledger::Sha256& hash, const platform::FileStamp& opened,
               const platform::FileStamp& ended);
    void Unread(const char* path, int error);

    RunSink& printer_;
    ledger::ScrubBook& book_;
    const RunRequest* request_ = nullptr;  // set by Install
    std::string root_;
    std::unordered_map<std::string, ledger::FileRecord> proven_;
    std::string noteMany_;
    std::string noteOne_;
    bool holdEnd_ = false;
    bool held_ = false;
    std::string heldText_;
    bool budgeted_ = false;
    std::int64_t filesLeft_ = 0;
    std::int64_t bytesLeft_ = 0;
    std::int64_t missing_ = 0;
    std::int64_t unreadable_ = 0;
};
