// CompareFiles: verdicts at the block boundaries, bytes counted, stop and open failures.
#include "file_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run_start.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

struct CompareCase {
    const char* name;
    long baseSize;
    long verifySize;
    long flipAt;  // offset changed in the Verify file, or -1
    bool quick;
    bool expectEqual;
    double expectCompared;  // growth of bytesCompared
};

class CompareFilesTest : public ::testing::TestWithParam<CompareCase> {
  protected:
    void TearDown() override {
        verifyState().quickCheck.store(0);
        verifyState().stopRequested.store(0);
    }
};

TEST_P(CompareFilesTest, GivesTheVerdictAndCountsTheBaseBytes) {
    const CompareCase& c = GetParam();
    TempTree tree;
    tree.PatternFile("base", c.baseSize);
    tree.PatternFile("verify", c.verifySize, c.flipAt);
    VerifyState& s = verifyState();
    s.quickCheck.store(c.quick ? 1 : 0);
    s.stopRequested.store(0);
    s.bytesCompared.store(0.0);
    EXPECT_EQ(CompareFiles(tree.Path("base").c_str(), tree.Path("verify").c_str()), c.expectEqual);
    EXPECT_EQ(s.bytesCompared.load(), c.expectCompared);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, CompareFilesTest,
    ::testing::Values(
        CompareCase{"BothEmpty", 0, 0, -1, false, true, 0},
        CompareCase{"BothEmptyQuick", 0, 0, -1, true, true, 0},
        CompareCase{"EmptyAgainstOneByte", 0, 1, -1, false, false, 0},
        CompareCase{"OneByte", 1, 1, -1, false, true, 1},
        CompareCase{"OneByteDiffers", 1, 1, 0, false, false, 1},
        CompareCase{"JustBelowABlock", 49999, 49999, -1, false, true, 49999},
        CompareCase{"OneBlock", 50000, 50000, -1, false, true, 50000},
        CompareCase{"JustAboveABlock", 50001, 50001, -1, false, true, 50001},
        CompareCase{"TwoBlocks", 100000, 100000, -1, false, true, 100000},
        CompareCase{"TwoBlocksAndAPart", 120000, 120000, -1, false, true, 120000},
        CompareCase{"FirstByteDiffers", 120000, 120000, 0, false, false, 50000},
        CompareCase{"LastByteOfABlockDiffers", 100000, 100000, 49999, false, false, 50000},
        CompareCase{"FirstByteOfTheNextBlockDiffers", 100000, 100000, 50000, false, false, 100000},
        CompareCase{"LastByteDiffers", 80000, 80000, 79999, false, false, 80000},
        CompareCase{"ShortBaseInTheFirstPass", 30000, 60000, -1, false, false, 30000},
        CompareCase{"BaseEndsOnABlock", 50000, 100000, -1, false, false, 50000},
        CompareCase{"Byte10001DiffersFull", 20000, 20000, 10000, false, false, 20000},
        CompareCase{"Byte10001DiffersQuick", 20000, 20000, 10000, true, true, 10000},
        CompareCase{"Byte10000DiffersQuick", 20000, 20000, 9999, true, false, 10000},
        CompareCase{"QuickLengthsDifferPastTheCheck", 30000, 20000, -1, true, true, 10000},
        CompareCase{"QuickShortBase", 4000, 6000, -1, true, false, 4000}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(CompareFiles, AStopAlreadyRequestedStillComparesOneBlock) {
    TempTree tree;
    tree.PatternFile("base", 300000);
    tree.PatternFile("verify", 300000, 250000);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.bytesCompared.store(0.0);
    s.stopRequested.store(1);
    EXPECT_TRUE(CompareFiles(tree.Path("base").c_str(), tree.Path("verify").c_str()));
    EXPECT_EQ(s.bytesCompared.load(), 50000.0);
    s.stopRequested.store(0);
}

TEST(CompareFiles, AStopDoesNotHideADifferenceInTheBlockRead) {
    TempTree tree;
    tree.PatternFile("base", 300000);
    tree.PatternFile("verify", 300000, 10);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.stopRequested.store(1);
    EXPECT_FALSE(CompareFiles(tree.Path("base").c_str(), tree.Path("verify").c_str()));
    s.stopRequested.store(0);
}

TEST(CompareFiles, FilesThatCannotBeOpenedAreNotEqualAndCountNothing) {
    TempTree tree;
    tree.PatternFile("file", 1000);
    tree.Link("dangling", "nowhere");
    tree.Folder("folder");
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.bytesCompared.store(0.0);
    const std::string file = tree.Path("file");
    for (const char* other : {"missing", "dangling", "folder"}) {
        const std::string path = tree.Path(other);
        EXPECT_FALSE(CompareFiles(path.c_str(), file.c_str())) << other;
        EXPECT_FALSE(CompareFiles(file.c_str(), path.c_str())) << other;
    }
    EXPECT_EQ(s.bytesCompared.load(), 0.0);
}

TEST(CompareFiles, AFileEqualsItself) {
    TempTree tree;
    tree.PatternFile("file", 123456);
    EXPECT_TRUE(CompareFiles(tree.Path("file").c_str(), tree.Path("file").c_str()));
}

TEST(CompareFiles, SpecialFilesAreNeverOpened) {
    // Opening a FIFO for reading would block until a writer comes; none ever does here.
    TempTree tree;
    ASSERT_EQ(mkfifo(tree.Path("fifo1").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(tree.Path("fifo2").c_str(), 0644), 0);
    tree.PatternFile("file", 10);
    EXPECT_TRUE(CompareFiles(tree.Path("fifo1").c_str(), tree.Path("fifo2").c_str()));
    EXPECT_FALSE(CompareFiles(tree.Path("fifo1").c_str(), tree.Path("file").c_str()));
    EXPECT_FALSE(CompareFiles(tree.Path("file").c_str(), tree.Path("fifo2").c_str()));
    EXPECT_FALSE(CompareFiles(tree.Path("fifo1").c_str(), "/dev/null"));
}

TEST(GetFileWork, IsTheSizeCappedInQuickModeAndZeroWhenMissing) {
    TempTree tree;
    tree.PatternFile("file", 25000);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    EXPECT_EQ(GetFileWork(tree.Path("file").c_str()), 25000.0);
    EXPECT_EQ(GetFileWork(tree.Path("missing").c_str()), 0.0);
    s.quickCheck.store(1);
    EXPECT_EQ(GetFileWork(tree.Path("file").c_str()), 10000.0);
    s.quickCheck.store(0);
}

TEST(WorkBytesOf, TakesTheWhole64BitSize) {
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    EXPECT_EQ(WorkBytesOf(5000000000ull), 5000000000.0);
    s.quickCheck.store(1);
    EXPECT_EQ(WorkBytesOf(5000000000ull), 10000.0);
    s.quickCheck.store(0);
}

}  // namespace
