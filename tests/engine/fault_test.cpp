// Faults of the trees a run reads: files and folders that cannot be read, a tree that changes
// while it is verified, and every call of the file-system layer failed in turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "file_system.h"
#include "report_lines.h"
#include "run_helper.h"
#include "temp_tree.h"
#include "verify_state.h"

using platform::ClearFault;
using platform::FaultCall;
using platform::FaultCallCount;
using platform::FaultFired;
using platform::InjectFault;
using platform::kPathSeparator;

namespace {

using Lines = std::vector<std::string>;

// Two equal trees: files below, at and above the quick check's 10,000 bytes, an empty file,
// a link to a file, three levels of folders.
void WriteEqualTrees(TempTree& tree) {
    for (const char* side : {"base", "verify"}) {
        const std::string root = side;
        tree.PatternFile(root + "/big.bin", 20000);
        tree.PatternFile(root + "/d/ten.bin", 10000);
        tree.File(root + "/d/e/small.txt", "small\n");
        tree.File(root + "/d/e/empty", "");
        tree.Link(root + "/d/link.bin", "ten.bin");
        tree.Folder(root + "/f");
    }
}

// What a front end concludes from a run: 0 identical, 1 differs, 2 could not verify.
int Conclusion(const RunResult& r) {
    if (r.outcome != RunOutcome::Completed) return 2;
    if (r.unreadableFiles > 0 || r.unreadableFolders > 0) return 2;
    return r.totalErrors == 0 ? 0 : 1;
}

// Runs the stop-test probe `change` once, at the first stop test where `when` holds.
std::function<bool()> probeWhen;
std::function<void()> probeChange;
void Probe() {
    if (probeWhen && probeWhen()) {
        probeWhen = nullptr;
        probeChange();
    }
}

class TreeChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        verifyState().runThreads.store(1);  // every stop test in its exact place
        verifyState().beforeStopTest = Probe;
    }
    void TearDown() override {
        verifyState().beforeStopTest = nullptr;
        verifyState().runThreads.store(0);
        probeWhen = nullptr;
    }
};

bool Comparing() { return verifyState().comparingFiles.load() != 0; }

TEST_F(TreeChanges, AFileThatVanishesBeforeItsComparisonIsBadWithItsReason) {
    TempTree tree;
    WriteEqualTrees(tree);
    probeWhen = Comparing;
    probeChange = [&] { std::filesystem::remove(tree.Path("verify/d/e/small.txt")); };
    std::vector<SeenLine> seen;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"), {}, &seen);
    EXPECT_EQ(r.lines, (Lines{"Begin Verify - (TIME) .....",
                              "BAD FILE: " + tree.Path("verify/d/e/small.txt"),
                              "VERIFICATION COMPLETE - (TIME) ....."}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].kind, LineKind::BadFile);
    EXPECT_EQ(seen[1].reason, BadReason::Unreadable);
    EXPECT_EQ(seen[1].error, ENOENT);
    // The paths as the engine joined them, with '/' for the separator.
    auto slashed = [](std::string path) {
        for (char& c : path) c = c == kPathSeparator ? '/' : c;
        return path;
    };
    EXPECT_EQ(slashed(seen[1].failedPath), tree.Path("verify/d/e/small.txt"));
    EXPECT_EQ(slashed(seen[1].relative), "d/e/small.txt");
    EXPECT_EQ(r.unreadableFiles, 1);
    EXPECT_EQ(Conclusion(r), 2);
}

TEST_F(TreeChanges, FilesThatGrowOrShrinkAreComparedAsTheyAreFound) {
    struct Case {
        const char* name;
        long newSize;
        bool quick;
    };
    for (const Case c : {Case{"grows", 20001, false}, Case{"shrinks", 19999, false},
                         Case{"grows, quick", 20001, true}, Case{"shrinks, quick", 19999, true}}) {
        TempTree tree;
        WriteEqualTrees(tree);
        probeWhen = Comparing;
        probeChange = [&] { tree.PatternFile("verify/big.bin", c.newSize); };
        std::vector<SeenLine> seen;
        const RunResult r =
            Verify(tree.Path("base"), tree.Path("verify"), {.quick = c.quick}, &seen);
        Lines expected{"Begin Verify - (TIME) .....", "BAD FILE: " + tree.Path("verify/big.bin")};
        if (c.quick) expected.push_back(report::kQuickCheck);
        expected.push_back("VERIFICATION COMPLETE - (TIME) .....");
        EXPECT_EQ(r.lines, expected) << c.name;
        ASSERT_EQ(seen.size(), expected.size()) << c.name;
        EXPECT_EQ(seen[1].reason, BadReason::Size) << c.name;
        EXPECT_EQ(Conclusion(r), 1) << c.name;
    }
}

