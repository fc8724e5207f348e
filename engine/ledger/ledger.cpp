// The ledger's file: opening, refusing what is not ours, the schema, and the records of a run.
#include "ledger.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace ledger {

namespace {

// "QVLG" in the file's header: a SQLite file without it is not a ledger of this program.
constexpr int kApplicationId = 0x51564C47;

constexpr const char* kSchema = R"sql(
CREATE TABLE trees(
    id INTEGER PRIMARY KEY,
    base TEXT NOT NULL,
    copy TEXT NOT NULL,          -- '' for a tree verified alone
    UNIQUE(base, copy));
CREATE TABLE runs(
    id INTEGER PRIMARY KEY,
    tree INTEGER NOT NULL REFERENCES trees(id),
    mode TEXT NOT NULL,          -- 'verify' or 'scrub'
    options TEXT NOT NULL,
    started INTEGER NOT NULL,    -- seconds since the epoch
    ended INTEGER,
    outcome TEXT);               -- NULL: never ended (stopped by a kill or a power loss)
CREATE TABLE files(
    tree INTEGER NOT NULL REFERENCES trees(id),
    path TEXT NOT NULL,
    size INTEGER NOT NULL,
    mtime_ns INTEGER NOT NULL,
    copy_size INTEGER,
    copy_mtime_ns INTEGER,
    sha256 BLOB,
    proven INTEGER NOT NULL DEFAULT 0,     -- seconds since the epoch; 0: never
    proven_by INTEGER NOT NULL DEFAULT 0,  -- runs.id
    PRIMARY KEY(tree, path)) WITHOUT ROWID;
CREATE INDEX files_by_proof ON files(tree, proven);
)sql";

// Runs a statement that returns one integer (a pragma); false on an error.
bool QueryInteger(sqlite3* db, const char* sql, std::int64_t& value) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    const int status = sqlite3_step(statement);
    if (status == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return status == SQLITE_ROW;
}

// The one line of an SQLite failure the user can act on.
std::string Reason(sqlite3* db, int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "it is in use by another run";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_NOTADB:
            return "it is not a ledger (not a database)";
        case SQLITE_CORRUPT:
            return "it is damaged";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return db != nullptr && sqlite3_system_errno(db) != 0
                       ? std::string(std::strerror(sqlite3_system_errno(db)))
                       : std::string("it cannot be opened for writing");
        default:
            return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
}

std::string Refusal(const std::string& path, const std::string& why) {
    return "cannot use the ledger " + path + ": " + why;
}

bool Exists(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

void BindStamp(sqlite3_stmt* statement, int at, const std::optional<FileStamp>& stamp) {
    if (stamp) {
        sqlite3_bind_int64(statement, at, stamp->size);
        sqlite3_bind_int64(statement, at + 1, stamp->mtimeNs);
    } else {
        sqlite3_bind_null(statement, at);
        sqlite3_bind_null(statement, at + 1);
    }
}

}  // namespace

