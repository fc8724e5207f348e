// The ledger: one SQLite file that remembers, across runs and years, which files were proven
// good and when. Per run it keeps the start, end, mode, paths, options and outcome; per file of
// a verified tree its relative path, size, modification time in nanoseconds, SHA-256 where a run
// computed one, and when and by which run it was last found good.
//
// A run holds the ledger alone from Open to the end: a second run on the same file waits a few
// seconds, then is refused. Records are committed every few seconds of work, so a crash or a
// kill leaves the ledger as of its last commit, and so does a full disk, which the write that
// met it reports. A file that is not a ledger, a damaged one, or one from a newer program is
// refused and never written.
//
// One thread at a time: a run that records from several threads serialises its calls.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ledger {

// The schema this program writes and reads; a ledger of a higher version is refused.
inline constexpr int kSchemaVersion = 1;

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;  // modification time in nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

using Sha256 = std::array<unsigned char, 32>;

// One file of a tree as the ledger knows it. For two trees, `stamp` is the base side and
// `copyStamp` the copy side; a tree verified alone has no copy side.
struct FileRecord {
    std::string path;  // relative to the root, as the run's tree names it
    FileStamp stamp;
    std::optional<FileStamp> copyStamp;
    std::optional<Sha256> sha256;
    std::int64_t proven = 0;    // seconds since the epoch it was last found good; 0: never
    std::int64_t provenBy = 0;  // the run that found it good; 0: none
};

enum class RunMode { Verify, Scrub };

// The share of one tree proven good within a few ages, as --coverage shows it.
struct TreeCoverage {
    std::string base;
    std::string copy;  // empty for a tree verified alone
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    struct Within {
        std::int64_t days;
        std::int64_t files;
        std::int64_t bytes;
    };
    std::array<Within, 3> within{};  // 7, 30 and 365 days
    std::int64_t oldestProof = 0;    // seconds since the epoch; 0: none
    std::int64_t neverProven = 0;    // files
    std::int64_t lastRun = 0;        // start of the newest run on the tree
};

class Ledger {
  public:
    enum class Access {
        Run,   // create the file if there is none, and hold it alone until closed
        Read,  // an existing ledger, for queries alone
    };
    // Opens or creates the ledger at `path`. nullptr with `error` set (one line, naming the
    // file) when it cannot be had: not a ledger, damaged, newer, in use past `wait`, unwritable.
    static std::unique_ptr<Ledger> Open(const std::string& path, Access access, std::string& error,
                                        std::chrono::milliseconds wait = std::chrono::seconds(5));
    ~Ledger();  // commits what is pending
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Starts a run on the tree `base` (with `copy` for two trees; empty for one) at `now`
    // (seconds since the epoch). The records and queries below are of that tree.
    bool BeginRun(RunMode mode, const std::string& base, const std::string& copy,
                  const std::string& options, std::int64_t now);
    // Ends the run with its outcome ("completed", "stopped", "incomplete", "failed"); a run
    // never ended (killed, power lost) stays without an outcome and counts as stopped.
    bool EndRun(const std::string& outcome, std::int64_t now);
    std::int64_t RunId() const { return run_; }

    // The file was found good now: its stamps (and hash) are recorded, with this run as proof.
    bool RecordProven(const std::string& path, const FileStamp& stamp,
                      const std::optional<FileStamp>& copyStamp,
                      const std::optional<Sha256>& sha256);
    // The file is recorded as it is, without a proof (a first record, an edit, a difference).
    bool RecordUnproven(const std::string& path, const FileStamp& stamp,
                        const std::optional<FileStamp>& copyStamp,
                        const std::optional<Sha256>& sha256);
    // The file is taken out of the ledger (gone, and the user accepts it).
    bool Forget(const std::string& path);

    // Commits pending records now; the records above commit by themselves every few seconds.
    bool Commit();
    // How often the records commit by themselves (tests use zero: every record).
    void SetCommitInterval(std::chrono::milliseconds interval) { commitInterval_ = interval; }

    // Files found good by the runs of this tree that did not complete since its last run
    // that did: what --resume need not read again. `stoppedRunStart` gets the start of the
    // newest such run (0 when there is none).
    std::vector<FileRecord> ResumableFiles(std::int64_t& stoppedRunStart);
    // The start of the newest run on this tree before this one (0: none).
    std::int64_t PreviousRunStart();
    // Files of this tree found good at or after `since` (seconds since the epoch).
    std::vector<FileRecord> FilesProvenSince(std::int64_t since);
    // Every file of this tree, least recently proven first (never proven before all).
    std::vector<FileRecord> FilesByProofAge();

    // The coverage of every tree, or of those whose base or copy is `root` when not empty.
    std::vector<TreeCoverage> Coverage(std::int64_t now, const std::string& root);

    // Why the last call failed, one line naming the file.
    const std::string& Error() const { return error_; }

  private:
    Ledger(sqlite3* db, std::string path);
    bool Exec(const char* sql);
    bool Fail(const char* what);
    bool Upsert(const std::string& path, const FileStamp& stamp,
                const std::optional<FileStamp>& copyStamp, const std::optional<Sha256>& sha256,
                bool proven);
    bool CommitIfDue();
    std::vector<FileRecord> FilesWhere(const char* condition, std::int64_t value);

    sqlite3* db_;
    std::string path_;
    std::string error_;
    std::int64_t run_ = 0;
    std::int64_t tree_ = 0;
    std::int64_t runStart_ = 0;
    bool inTransaction_ = false;
    std::chrono::milliseconds commitInterval_ = std::chrono::seconds(2);
    std::chrono::steady_clock::time_point lastCommit_;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace ledger