TEST_F(TreeChanges, AFolderThatVanishesBeforeItIsListedEndsTheRunLikeAnUnlistableOne) {
    for (const bool verifySide : {false, true}) {
        TempTree tree;
        WriteEqualTrees(tree);
        const std::string side = verifySide ? "verify" : "base";
        std::atomic<int>& count =
            verifySide ? verifyState().verifyFolderCount : verifyState().baseFolderCount;
        probeWhen = [&] { return count.load() == 1; };  // "d" is collected, not listed yet
        probeChange = [&] { std::filesystem::remove_all(tree.Path(side + "/d")); };
        std::vector<SeenLine> seen;
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"), {}, &seen);
        // The folder's own line, a hint at the option that goes on past it, and a closing line
        // that names the folder's side, not its root as unopened.
        ASSERT_EQ(r.lines.size(), 4u) << r.report;
        EXPECT_EQ(r.lines[1].rfind("CANNOT LIST FOLDER: " + tree.Path(side + "/"), 0), 0u);
        EXPECT_EQ(r.lines[2], report::kKeepGoingHint);
        EXPECT_EQ(r.lines[3], verifySide ? "UNABLE TO LIST A FOLDER OF Verify Path ....."
                                         : "UNABLE TO LIST A FOLDER OF Base Path .....");
        EXPECT_EQ(seen[1].kind, LineKind::CannotListFolder);
        EXPECT_EQ(seen[1].error, ENOENT);
        EXPECT_EQ(r.unreadableFolders, 1);
        EXPECT_EQ(Conclusion(r), 2);
    }
}

TEST_F(TreeChanges, KeepGoingSkipsAnUnlistableFolderAndItsCounterpartOnly) {
    for (const bool verifySide : {false, true}) {
        TempTree tree;
        for (const char* root : {"base", "verify"}) {
            tree.File(std::string(root) + "/a/inside.txt", "in\n");
            tree.File(std::string(root) + "/a/deeper/more.txt", "more\n");
            tree.File(std::string(root) + "/z/same.txt", "z\n");
        }
        tree.File("base/z/lost.txt", "lost\n");  // a difference outside: still reported
        tree.File("verify/z/new.txt", "new\n");
        const std::string side = verifySide ? "verify" : "base";
        std::atomic<int>& count =
            verifySide ? verifyState().verifyFolderCount : verifyState().baseFolderCount;
        probeWhen = [&] { return count.load() == 2; };  // a and z collected, neither listed
        probeChange = [&] { std::filesystem::remove_all(tree.Path(side + "/a")); };
        std::vector<SeenLine> seen;
        const RunResult r =
            Verify(tree.Path("base"), tree.Path("verify"), {.keepGoing = true}, &seen);
        EXPECT_EQ(r.outcome, RunOutcome::Completed);
        std::vector<std::string> problems = ProblemLines(r);
        std::sort(problems.begin(), problems.end());
        EXPECT_EQ(problems, (Lines{"CANNOT LIST FOLDER: " + tree.Path(side + "/a"),
                                   "EXTRA FILE: " + tree.Path("verify/z/new.txt"),
                                   "MISSING FILE: " + tree.Path("verify/z/lost.txt")}))
            << r.report;
        EXPECT_EQ(r.unreadableFolders, 1);
        EXPECT_EQ(r.missingFolders, 0);
        EXPECT_EQ(r.extraFolders, 0);
        // Neither the folder that could not be listed, nor what lies below it on the other
        // side, counts as verified: only z and its two Base files do.
        EXPECT_EQ(r.foldersVerified, 1) << side;
        EXPECT_EQ(r.filesVerified, 2) << side;
        EXPECT_EQ(r.baseFileCount, verifySide ? 4 : 2) << side;
        EXPECT_EQ(Conclusion(r), 2);
    }
}

