// CompareFiles: verdicts at the block boundaries, bytes counted, stop and open failures.
#include "file_compare.h"

#include <gtest/gtest.h>

#include "fault_injection.h"
#include "run_start.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

// The settings a test made in the record, as the request of a run.
RunRequest Settings() {
    const VerifyState& s = verifyState();
    return {.quickCheck = s.quickCheck.load() != 0,
            .readFromDevice = s.readFromDevice.load() != 0,
            .followLinks = s.followLinks.load() != 0};
}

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
    EXPECT_EQ(CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str()),
              c.expectEqual);
    EXPECT_EQ(s.bytesCompared.load(), c.expectCompared);
}

constexpr long B = static_cast<long>(kFullBlockBytes);

INSTANTIATE_TEST_SUITE_P(
    Boundaries, CompareFilesTest,
    ::testing::Values(
        CompareCase{"BothEmpty", 0, 0, -1, false, true, 0},
        CompareCase{"BothEmptyQuick", 0, 0, -1, true, true, 0},
        CompareCase{"EmptyAgainstOneByte", 0, 1, -1, false, false, 0},
        CompareCase{"OneByte", 1, 1, -1, false, true, 1},
        CompareCase{"OneByteDiffers", 1, 1, 0, false, false, 1},
        CompareCase{"JustBelowABlock", B - 1, B - 1, -1, false, true, B - 1},
        CompareCase{"OneBlock", B, B, -1, false, true, B},
        CompareCase{"JustAboveABlock", B + 1, B + 1, -1, false, true, B + 1},
        CompareCase{"TwoBlocks", 2 * B, 2 * B, -1, false, true, 2 * B},
        CompareCase{"TwoBlocksAndAPart", 2 * B + 7000, 2 * B + 7000, -1, false, true, 2 * B + 7000},
        CompareCase{"FirstByteDiffers", 2 * B, 2 * B, 0, false, false, B},
        CompareCase{"LastByteOfABlockDiffers", 2 * B, 2 * B, B - 1, false, false, B},
        CompareCase{"FirstByteOfTheNextBlockDiffers", 2 * B, 2 * B, B, false, false, 2 * B},
        CompareCase{"LastByteDiffers", 80000, 80000, 79999, false, false, 80000},
        // Files of different sizes cannot be equal: neither is read.
        CompareCase{"ShorterBase", 30000, 60000, -1, false, false, 0},
        CompareCase{"LongerBase", 2 * B, B, -1, false, false, 0},
        CompareCase{"Byte10001DiffersFull", 20000, 20000, 10000, false, false, 20000},
        CompareCase{"Byte10001DiffersQuick", 20000, 20000, 10000, true, true, 10000},
        CompareCase{"Byte10000DiffersQuick", 20000, 20000, 9999, true, false, 10000},
        // A copy cut short is bad in quick mode too, found from the sizes without a read.
        CompareCase{"QuickLengthsDifferPastTheCheck", 30000, 20000, -1, true, false, 0},
        CompareCase{"QuickShortBase", 4000, 6000, -1, true, false, 0},
        CompareCase{"QuickCutShortAfterTheCheck", 10001, 10000, -1, true, false, 0}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(CompareFiles, AStopAlreadyRequestedStillComparesOneBlock) {
    TempTree tree;
    tree.PatternFile("base", 3 * B);
    tree.PatternFile("verify", 3 * B, 2 * B + 5);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.bytesCompared.store(0.0);
    s.stopRequested.store(1);
    EXPECT_TRUE(CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str()));
    EXPECT_EQ(s.bytesCompared.load(), static_cast<double>(B));
    s.stopRequested.store(0);
}

TEST(CompareFiles, AStopDoesNotHideADifferenceInTheBlockRead) {
    TempTree tree;
    tree.PatternFile("base", 3 * B);
    tree.PatternFile("verify", 3 * B, 10);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.stopRequested.store(1);
    EXPECT_FALSE(CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str()));
    s.stopRequested.store(0);
}

TEST(CompareFiles, FilesThatCannotBeOpenedAreNotEqualAndCountNothing) {
    TempTree tree;
    tree.PatternFile("file", 1000);
    if (!tree.Link("dangling", "nowhere")) GTEST_SKIP() << "symbolic links cannot be made here";
    tree.Folder("folder");
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    s.bytesCompared.store(0.0);
    const std::string file = tree.Path("file");
    for (const char* other : {"missing", "dangling", "folder"}) {
        const std::string path = tree.Path(other);
        EXPECT_FALSE(CompareFiles(Settings(), path.c_str(), file.c_str())) << other;
        EXPECT_FALSE(CompareFiles(Settings(), file.c_str(), path.c_str())) << other;
    }
    EXPECT_EQ(s.bytesCompared.load(), 0.0);
}

TEST(CompareFiles, AFileEqualsItself) {
    TempTree tree;
    tree.PatternFile("file", 123456);
    EXPECT_TRUE(CompareFiles(Settings(), tree.Path("file").c_str(), tree.Path("file").c_str()));
}

