// The ledger's file: created, reopened, refused when it is not ours, damaged or newer, held by
// one run at a time, and whole after a kill or a full disk; and the queries of the runs.
#include "ledger.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "temp_tree.h"

namespace {

using ledger::FileStamp;
using ledger::Ledger;
using ledger::RunMode;
using namespace std::chrono_literals;

// Run times are given to the ledger in whole seconds, so each age below is exact arithmetic on a
// fixed kNow and no result depends on the clock.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = 1'800'000'000;

// Returns null when the ledger is refused and leaves the reason in `error`. The short default wait
// keeps a test from hanging when something else still holds the file.
std::unique_ptr<Ledger> OpenRun(const std::string& path, std::string& error,
                                std::chrono::milliseconds wait = 200ms) {
    return Ledger::Open(path, Ledger::Access::Run, error, wait);
}

// Keying by path drops the order the query gave, so a comparison with this map checks which files
// came back and when they were proven. Tests of the order read the vector itself.
std::map<std::string, std::int64_t> ProofTimes(const std::vector<ledger::FileRecord>& files) {
    std::map<std::string, std::int64_t> times;
    for (const auto& file : files) times[file.path] = file.proven;
    return times;
}

// Runs SQL on the file as another program would.
void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, and the calling test goes on after it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // SQLite leaves `message` null when there is no error text, and a null char pointer must not
    // be streamed, hence the fallback below.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

std::string Contents(const std::string& path) {
    // Binary mode keeps each byte as it is on disk, which the before-and-after comparisons rely
    // on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Ledger, RecordsSurviveReopening) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    std::string error;
    {
        // The inner scope destroys this ledger before the file is opened again. A run holds the
        // file alone, so the second open would otherwise wait and be refused.
        auto ledger = OpenRun(file, error);
        ASSERT_TRUE(ledger) << error;
        ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/archive", "", "--scrub", kNow));
        ledger::Sha256 digest{};
        digest[0] = 0xAB;
        ASSERT_TRUE(ledger->RecordProven("a/b.txt", {12, 1'700'000'000'123'456'789}, {}, digest));
        // No proof and no digest is recorded here, so after reopening `proven` must read 0 and
        // `sha256` must be unset, not a digest of zeros.
        ASSERT_TRUE(ledger->RecordUnproven("new.txt", {3, 5}, {}, {}));
        ASSERT_TRUE(ledger->EndRun("completed", kNow + 10));
    }
    auto ledger = OpenRun(file, error);
    ASSERT_TRUE(ledger) << error;
    // The queries answer for the trees of the current run, so a run on the same base and copy has
    // to begin before the records can be read.
    ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/archive", "", "--scrub", kNow + kDay));
    const auto files = ledger->FilesByProofAge();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "new.txt");  // never proven comes first
    EXPECT_EQ(files[0].proven, 0);
    EXPECT_FALSE(files[0].sha256);
    EXPECT_EQ(files[1].path, "a/b.txt");
    // The parentheses keep the commas inside the braces from being taken as separators of macro
    // arguments.
    EXPECT_EQ(files[1].stamp, (FileStamp{12, 1'700'000'000'123'456'789}));
    EXPECT_FALSE(files[1].copyStamp);
    ASSERT_TRUE(files[1].sha256);
    EXPECT_EQ((*files[1].sha256)[0], 0xAB);
    // The proof carries the time its run began, kNow, and not the kNow + 10 at which that run
    // ended.
    EXPECT_EQ(files[1].proven, kNow);
    // `provenBy` names the run that made the proof: it is set, and it is not the run that is
    // asking now.
    EXPECT_NE(files[1].provenBy, 0);
    EXPECT_NE(files[1].provenBy, ledger->RunId());
}

