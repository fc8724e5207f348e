// What a run's sink is told: the facts of each problem beside its line, and what becomes of a
// run whose sink asks it to stop or cannot write.
#include "run_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "run_helper.h"
#include "run_start.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

// The one problem line of a run between two trees of one file each.
SeenLine OnlyProblem(const std::vector<SeenLine>& seen) {
    std::vector<SeenLine> problems;
    for (const SeenLine& line : seen) {
        // A quick check's note is no problem.
        if (line.kind != LineKind::Begin && line.kind != LineKind::Closing &&
            line.kind != LineKind::Note)
            problems.push_back(line);
    }
    EXPECT_EQ(problems.size(), 1u);
    return problems.empty() ? SeenLine{.kind = LineKind::Note} : problems[0];
}

TEST(RunSink, ABadFileCarriesBothSizesAndTheFirstDifferingByteWhereTheComparisonKnowsIt) {
    const struct {
        const char* name;
        long baseSize, verifySize, flipAt;
        int threads;  // 1: every pair on the run's thread; 4: through the pool
        bool quick;
        long long firstDifference;
    } cases[] = {
        {"FlippedInTheFirstBlock", 3000, 3000, 2, 1, false, 2},
        {"FlippedInALaterBlock", 200000, 200000, 150000, 1, false, 150000},
        {"FlippedInALaterBlockThroughThePool", 200000, 200000, 150000, 4, false, 150000},
        {"FlippedInTheQuickCheck", 20000, 20000, 9999, 1, true, 9999},
        {"OfAnotherSize", 3000, 4000, -1, 1, false, -1},
        {"OfAnotherSizeThroughThePool", 200000, 100000, -1, 4, false, -1},
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.PatternFile("base/f", c.baseSize);
        tree.PatternFile("verify/f", c.verifySize, c.flipAt);
        verifyState().runThreads.store(c.threads);
        std::vector<SeenLine> seen;
        const RunResult r =
            Verify(tree.Path("base"), tree.Path("verify"), {.quick = c.quick}, &seen);
        verifyState().runThreads.store(0);
        EXPECT_EQ(r.badFiles, 1) << c.name;
        const SeenLine bad = OnlyProblem(seen);
        EXPECT_EQ(bad.kind, LineKind::BadFile) << c.name;
        EXPECT_EQ(bad.baseSize, c.baseSize) << c.name;
        EXPECT_EQ(bad.verifySize, c.verifySize) << c.name;
        EXPECT_EQ(bad.firstDifference, c.firstDifference) << c.name;
        EXPECT_EQ(bad.baseEntry, "f") << c.name;
        EXPECT_EQ(bad.verifyEntry, "f") << c.name;
    }
}

TEST(RunSink, AProblemNamesItsEntryInEachTreeThatHoldsOne) {
    TempTree tree;
    tree.File("base/gone.txt", "g");
    tree.File("verify/new.txt", "n");
    tree.File("base/Docs/a.txt", "a");
    tree.File("verify/DOCS/a.txt", "a");
    std::vector<SeenLine> seen;
    Verify(tree.Path("base"), tree.Path("verify"), {}, &seen);
    std::vector<std::vector<std::string>> problems;
    for (const SeenLine& line : seen) {
        if (line.kind == LineKind::Begin || line.kind == LineKind::Closing) continue;
        problems.push_back(
            {std::to_string(static_cast<int>(line.kind)), line.baseEntry, line.verifyEntry});
    }
    auto kind = [](LineKind k) { return std::to_string(static_cast<int>(k)); };
    EXPECT_EQ(problems, (std::vector<std::vector<std::string>>{
                            {kind(LineKind::CaseDiffers), "Docs", "DOCS"},
                            {kind(LineKind::MissingFile), "gone.txt", ""},
                            {kind(LineKind::ExtraFile), "", "new.txt"},
                        }));
}

