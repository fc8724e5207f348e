// A run of two folders kept in a ledger: each pair found identical recorded with both sides'
// stamps; a run stopped at half and resumed reads again only what it had not found identical
// or what changed since, and reports what a full run reports; pairs proven lately are left out.
#include "ledger_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "input_file.h"
#include "run_start.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

using ledger::Ledger;
using namespace std::chrono_literals;

// Collects the problem lines and notes; stops the run once it has seen `stopAfter` pairs
// found identical (0: never).
class Collector final : public RunSink {
  public:
    explicit Collector(int stopAfter = 0) : stopAfter_(stopAfter) {}
    SinkAnswer Begin(const BeginEvent&) override { return SinkAnswer::Continue; }
    SinkAnswer Problem(const ProblemEvent& event) override {
        lines.push_back(event.text);
        return SinkAnswer::Continue;
    }
    SinkAnswer Note(const NoteEvent& event) override {
        notes.push_back(event.text);
        return SinkAnswer::Continue;
    }
    void End(const EndEvent&) override {}
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    int stopAfter_;
};

// Counts the pairs found identical on their way to the ledger, and asks for a stop at the
// count its collector names; with `killAt`, the process kills itself there instead, as a
// power cut or kill -9 would end it.
class Counting final : public RunSink {
  public:
    Counting(LedgerRun& run, Collector& collector) : run_(run), collector_(collector) {}
    SinkAnswer Begin(const BeginEvent& e) override { return run_.Begin(e); }
    SinkAnswer Problem(const ProblemEvent& e) override { return run_.Problem(e); }
    SinkAnswer Note(const NoteEvent& e) override { return run_.Note(e); }
    SinkAnswer Identical(const IdenticalEvent& e) override {
        const SinkAnswer answer = run_.Identical(e);
        ++identical;
        if (killAt > 0 && identical == killAt) raise(SIGKILL);
        if (collector_.stopAfter_ > 0 && identical >= collector_.stopAfter_)
            return SinkAnswer::Stop;
        return answer;
    }
    void End(const EndEvent& e) override { run_.End(e); }
    int identical = 0;
    int killAt = 0;

  private:
    LedgerRun& run_;
    Collector& collector_;
};

constexpr int kFiles = 40;

class LedgerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(100 + i);
            tree_.File("base/" + name, "the bytes of " + name);
            tree_.File("copy/" + name, "the bytes of " + name);
        }
        tree_.File("copy/f105", "THE bytes of f105");  // differs from the start
        // Older than any run: a file written once a run began is never taken as proven.
        const auto past = std::filesystem::file_time_type::clock::now() - 1h;
        for (const auto& side : {"base", "copy"}) {
            for (const auto& entry : std::filesystem::directory_iterator(tree_.Path(side))) {
                std::filesystem::last_write_time(entry.path(), past);
            }
        }
    }

    // One run on the ledger; `resume` and `since` as the command line's --resume and
    // --older-than give them.
    RunOutcome Run(Collector& collector, bool resume, std::int64_t since, std::int64_t& leftOut,
                   int killAt = 0) {
        std::string error;
        auto ledger = Ledger::Open(tree_.Path("ledger"), Ledger::Access::Run, error, 100ms);
        EXPECT_TRUE(ledger) << error;
        if (!ledger) return RunOutcome::WorkerNotStarted;
        const std::int64_t now = ++clock_;
        EXPECT_TRUE(ledger->BeginRun(ledger::RunMode::Verify, tree_.Path("base"),
                                     tree_.Path("copy"), "", now));
        VerifyState& s = verifyState();
        std::strcpy(s.basePath, tree_.Path("base").c_str());
        std::strcpy(s.verifyPath, tree_.Path("copy").c_str());
        s.mode.store(RunMode::Compare);
        s.runThreads.store(1);
        LedgerRun run(collector, *ledger, s.basePath, s.verifyPath);
        std::vector<ledger::FileRecord> proven;
        std::int64_t stopped = 0;
        if (resume) proven = ledger->ResumableFiles(stopped);
        if (since != 0) proven = ledger->FilesProvenSince(since);
        run.LeaveOut(std::move(proven), "%lld LEFT OUT", "1 LEFT OUT");
        Counting counting(run, collector);
        counting.killAt = killAt;
        if (killAt > 0) ledger->SetCommitInterval(0ms);  // each record is on disk once made
        RunRequest request{
            .basePath = s.basePath, .verifyPath = s.verifyPath, .threads = 1, .sink = &counting};
        LedgerRun::Install(&run, request);
        ClearRunRecord();
        StartRun(request);
        while (!AwaitRunEnd(std::chrono::seconds(1))) {
        }
        LedgerRun::Install(nullptr, request);
        s.runThreads.store(0);
        const RunOutcome outcome = s.outcome.load();
        EXPECT_TRUE(run.Recorded()) << ledger->Error();
        EXPECT_TRUE(
            ledger->EndRun(outcome == RunOutcome::Completed ? "completed" : "stopped", now));
        leftOut = run.LeftOut();
        return outcome;
    }

    TempTree tree_;
    std::int64_t clock_ = 1'800'000'000;
};