TEST(Ledger, TreesAreKeptApart) {
    TempTree tree;
    std::string error;
    auto ledger = OpenRun(tree.Path("ledger"), error);
    ASSERT_TRUE(ledger) << error;
    // Records belong to the pair of base and copy together. "x" is recorded under /base with
    // /copy, so /base with /other must not see it, nor a scrub of /base, while the same pair finds
    // it again.
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/base", "/copy", "", kNow));
    ASSERT_TRUE(ledger->RecordProven("x", {1, 1}, FileStamp{1, 2}, {}));
    ASSERT_TRUE(ledger->EndRun("completed", kNow));
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/base", "/other", "", kNow));
    EXPECT_TRUE(ledger->FilesByProofAge().empty());
    // The run before this one was never ended, and beginning another must still succeed.
    ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/base", "", "", kNow));
    EXPECT_TRUE(ledger->FilesByProofAge().empty());
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/base", "/copy", "", kNow));
    const auto files = ledger->FilesByProofAge();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(files[0].copyStamp);
    EXPECT_EQ(*files[0].copyStamp, (FileStamp{1, 2}));
}

// What is not a ledger of ours is refused, and its bytes stay as they were.
TEST(Ledger, RefusesWhatIsNotOurs) {
    struct Case {
        const char* name;
        std::string sql;       // run on a fresh SQLite file first, when not empty
        std::string contents;  // else the file's bytes
        const char* reason;
    };
    const Case cases[] = {
        {"text", "", "hello, I am a shopping list\n", "not a ledger (not a database)"},
        {"database", "CREATE TABLE t(x); INSERT INTO t VALUES(1);", "",
         "not a ledger of qorin-verify"},
        {"other application", "PRAGMA application_id=7; CREATE TABLE t(x);", "",
         "not a ledger of qorin-verify"},
    };
    // Each case gets its own temporary tree, so no file of an earlier case can influence a later
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::string file = tree.Path("ledger");
        if (!c.sql.empty()) {
            Sql(file, c.sql);
        } else {
            tree.File("ledger", c.contents);
        }
        // Taken before the first attempt to open, so the comparison further down shows that a
        // refusal comes without a single byte written.
        const std::string before = Contents(file);
        std::string error;
        EXPECT_FALSE(OpenRun(file, error));
        // The message has to name the file as well as the reason, so that a user with several
        // ledgers knows which one was refused.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Contents(file), before);
        // Reading is refused like a run: being unable to change the file is no ground for
        // accepting a foreign one.
        EXPECT_FALSE(Ledger::Open(file, Ledger::Access::Read, error));
    }
}

TEST(Ledger, RefusesANewerLedger) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    std::string error;
    // The returned ledger is a temporary that is destroyed within this statement. The file
    // therefore exists with its schema and is already closed when the SQL below changes it.
    ASSERT_TRUE(OpenRun(file, error)) << error;
    // One above the version this build knows is the smallest step that counts as newer.
    Sql(file, "PRAGMA user_version=" + std::to_string(ledger::kSchemaVersion + 1));
    const std::string before = Contents(file);
    EXPECT_FALSE(OpenRun(file, error));
    EXPECT_NE(error.find("written by a newer qorin-verify"), std::string::npos) << error;
    EXPECT_EQ(Contents(file), before);
}