// A file whose every read is interrupted (a FUSE file system can answer EINTR for ever) is
// tried a bounded number of times and then unreadable with that reason, on each read path:
// every pair on its own (one thread) and the pool's, in batches where the platform can.
TEST(InterruptedReads, AFileAlwaysInterruptedIsUnreadableWithItsReason) {
    TempTree tree;
    for (const char* side : {"base", "verify"}) {
        const std::string root = side;
        tree.PatternFile(root + "/big.bin", 200000);
        tree.PatternFile(root + "/d/small.bin", 100);
        tree.File(root + "/d/empty", "");
    }
    for (const int threads : {1, 4}) {
        for (const bool quick : {false, true}) {
            const std::string mode =
                std::to_string(threads) + " threads" + (quick ? ", quick" : ", full");
            verifyState().runThreads.store(threads);
            platform::InjectLastingFault(FaultCall::Read, 1, EINTR);
            std::vector<SeenLine> seen;
            const RunResult r =
                Verify(tree.Path("base"), tree.Path("verify"), {.quick = quick}, &seen);
            ClearFault();
            verifyState().runThreads.store(0);
            EXPECT_EQ(r.outcome, RunOutcome::Completed) << mode;
            int interrupted = 0;
            for (const SeenLine& line : seen) {
                interrupted += line.kind == LineKind::BadFile && line.error == EINTR;
            }
            // Every file, however small.
            EXPECT_EQ(interrupted, 3) << mode << "\n" << r.report;
            EXPECT_EQ(r.unreadableFiles, 3) << mode;
            ASSERT_FALSE(r.reasons.empty()) << mode;
            EXPECT_NE(r.reasons[0].find(std::strerror(EINTR)), std::string::npos) << r.reasons[0];
            EXPECT_EQ(Conclusion(r), 2) << mode;
        }
    }
}

// Every call of one kind that a small run makes, failed in turn with each error, in full and
// quick mode, from the cache and from the device: the run always ends, and never concludes
// "identical" when the failed call was one its verdict needed. On one thread every pair is
// compared on its own; on four, a pool reads them, in batches where the platform can.
struct LoopCase {
    const char* name;
    FaultCall call;
    int threads;
};

class FaultLoop : public ::testing::TestWithParam<LoopCase> {
  protected:
    void SetUp() override { verifyState().runThreads.store(GetParam().threads); }
    void TearDown() override {
        ClearFault();
        verifyState().runThreads.store(0);
    }
};

TEST_P(FaultLoop, EveryFailedCallIsReportedOrHarmless) {
    const LoopCase& c = GetParam();
    TempTree tree;
    WriteEqualTrees(tree);
    tree.PatternFile("one", 20000);
    tree.PatternFile("one.copy", 20000);
    const int errors[] = {EIO, EACCES, ENOENT};
    for (const bool folders : {true, false}) {
        const std::string base = tree.Path(folders ? "base" : "one");
        const std::string verify = tree.Path(folders ? "verify" : "one.copy");
        for (const RunOptions options :
             {RunOptions{}, RunOptions{.quick = true}, RunOptions{.fromDevice = true},
              RunOptions{.quick = true, .fromDevice = true}}) {
            const std::string mode = std::string(folders ? "folders" : "files") +
                                     (options.quick ? ", quick" : ", full") +
                                     (options.fromDevice ? ", device" : ", cache");
            InjectFault(c.call, 0, 0);
            const RunResult clean = Verify(base, verify, options);
            const long calls = FaultCallCount(c.call);
            ASSERT_EQ(Conclusion(clean), 0) << mode << "\n" << clean.report;
            for (long n = 1; n <= calls; ++n) {
                const int error = errors[n % 3];
                InjectFault(c.call, n, error);
                std::vector<SeenLine> seen;
                const RunResult r = Verify(base, verify, options, &seen);
                ASSERT_TRUE(FaultFired()) << mode << ", call " << n;
                ClearFault();
                const std::string where = mode + ", call " + std::to_string(n) + " of " +
                                          std::to_string(calls) + ", " + std::strerror(error);
                if (c.call != FaultCall::Status) {
                    // Opening, reading and listing are what the verdict rests on.
                    EXPECT_EQ(Conclusion(r), 2) << where << "\n" << r.report;
                    bool named = false;
                    for (const SeenLine& line : seen) {
                        named = named || (line.error == error && !line.failedPath.empty());
                    }
                    EXPECT_TRUE(named) << where << ": no line names the failure\n" << r.report;
                } else if (Conclusion(r) == 0) {
                    // A status call the verdict did not need: the run is the clean one.
                    EXPECT_EQ(r.lines, clean.lines) << where;
                    EXPECT_EQ(r.baseFileCount, clean.baseFileCount) << where;
                    EXPECT_EQ(r.baseFolderCount, clean.baseFolderCount) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultLoop,
                         ::testing::Values(LoopCase{"Open", FaultCall::Open, 1},
                                           LoopCase{"Read", FaultCall::Read, 1},
                                           LoopCase{"List", FaultCall::List, 1},
                                           LoopCase{"Status", FaultCall::Status, 1},
                                           LoopCase{"OpenInPool", FaultCall::Open, 4},
                                           LoopCase{"ReadInPool", FaultCall::Read, 4},
                                           LoopCase{"StatusInPool", FaultCall::Status, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