std::unique_ptr<Ledger> Ledger::Open(const std::string& path, Access access, std::string& error,
                                     std::chrono::milliseconds wait) {
    const bool existed = Exists(path);
    if (access == Access::Read && !existed) {
        error = Refusal(path, "there is no such file");
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Never a URI: a name is a file's name, whatever it holds.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (access == Access::Run) flags |= SQLITE_OPEN_CREATE;
    int status = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (status != SQLITE_OK) {
        error = Refusal(path, Reason(db, status));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(wait.count()));
    std::unique_ptr<Ledger> ledger(new Ledger(db, path));
    auto refuse = [&](const std::string& why) {
        error = Refusal(path, why);
        return nullptr;
    };
    auto failed = [&]() { return refuse(Reason(db, sqlite3_extended_errcode(db))); };
    // A run keeps the file to itself until it closes it; the lock goes with the process, so a
    // killed run leaves none behind.
    if (access == Access::Run && !ledger->Exec("PRAGMA locking_mode=EXCLUSIVE")) return failed();

    std::int64_t application = 0;
    std::int64_t version = 0;
    std::int64_t pages = 0;
    if (!QueryInteger(db, "PRAGMA application_id", application) ||
        !QueryInteger(db, "PRAGMA user_version", version) ||
        !QueryInteger(db, "PRAGMA page_count", pages)) {
        return failed();
    }
    const bool fresh = pages == 0;
    if (fresh && access == Access::Read) return refuse("it is empty, not a ledger");
    if (!fresh && application != kApplicationId) {
        return refuse("it is not a ledger of qorin-verify");
    }
    if (version > kSchemaVersion) {
        return refuse("it was written by a newer qorin-verify (ledger version " +
                      std::to_string(version) + "; this one reads up to version " +
                      std::to_string(kSchemaVersion) + ")");
    }
    if (!fresh) {
        sqlite3_stmt* check = nullptr;
        std::string verdict;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
        if (verdict.empty()) return failed();
        if (verdict != "ok") return refuse("it is damaged");
    }
    if (access == Access::Read) return ledger;

    // WAL: a crash at any point leaves the last commit; NORMAL syncs at checkpoints, which
    // keeps the file whole on a power loss at the cost of the last few seconds of records.
    if (!ledger->Exec("PRAGMA journal_mode=WAL") || !ledger->Exec("PRAGMA synchronous=NORMAL")) {
        return failed();
    }
    // Takes the file now, waiting up to `wait` for a run that holds it.
    if (!ledger->Exec("BEGIN EXCLUSIVE")) return failed();
    if (fresh) {
        const std::string setup = std::string(kSchema) +
                                  "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                  ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        if (!ledger->Exec(setup.c_str())) {
            ledger->Exec("ROLLBACK");
            return failed();
        }
    }
    if (!ledger->Exec("COMMIT")) return failed();
    return ledger;
}