TEST(Ledger, RefusesADamagedLedger) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    std::string error;
    {
        auto ledger = OpenRun(file, error);
        ASSERT_TRUE(ledger) << error;
        ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/a", "", "", kNow));
        // Enough records to push the file past the 16384 bytes asserted below, so that there are
        // pages in the middle to overwrite.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(ledger->RecordProven("file " + std::to_string(i), {i, i}, {}, {}));
        }
        ASSERT_TRUE(ledger->EndRun("completed", kNow));
    }
    // Pages after the header overwritten, as a bad sector would leave them.
    std::string bytes = Contents(file);
    // This also keeps the loop bound sound: `bytes.size() - 4096` is unsigned and would wrap round
    // for a file smaller than that.
    ASSERT_GT(bytes.size(), 16384u);
    // The first 8192 bytes stay intact, so the file is still recognised as a ledger and must be
    // refused as damaged rather than as no ledger at all. The cast keeps the low byte of i * 7:
    // index 8192 gives 0, 8193 gives 7, 8194 gives 14.
    for (std::size_t i = 8192; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(i * 7);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the ledger is opened.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(OpenRun(file, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(Contents(file), bytes);
}

TEST(Ledger, ReadAccessNeedsAnExistingLedger) {
    TempTree tree;
    std::string error;
    EXPECT_FALSE(Ledger::Open(tree.Path("none"), Ledger::Access::Read, error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    // A failed open for reading must not leave an empty file behind, which a later open would then
    // find.
    EXPECT_FALSE(std::filesystem::exists(tree.Path("none")));
}

TEST(Ledger, ASecondRunWaitsThenIsRefused) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    std::string error;
    auto first = OpenRun(file, error);
    ASSERT_TRUE(first) << error;
    ASSERT_TRUE(first->BeginRun(RunMode::Scrub, "/a", "", "", kNow));
    ASSERT_TRUE(first->RecordProven("x", {1, 1}, {}, {}));
    // After this commit the first run still has to hold the file: the refusals below show that its
    // hold lasts as long as the object and not just one transaction.
    ASSERT_TRUE(first->Commit());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenRun(file, error, 300ms));
    // The bound is 50ms under the requested wait, which leaves room for coarse timers while still
    // telling a real wait from an immediate refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_NE(error.find("in use by another run"), std::string::npos) << error;
    EXPECT_FALSE(Ledger::Open(file, Ledger::Access::Read, error, 100ms));
    EXPECT_NE(error.find("in use by another run"), std::string::npos) << error;
    // The first goes on as if nothing happened, and once it is done the file is free.
    ASSERT_TRUE(first->RecordProven("y", {1, 1}, {}, {}));
    ASSERT_TRUE(first->EndRun("completed", kNow));
    // Ending the run is not what the test relies on to free the file; destroying the ledger closes
    // it, and only then is the second one opened.
    first.reset();
    auto second = OpenRun(file, error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(second->BeginRun(RunMode::Scrub, "/a", "", "", kNow));
    // "x" was committed before the refused attempts and "y" recorded after them, so two files show
    // that the attempts cost the first run nothing.
    EXPECT_EQ(second->FilesByProofAge().size(), 2u);
}

// A child records in a loop, committing as it goes, and is killed with SIGKILL: the ledger
// opens, whole, with at least what the child had committed when it said so.
TEST(Ledger, AKilledRunLeavesItsLastCommit) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    // The pipe carries one byte from child to parent, so the kill is sent only once enough records
    // are written, without guessing at a delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        std::string error;
        auto ledger = OpenRun(file, error);
        // The child leaves through _exit so that it never returns into the test framework or runs
        // the parent's cleanup, which would delete the shared temporary tree. The different codes
        // tell which step failed.
        if (!ledger || !ledger->BeginRun(RunMode::Scrub, "/a", "", "", kNow)) _exit(3);
        // With no interval between commits, records reach the file as the loop goes instead of
        // waiting for a later commit.
        ledger->SetCommitInterval(0ms);
        for (int i = 0;; ++i) {
            if (!ledger->RecordProven("file " + std::to_string(i), {i, i}, {}, {})) _exit(4);
            // The byte is sent after file 500 is recorded. Counting from 0 that makes 501 files,
            // hence the "more than 500" expected at the end.
            if (i == 500 && write(ready[1], "x", 1) != 1) _exit(5);
        }
    }
    // With its own write end closed, the parent's read returns 0 if the child exits early.
    // Otherwise the parent would hold the pipe open itself and wait for ever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // True only for a child ended by a signal, so one that left by _exit with 3, 4 or 5 fails the
    // test here.
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string error;
    auto ledger = OpenRun(file, error);
    ASSERT_TRUE(ledger) << error;
    ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/a", "", "--resume", kNow + 60));
    std::int64_t stopped = 0;
    const auto resumable = ledger->ResumableFiles(stopped);
    EXPECT_EQ(stopped, kNow);  // the killed run never ended: it counts as stopped
    EXPECT_GT(resumable.size(), 500u);
}

// Resuming takes what the stopped runs since the last complete one proved, never more.
TEST(Ledger, ResumableFilesAreThoseOfTheStoppedRuns) {
    TempTree tree;
    std::string error;
    auto ledger = OpenRun(tree.Path("ledger"), error);
    ASSERT_TRUE(ledger) << error;
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "", kNow));
    // Proven by a run that completed, so it lies before the point where resuming starts and must
    // not appear among the resumable files.
    ASSERT_TRUE(ledger->RecordProven("old", {1, 1}, FileStamp{1, 1}, {}));
    ASSERT_TRUE(ledger->EndRun("completed", kNow + 1));
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "", kNow + 100));
    ASSERT_TRUE(ledger->RecordProven("first stop", {1, 1}, FileStamp{1, 1}, {}));
    ASSERT_TRUE(ledger->EndRun("stopped", kNow + 101));
    // A run on another pair of trees between them changes nothing.
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/elsewhere", "", kNow + 150));
    ASSERT_TRUE(ledger->RecordProven("elsewhere", {1, 1}, FileStamp{1, 1}, {}));
    ASSERT_TRUE(ledger->EndRun("stopped", kNow + 151));
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "--resume", kNow + 200));
    ASSERT_TRUE(ledger->RecordProven("second stop", {1, 1}, FileStamp{1, 1}, {}));
    ASSERT_TRUE(ledger->EndRun("stopped", kNow + 201));

    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "--resume", kNow + 300));
    std::int64_t stopped = 0;
    auto resumable = ProofTimes(ledger->ResumableFiles(stopped));
    // `stopped` is the start of the latest stopped run on this pair, kNow + 200, and not its end
    // at kNow + 201. The run on /elsewhere does not count.
    EXPECT_EQ(stopped, kNow + 200);
    EXPECT_EQ(resumable, (std::map<std::string, std::int64_t>{{"first stop", kNow + 100},
                                                              {"second stop", kNow + 200}}));
    // This run proved nothing itself, yet completing it is enough to end the chain of stopped runs
    // before it.
    ASSERT_TRUE(ledger->EndRun("completed", kNow + 301));
    // After a complete run there is nothing to resume.
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "--resume", kNow + 400));
    EXPECT_TRUE(ledger->ResumableFiles(stopped).empty());
    // The variable still held kNow + 200 from the call above, so the query has to reset it to 0
    // and not merely leave it alone.
    EXPECT_EQ(stopped, 0);
}