TEST_F(LedgerRunTest, AStoppedRunResumedReportsWhatAFullRunReports) {
    std::int64_t leftOut = 0;
    Collector full;
    ASSERT_EQ(Run(full, false, 0, leftOut), RunOutcome::Completed);
    EXPECT_EQ(leftOut, 0);
    ASSERT_EQ(full.lines.size(), 1u);

    // A fresh ledger for the stopped run.
    std::filesystem::remove(tree_.Path("ledger"));
    Collector stoppedAtHalf(kFiles / 2);
    ASSERT_EQ(Run(stoppedAtHalf, false, 0, leftOut), RunOutcome::StoppedByUser);
    // Changed between the stop and the resume, keeping its size: read again, found bad.
    tree_.File("copy/f102", "the bytes of F102");
    Collector resumed;
    ASSERT_EQ(Run(resumed, true, 0, leftOut), RunOutcome::Completed);
    EXPECT_EQ(leftOut, kFiles / 2 - 1);
    // The report of a full run over the same trees now, in the same order.
    Collector again;
    ASSERT_EQ(Run(again, false, 0, leftOut), RunOutcome::Completed);
    ASSERT_EQ(again.lines.size(), 2u);
    EXPECT_EQ(resumed.lines, again.lines);
    EXPECT_EQ(resumed.notes,
              std::vector<std::string>{std::to_string(kFiles / 2 - 1) + " LEFT OUT"});
}

// A run killed at half (in a child process) leaves a ledger the resumed run opens. The pairs
// still on their way to the ledger may be lost, but what it holds is true: only pairs read and
// found identical before the kill (at most half), with their stamps as they are. The resumed run
// leaves out just those, reads every other again, and reports what a full run reports.
TEST_F(LedgerRunTest, ARunKilledAtHalfIsResumed) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Collector collector;
        std::int64_t leftOut = 0;
        Run(collector, false, 0, leftOut, kFiles / 2);
        _exit(3);  // never reached: the run kills the child at half
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::size_t held = 0;
    {
        std::string error;
        // A run of its own that reads what the killed one left, as --resume does.
        auto ledger = Ledger::Open(tree_.Path("ledger"), Ledger::Access::Run, error, 100ms);
        ASSERT_TRUE(ledger) << error;
        std::int64_t stopped = 0;
        ASSERT_TRUE(ledger->BeginRun(ledger::RunMode::Verify, tree_.Path("base"),
                                     tree_.Path("copy"), "", clock_ + 1));
        const auto files = ledger->ResumableFiles(stopped);
        held = files.size();
        EXPECT_LE(held, static_cast<std::size_t>(kFiles / 2));
        for (const ledger::FileRecord& file : files) {
            EXPECT_NE(file.path, "f105");  // differs
            const platform::FileStamp base =
                platform::StampAt(tree_.Path("base/" + file.path).c_str());
            const platform::FileStamp copy =
                platform::StampAt(tree_.Path("copy/" + file.path).c_str());
            EXPECT_EQ(file.stamp, (ledger::FileStamp{base.size, base.mtimeNs})) << file.path;
            EXPECT_EQ(file.copyStamp, (ledger::FileStamp{copy.size, copy.mtimeNs})) << file.path;
        }
    }
    clock_ += 10;
    std::int64_t leftOut = 0;
    Collector resumed;
    ASSERT_EQ(Run(resumed, true, 0, leftOut), RunOutcome::Completed);
    EXPECT_EQ(leftOut, static_cast<std::int64_t>(held));
    Collector full;
    ASSERT_EQ(Run(full, false, 0, leftOut), RunOutcome::Completed);
    EXPECT_EQ(resumed.lines, full.lines);
}

TEST_F(LedgerRunTest, PairsProvenLatelyAreLeftOutAndDifferencesForgotten) {
    std::int64_t leftOut = 0;
    Collector first;
    ASSERT_EQ(Run(first, false, 0, leftOut), RunOutcome::Completed);
    Collector second;
    ASSERT_EQ(Run(second, false, clock_ - 10, leftOut), RunOutcome::Completed);
    EXPECT_EQ(leftOut, kFiles - 1);  // all but the pair that differs
    EXPECT_EQ(second.lines, first.lines);
    // A proof older than the duration is read again.
    Collector third;
    ASSERT_EQ(Run(third, false, clock_ + 10, leftOut), RunOutcome::Completed);
    EXPECT_EQ(leftOut, 0);

    std::string error;
    auto ledger = Ledger::Open(tree_.Path("ledger"), Ledger::Access::Read, error, 100ms);
    ASSERT_TRUE(ledger) << error;
    const auto coverage = ledger->Coverage(clock_, "");
    ASSERT_EQ(coverage.size(), 1u);
    EXPECT_EQ(coverage[0].files, kFiles);
    EXPECT_EQ(coverage[0].neverProven, 1);  // the pair that differs
}

}  // namespace