Ledger::Ledger(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Ledger::~Ledger() {
    if (inTransaction_) Exec("COMMIT");
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

bool Ledger::Exec(const char* sql) {
    char* message = nullptr;
    const int status = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return status == SQLITE_OK;
}

bool Ledger::Fail(const char* what) {
    error_ = "the ledger " + path_ + " could not " + what + ": " +
             Reason(db_, sqlite3_extended_errcode(db_));
    // What the failed transaction held is gone; the ledger stays as of its last commit.
    if (inTransaction_ && sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
    inTransaction_ = false;
    return false;
}

bool Ledger::BeginRun(RunMode mode, const std::string& base, const std::string& copy,
                      const std::string& options, std::int64_t now) {
    if (!Commit() || !Exec("BEGIN")) return Fail("start the run");
    sqlite3_stmt* tree = nullptr;
    sqlite3_stmt* run = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO trees(base, copy) VALUES(?1, ?2) "
                                 "ON CONFLICT DO UPDATE SET base = base RETURNING id",
                                 -1, &tree, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(tree, 1, base.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(tree, 2, copy.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(tree) == SQLITE_ROW;
        if (ok) tree_ = sqlite3_column_int64(tree, 0);
    }
    sqlite3_finalize(tree);
    ok = ok && sqlite3_prepare_v2(db_,
                                  "INSERT INTO runs(tree, mode, options, started) "
                                  "VALUES(?1, ?2, ?3, ?4)",
                                  -1, &run, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int64(run, 1, tree_);
        sqlite3_bind_text(run, 2, mode == RunMode::Verify ? "verify" : "scrub", -1, SQLITE_STATIC);
        sqlite3_bind_text(run, 3, options.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(run, 4, now);
        ok = sqlite3_step(run) == SQLITE_DONE;
    }
    sqlite3_finalize(run);
    inTransaction_ = true;
    if (!ok) return Fail("start the run");
    run_ = sqlite3_last_insert_rowid(db_);
    runStart_ = now;
    return Commit();
}

bool Ledger::EndRun(const std::string& outcome, std::int64_t now) {
    if (!Commit()) return false;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE runs SET ended = ?1, outcome = ?2 WHERE id = ?3", -1,
                       &statement, nullptr);
    sqlite3_bind_int64(statement, 1, now);
    sqlite3_bind_text(statement, 2, outcome.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 3, run_);
    const int status = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return status == SQLITE_DONE || Fail("end the run");
}

bool Ledger::Upsert(const std::string& path, const FileStamp& stamp,
                    const std::optional<FileStamp>& copyStamp, const std::optional<Sha256>& sha256,
                    bool proven) {
    if (!inTransaction_) {
        if (!Exec("BEGIN")) return Fail("record a file");
        inTransaction_ = true;
        lastCommit_ = std::chrono::steady_clock::now();
    }
    if (upsert_ == nullptr &&
        sqlite3_prepare_v3(db_,
                           "INSERT INTO files(tree, path, size, mtime_ns, copy_size, "
                           "copy_mtime_ns, sha256, proven, proven_by) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                           "ON CONFLICT(tree, path) DO UPDATE SET size = excluded.size, "
                           "mtime_ns = excluded.mtime_ns, copy_size = excluded.copy_size, "
                           "copy_mtime_ns = excluded.copy_mtime_ns, sha256 = excluded.sha256, "
                           "proven = excluded.proven, proven_by = excluded.proven_by",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
        return Fail("record a file");
    }
    sqlite3_bind_int64(upsert_, 1, tree_);
    sqlite3_bind_text(upsert_, 2, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    BindStamp(upsert_, 3, stamp);
    BindStamp(upsert_, 5, copyStamp);
    if (sha256) {
        sqlite3_bind_blob(upsert_, 7, sha256->data(), static_cast<int>(sha256->size()),
                          SQLITE_STATIC);
    } else {
        sqlite3_bind_null(upsert_, 7);
    }
    sqlite3_bind_int64(upsert_, 8, proven ? runStart_ : 0);
    sqlite3_bind_int64(upsert_, 9, proven ? run_ : 0);
    const int status = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (status != SQLITE_DONE) return Fail("record a file");
    return CommitIfDue();
}

bool Ledger::RecordProven(const std::string& path, const FileStamp& stamp,
                          const std::optional<FileStamp>& copyStamp,
                          const std::optional<Sha256>& sha256) {
    return Upsert(path, stamp, copyStamp, sha256, true);
}

bool Ledger::RecordUnproven(const std::string& path, const FileStamp& stamp,
                            const std::optional<FileStamp>& copyStamp,
                            const std::optional<Sha256>& sha256) {
    return Upsert(path, stamp, copyStamp, sha256, false);
}

bool Ledger::Forget(const std::string& path) {
    if (!inTransaction_) {
        if (!Exec("BEGIN")) return Fail("record a file");
        inTransaction_ = true;
        lastCommit_ = std::chrono::steady_clock::now();
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM files WHERE tree = ?1 AND path = ?2", -1, &statement,
                       nullptr);
    sqlite3_bind_int64(statement, 1, tree_);
    sqlite3_bind_text(statement, 2, path.c_str(), -1, SQLITE_TRANSIENT);
    const int status = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE) return Fail("record a file");
    return CommitIfDue();
}

bool Ledger::CommitIfDue() {
    if (std::chrono::steady_clock::now() - lastCommit_ < commitInterval_) return true;
    return Commit();
}

bool Ledger::Commit() {
    if (!inTransaction_) return true;
    if (!Exec("COMMIT")) return Fail("commit its records");
    inTransaction_ = false;
    return true;
}

std::vector<FileRecord> Ledger::FilesWhere(const char* condition, std::int64_t value) {
    std::vector<FileRecord> files;
    if (!Commit()) return files;
    const std::string sql =
        std::string(
            "SELECT path, size, mtime_ns, copy_size, copy_mtime_ns, sha256, proven, "
            "proven_by FROM files WHERE tree = ?1 AND ") +
        condition;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        Fail("be read");
        return files;
    }
    sqlite3_bind_int64(statement, 1, tree_);
    sqlite3_bind_int64(statement, 2, value);
    sqlite3_bind_int64(statement, 3, run_);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        FileRecord& file = files.emplace_back();
        file.path = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        file.stamp = {sqlite3_column_int64(statement, 1), sqlite3_column_int64(statement, 2)};
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
            file.copyStamp =
                FileStamp{sqlite3_column_int64(statement, 3), sqlite3_column_int64(statement, 4)};
        }
        if (sqlite3_column_bytes(statement, 5) == static_cast<int>(sizeof(Sha256))) {
            Sha256 digest;
            std::memcpy(digest.data(), sqlite3_column_blob(statement, 5), digest.size());
            file.sha256 = digest;
        }
        file.proven = sqlite3_column_int64(statement, 6);
        file.provenBy = sqlite3_column_int64(statement, 7);
    }
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE) Fail("be read");
    return files;
}

std::vector<FileRecord> Ledger::ResumableFiles(std::int64_t& stoppedRunStart) {
    stoppedRunStart = 0;
    // The runs of the tree after its last complete one, this run left out.
    constexpr const char* kStopped =
        "FROM runs WHERE tree = ?1 AND id <> ?3 AND id > "
        "(SELECT coalesce(max(id), 0) FROM runs WHERE tree = ?1 AND outcome = 'completed')";
    sqlite3_stmt* statement = nullptr;
    const std::string newest = std::string("SELECT max(started) ") + kStopped;
    if (sqlite3_prepare_v2(db_, newest.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, tree_);
        sqlite3_bind_int64(statement, 3, run_);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            stoppedRunStart = sqlite3_column_int64(statement, 0);
        }
    }
    sqlite3_finalize(statement);
    if (stoppedRunStart == 0) return {};
    const std::string condition =
        std::string("?2 = ?2 AND proven_by IN (SELECT id ") + kStopped + ")";
    return FilesWhere(condition.c_str(), 0);
}