TEST(Ledger, FilesProvenWithinADuration) {
    TempTree tree;
    std::string error;
    auto ledger = OpenRun(tree.Path("ledger"), error);
    ASSERT_TRUE(ledger) << error;
    const std::pair<const char*, std::int64_t> proofs[] = {
        {"a year ago", kNow - 365 * kDay}, {"a week ago", kNow - 7 * kDay}, {"today", kNow}};
    // A proof takes the time of its run, so files of different ages each need a run of their own.
    for (const auto& [path, when] : proofs) {
        ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "", when));
        ASSERT_TRUE(ledger->RecordProven(path, {1, 1}, FileStamp{1, 1}, {}));
        ASSERT_TRUE(ledger->EndRun("completed", when));
    }
    // Recorded after the last run ended, this still goes to that run's trees. It has no proof, so
    // no duration may bring it back.
    ASSERT_TRUE(ledger->RecordUnproven("differs", {1, 1}, FileStamp{2, 1}, {}));
    ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/b", "/c", "--older-than 30d", kNow));
    EXPECT_EQ(
        ProofTimes(ledger->FilesProvenSince(kNow - 30 * kDay)),
        (std::map<std::string, std::int64_t>{{"a week ago", kNow - 7 * kDay}, {"today", kNow}}));
    // The bound is inclusive: "a week ago" was proven at exactly kNow - 7 * kDay and still counts,
    // while a bound of six days leaves only "today".
    EXPECT_EQ(ledger->FilesProvenSince(kNow - 7 * kDay).size(), 2u);
    EXPECT_EQ(ledger->FilesProvenSince(kNow - 6 * kDay).size(), 1u);
}