TEST(CompareFiles, SpecialFilesAreNeverOpened) {
    // Opening a FIFO for reading would block until a writer comes; none ever does here.
    TempTree tree;
    if (!tree.Fifo("fifo1") || !tree.Fifo("fifo2")) GTEST_SKIP() << "this platform has no FIFOs";
    tree.PatternFile("file", 10);
    EXPECT_TRUE(CompareFiles(Settings(), tree.Path("fifo1").c_str(), tree.Path("fifo2").c_str()));
    EXPECT_FALSE(CompareFiles(Settings(), tree.Path("fifo1").c_str(), tree.Path("file").c_str()));
    EXPECT_FALSE(CompareFiles(Settings(), tree.Path("file").c_str(), tree.Path("fifo2").c_str()));
    EXPECT_FALSE(CompareFiles(Settings(), tree.Path("fifo1").c_str(), "/dev/null"));
}

#ifndef _WIN32
// A read that comes back short at the size the file had when opened is its end: no further read
// to see it. A file of a whole number of blocks still needs the one that finds nothing more.
TEST(CompareFiles, ReadsEachFileUpToItsKnownEndAndNoFurther) {
    struct Case {
        long size;
        long readsPerFile;
    };
    verifyState().quickCheck.store(0);
    for (const Case c : {Case{0, 1}, Case{1000, 1}, Case{static_cast<long>(kFullBlockBytes), 2},
                         Case{static_cast<long>(kFullBlockBytes) + 1, 2}}) {
        TempTree tree;
        tree.PatternFile("base", c.size);
        tree.PatternFile("verify", c.size);
        platform::InjectFault(platform::FaultCall::Read, 0, 0);
        const bool equal =
            CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str());
        const long reads = platform::FaultCallCount(platform::FaultCall::Read);
        platform::ClearFault();
        EXPECT_TRUE(equal) << c.size;
        EXPECT_EQ(reads, 2 * c.readsPerFile) << c.size;
    }
}
#endif

TEST(GetFileWork, IsTheSizeCappedInQuickModeAndZeroWhenMissing) {
    TempTree tree;
    tree.PatternFile("file", 25000);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    EXPECT_EQ(GetFileWork(Settings(), tree.Path("file").c_str()), 25000.0);
    EXPECT_EQ(GetFileWork(Settings(), tree.Path("missing").c_str()), 0.0);
    s.quickCheck.store(1);
    EXPECT_EQ(GetFileWork(Settings(), tree.Path("file").c_str()), 10000.0);
    s.quickCheck.store(0);
}

TEST(WorkBytesOf, TakesTheWhole64BitSize) {
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    EXPECT_EQ(WorkBytesOf(Settings(), 5000000000ull), 5000000000.0);
    s.quickCheck.store(1);
    EXPECT_EQ(WorkBytesOf(Settings(), 5000000000ull), 10000.0);
    s.quickCheck.store(0);
}

}  // namespace

namespace {

// Large pairs compared in ranges by several threads at once.
struct SplitCase {
    const char* name;
    long flipAt;  // -1: equal
};

class SplitCompareTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCompareTest, GivesTheSameVerdictAsOneThread) {
    const long size = static_cast<long>(3 * kSplitBytes + 12345);
    static const std::string bytes = PatternBytes(size);  // written once for every case
    TempTree tree;
    tree.File("base", bytes);
    std::string changed = bytes;
    if (GetParam().flipAt >= 0) changed[static_cast<std::size_t>(GetParam().flipAt)] ^= 1;
    tree.File("verify", changed);
    VerifyState& s = verifyState();
    s.quickCheck.store(0);
    const bool equal = GetParam().flipAt < 0;
    // From the device the ranges read in larger blocks at block-aligned offsets, the last
    // one ending inside a device block.
    for (const int fromDevice : {0, 1}) {
        s.readFromDevice.store(fromDevice);
        s.bytesCompared.store(0.0);
        EXPECT_EQ(
            CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str(), 3),
            equal)
            << (fromDevice ? "from the device" : "");
        if (equal) {
            EXPECT_EQ(s.bytesCompared.load(), static_cast<double>(size));
        }
        s.bytesCompared.store(0.0);
        EXPECT_EQ(
            CompareFiles(Settings(), tree.Path("base").c_str(), tree.Path("verify").c_str(), 0),
            equal);
    }
    s.readFromDevice.store(0);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SplitCompareTest,
    ::testing::Values(SplitCase{"Equal", -1}, SplitCase{"FirstByte", 0},
                      SplitCase{"LastByte", static_cast<long>(3 * kSplitBytes + 12344)},
                      SplitCase{"StartOfTheSecondRange", static_cast<long>(kSplitBytes) + 4096},
                      SplitCase{"EndOfTheFirstRange", static_cast<long>(kSplitBytes) - 1}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