std::int64_t Ledger::PreviousRunStart() {
    std::int64_t start = 0;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            db_, "SELECT coalesce(max(started), 0) FROM runs WHERE tree = ?1 AND id <> ?2", -1,
            &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, tree_);
        sqlite3_bind_int64(statement, 2, run_);
        if (sqlite3_step(statement) == SQLITE_ROW) start = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return start;
}

std::vector<FileRecord> Ledger::FilesProvenSince(std::int64_t since) {
    return FilesWhere("proven > 0 AND proven >= ?2", since);
}

std::vector<FileRecord> Ledger::FilesByProofAge() {
    return FilesWhere("?2 = ?2 ORDER BY proven, path", 0);
}

std::vector<TreeCoverage> Ledger::Coverage(std::int64_t now, const std::string& root) {
    std::vector<TreeCoverage> trees;
    if (!Commit()) return trees;
    constexpr const char* kSql = R"sql(
SELECT t.base, t.copy, count(f.path), coalesce(sum(f.size), 0),
       coalesce(sum(f.proven > 0 AND f.proven >= ?1), 0),
       coalesce(sum(CASE WHEN f.proven > 0 AND f.proven >= ?1 THEN f.size END), 0),
       coalesce(sum(f.proven > 0 AND f.proven >= ?2), 0),
       coalesce(sum(CASE WHEN f.proven > 0 AND f.proven >= ?2 THEN f.size END), 0),
       coalesce(sum(f.proven > 0 AND f.proven >= ?3), 0),
       coalesce(sum(CASE WHEN f.proven > 0 AND f.proven >= ?3 THEN f.size END), 0),
       coalesce(min(CASE WHEN f.proven > 0 THEN f.proven END), 0),
       coalesce(sum(f.proven = 0), 0),
       (SELECT coalesce(max(started), 0) FROM runs WHERE runs.tree = t.id)
FROM trees t LEFT JOIN files f ON f.tree = t.id
WHERE ?4 = '' OR t.base = ?4 OR t.copy = ?4
GROUP BY t.id ORDER BY t.base, t.copy
)sql";
    constexpr std::int64_t kDays[3] = {7, 30, 365};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, kSql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail("be read");
        return trees;
    }
    for (int i = 0; i < 3; ++i) sqlite3_bind_int64(statement, i + 1, now - kDays[i] * 86400);
    sqlite3_bind_text(statement, 4, root.c_str(), -1, SQLITE_TRANSIENT);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        TreeCoverage& tree = trees.emplace_back();
        tree.base = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        tree.copy = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        tree.files = sqlite3_column_int64(statement, 2);
        tree.bytes = sqlite3_column_int64(statement, 3);
        for (int i = 0; i < 3; ++i) {
            tree.within[i] = {kDays[i], sqlite3_column_int64(statement, 4 + 2 * i),
                              sqlite3_column_int64(statement, 5 + 2 * i)};
        }
        tree.oldestProof = sqlite3_column_int64(statement, 10);
        tree.neverProven = sqlite3_column_int64(statement, 11);
        tree.lastRun = sqlite3_column_int64(statement, 12);
    }
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE) Fail("be read");
    return trees;
}

}  // namespace ledger