// The budget's order: never proven first, then the oldest proof, then by path.
TEST(Ledger, LeastRecentlyProvenFirst) {
    TempTree tree;
    std::string error;
    auto ledger = OpenRun(tree.Path("ledger"), error);
    ASSERT_TRUE(ledger) << error;
    // "b" is recorded before "a" with the same proof time, so "a" coming first shows that the path
    // settles a tie and not the order of recording.
    const std::pair<const char*, std::int64_t> proofs[] = {
        {"b", kNow - 3 * kDay}, {"a", kNow - 3 * kDay}, {"c", kNow - 9 * kDay}, {"d", kNow}};
    for (const auto& [path, when] : proofs) {
        ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/t", "", "", when));
        ASSERT_TRUE(ledger->RecordProven(path, {1, 1}, {}, {}));
        ASSERT_TRUE(ledger->EndRun("completed", when));
    }
    // This name would sort last by path, so its first place can only come from having no proof.
    ASSERT_TRUE(ledger->RecordUnproven("z never", {1, 1}, {}, {}));
    std::vector<std::string> order;
    for (const auto& file : ledger->FilesByProofAge()) order.push_back(file.path);
    EXPECT_EQ(order, (std::vector<std::string>{"z never", "c", "a", "b", "d"}));
}

TEST(Ledger, CoverageOfEachTree) {
    TempTree tree;
    const std::string file = tree.Path("ledger");
    std::string error;
    {
        auto ledger = OpenRun(file, error);
        ASSERT_TRUE(ledger) << error;
        // Each size fills a decimal place of its own, so a sum tells which files are in it: 1100
        // is "new" and "month", 11100 adds "year", and all five files make 100 + 1000 + 10000 + 5
        // + 7 = 11112.
        const std::tuple<const char*, std::int64_t, std::int64_t> proofs[] = {
            {"new", 100, kNow - 1 * kDay},
            {"month", 1000, kNow - 20 * kDay},
            {"year", 10000, kNow - 200 * kDay},
            {"ancient", 5, kNow - 400 * kDay}};
        for (const auto& [path, size, when] : proofs) {
            ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/archive", "", "", when));
            ASSERT_TRUE(ledger->RecordProven(path, {size, 1}, {}, {}));
            ASSERT_TRUE(ledger->EndRun("completed", when));
        }
        ASSERT_TRUE(ledger->RecordUnproven("unproven", {7, 1}, {}, {}));
        ASSERT_TRUE(ledger->BeginRun(RunMode::Verify, "/base", "/copy", "", kNow));
        ASSERT_TRUE(ledger->EndRun("completed", kNow));
    }
    // Coverage spans all the trees of the ledger, so it is asked here with read access and without
    // beginning a run.
    auto ledger = Ledger::Open(file, Ledger::Access::Read, error);
    ASSERT_TRUE(ledger) << error;
    const auto all = ledger->Coverage(kNow, "");
    ASSERT_EQ(all.size(), 2u);
    const ledger::TreeCoverage& archive = all[0];
    EXPECT_EQ(archive.base, "/archive");
    EXPECT_EQ(archive.copy, "");
    EXPECT_EQ(archive.files, 5);
    EXPECT_EQ(archive.bytes, 11112);
    EXPECT_EQ(archive.within[0].days, 7);
    EXPECT_EQ(archive.within[0].files, 1);
    EXPECT_EQ(archive.within[0].bytes, 100);
    // The windows are cumulative: the second holds the proofs of 1 and 20 days ago, and the third
    // adds the one of 200 days. The proof of 400 days ago is in none of them and shows only as the
    // oldest.
    EXPECT_EQ(archive.within[1].files, 2);
    EXPECT_EQ(archive.within[1].bytes, 1100);
    EXPECT_EQ(archive.within[2].files, 3);
    EXPECT_EQ(archive.within[2].bytes, 11100);
    EXPECT_EQ(archive.oldestProof, kNow - 400 * kDay);
    EXPECT_EQ(archive.neverProven, 1);
    // The loop above began its 400-day-old run last, so `lastRun` is the latest time among the
    // runs and not the time of the run entered last.
    EXPECT_EQ(archive.lastRun, kNow - 1 * kDay);
    EXPECT_EQ(all[1].base, "/base");
    EXPECT_EQ(all[1].copy, "/copy");
    // A run that recorded no file still makes its pair a tree of the ledger, with zero counts and
    // no oldest proof.
    EXPECT_EQ(all[1].files, 0);
    EXPECT_EQ(all[1].oldestProof, 0);

    // A path matches on the copy side too, and one that no tree has gives an empty list.
    const auto copyOnly = ledger->Coverage(kNow, "/copy");
    ASSERT_EQ(copyOnly.size(), 1u);
    EXPECT_EQ(copyOnly[0].base, "/base");
    EXPECT_TRUE(ledger->Coverage(kNow, "/nowhere").empty());
}