// A sink that answers `answer` to the first problem, and counts what it is told after.
class Answering final : public RunSink {
  public:
    explicit Answering(SinkAnswer answer) : answer_(answer) {}
    SinkAnswer Begin(const BeginEvent&) override { return SinkAnswer::Continue; }
    SinkAnswer Problem(const ProblemEvent&) override { return Answer(); }
    SinkAnswer Note(const NoteEvent&) override { return Answer(); }
    void End(const EndEvent& event) override {
        ++ends;
        outcome = event.outcome;
    }
    int problems = 0;
    int ends = 0;
    RunOutcome outcome = RunOutcome::Completed;

  private:
    SinkAnswer Answer() { return problems++ == 0 ? answer_ : SinkAnswer::Continue; }
    SinkAnswer answer_;
};

// Runs base against verify on the run's own thread alone, with `sink`, to its end.
RunOutcome RunWith(RunSink& sink, const std::string& base, const std::string& verify) {
    VerifyState& s = verifyState();
    ClearRunRecord();
    {
        std::lock_guard<std::mutex> guard(s.reportLock);
        s.reportLength = 0;
        s.reportText[0] = '\0';
    }
    StartRun({.basePath = base.c_str(), .verifyPath = verify.c_str(), .threads = 1, .sink = &sink});
    while (!AwaitRunEnd(std::chrono::seconds(1))) {
    }
    s.runThreads.store(0);
    return LastRunOutcome();
}

// Trees whose every file is missing from the copy: a problem line for each.
void WriteMissing(TempTree& tree) {
    for (int i = 0; i < 50; ++i) tree.File("base/f" + std::to_string(i), "x");
    tree.Folder("verify");
}

TEST(RunSink, ASinkThatAsksToStopEndsTheRunAsStoppedAndIsToldTheEnd) {
    TempTree tree;
    WriteMissing(tree);
    Answering sink(SinkAnswer::Stop);
    EXPECT_EQ(RunWith(sink, tree.Path("base"), tree.Path("verify")), RunOutcome::StoppedByUser);
    EXPECT_LT(sink.problems, 50);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.outcome, RunOutcome::StoppedByUser);
}

TEST(RunSink, ASinkThatCannotWriteEndsTheRunAsAnErrorAndIsToldNothingMore) {
    TempTree tree;
    WriteMissing(tree);
    Answering sink(SinkAnswer::Failed);
    EXPECT_EQ(RunWith(sink, tree.Path("base"), tree.Path("verify")), RunOutcome::ReportNotWritten);
    EXPECT_EQ(sink.problems, 1);
    EXPECT_EQ(sink.ends, 0);
    // The next run starts with a sink that works.
    Answering next(SinkAnswer::Continue);
    EXPECT_EQ(RunWith(next, tree.Path("base"), tree.Path("verify")), RunOutcome::Completed);
    EXPECT_EQ(next.problems, 50);
}

// A front end may start one run after another without clearing the record in between: each
// run counts and compares its own files only.
TEST(RunSink, RunsStartedOneAfterAnotherWithoutClearingTheRecordEachCountTheirOwnFiles) {
    TempTree tree;
    WriteMissing(tree);
    for (int i = 0; i < 50; i += 2) tree.File("verify/f" + std::to_string(i), i % 4 ? "x" : "y");
    const std::string base = tree.Path("base");
    const std::string verify = tree.Path("verify");
    for (int run = 0; run < 3; ++run) {
        Answering sink(SinkAnswer::Continue);
        StartRun(
            {.basePath = base.c_str(), .verifyPath = verify.c_str(), .threads = 1, .sink = &sink});
        while (!AwaitRunEnd(std::chrono::seconds(1))) {
        }
        EXPECT_EQ(sink.problems, 25 + 13) << "run " << run;  // missing, bad
        EXPECT_EQ(verifyState().baseFileCount.load(), 50) << "run " << run;
        EXPECT_EQ(verifyState().filesVerified.load(), 50) << "run " << run;
    }
}

TEST(RunSink, ARunWhoseSinkIsNotTheReportBoxLeavesTheReportTextEmpty) {
    TempTree tree;
    WriteMissing(tree);
    Answering sink(SinkAnswer::Continue);
    RunWith(sink, tree.Path("base"), tree.Path("verify"));
    char text[kReportCapacity];
    CopyReport(text);
    EXPECT_STREQ(text, "");
}

}  // namespace