TEST(Ledger, ForgetTakesAFileOut) {
    TempTree tree;
    std::string error;
    auto ledger = OpenRun(tree.Path("ledger"), error);
    ASSERT_TRUE(ledger) << error;
    ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/t", "", "", kNow));
    ASSERT_TRUE(ledger->RecordProven("gone", {1, 1}, {}, {}));
    ASSERT_TRUE(ledger->RecordProven("kept", {1, 1}, {}, {}));
    ASSERT_TRUE(ledger->Forget("gone"));
    // Asked in the same run and before any explicit commit, so the queries must already see what
    // this run has changed.
    ASSERT_EQ(ledger->FilesByProofAge().size(), 1u);
    EXPECT_EQ(ledger->FilesByProofAge()[0].path, "kept");
}

// On a small tmpfs the records fill the disk: the write that meets it says so, and the ledger
// opens afterwards with every record up to its last commit.
TEST(Ledger, AFullDiskKeepsTheLastCommit) {
    TempTree tree;
    const std::string mountPoint = tree.Path("small");
    std::filesystem::create_directory(mountPoint);
    // Mounting needs privileges that an ordinary user or a container often lacks, so failure skips
    // the test instead of failing it.
    if (mount("qorin-ledger-test", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // Declared after `tree`, so it is destroyed first and the tmpfs is gone before the temporary
    // tree is removed. MNT_DETACH lets the unmount succeed even if something still uses the mount.
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    const std::string file = mountPoint + "/ledger";
    std::string error;
    int committed = 0;
    {
        auto ledger = OpenRun(file, error);
        ASSERT_TRUE(ledger) << error;
        ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/t", "", "", kNow));
        // Long paths fill the disk quickly: 256k holds at most about 1300 paths of 200 bytes, far
        // below the loop's limit of 100000.
        const std::string padding(200, 'p');
        bool full = false;
        for (int i = 0; i < 100000 && !full; ++i) {
            // Either a record or a commit may be the first to meet the full disk, so both results
            // end the loop.
            full = !ledger->RecordProven(padding + std::to_string(i), {i, i}, {}, {});
            if (!full && i % 50 == 49) {
                full = !ledger->Commit();
                // Advanced only after a successful commit: the first comes at i = 49 and makes it
                // 50, the next at i = 99 makes it 100.
                if (!full) committed = i + 1;
            }
        }
        ASSERT_TRUE(full) << "the tmpfs never filled";
        EXPECT_NE(ledger->Error().find("the disk is full"), std::string::npos) << ledger->Error();
    }
    ASSERT_GT(committed, 0);
    // Room again: the ledger opens, whole, with what was committed.
    ASSERT_EQ(mount("qorin-ledger-test", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=4m"), 0);
    auto ledger = OpenRun(file, error);
    ASSERT_TRUE(ledger) << error;
    ASSERT_TRUE(ledger->BeginRun(RunMode::Scrub, "/t", "", "", kNow));
    // At least, not exactly: the ledger may also commit by itself between the explicit commits, so
    // more records can have survived.
    EXPECT_GE(static_cast<int>(ledger->FilesByProofAge().size()), committed);
}

}  // namespace
