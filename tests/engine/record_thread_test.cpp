// A reader polling the record while the worker runs, as the dialog's timer does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "file_compare.h"
#include "report_box.h"
#include "run_start.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

constexpr long kFileSize = 3 * static_cast<long>(kFullBlockBytes);

TEST(RecordHandOff, AReaderSeesConsistentFiguresAndTheClosingLineAfterRunningClears) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.PatternFile("base/f" + std::to_string(i), kFileSize);
        tree.PatternFile("verify/f" + std::to_string(i), kFileSize,
                         i % 3 == 0 ? kFileSize - 1 : -1);
    }
    VerifyState& s = verifyState();
    const std::string base = tree.Path("base"), verify = tree.Path("verify");
    dialog::ReportBox box(nullptr);  // the report text, as the dialog's run fills it
    ClearRunRecord();
    ASSERT_TRUE(StartRun({.basePath = base.c_str(), .verifyPath = verify.c_str(), .sink = &box}));
    static char report[kReportCapacity];
    double lastCompared = 0.0;
    std::string shown;
    for (;;) {
        const bool running = s.running.load(std::memory_order_acquire) != 0;
        const double compared = s.bytesCompared.load();
        // Every value ever stored is a whole number of blocks: a torn double would not be.
        EXPECT_GE(compared, lastCompared);
        EXPECT_EQ(static_cast<long long>(compared) % kFullBlockBytes, 0u) << compared;
        lastCompared = compared;
        if (TakeChangedReport(report)) shown = report;
        if (!running) break;
    }
    EXPECT_EQ(shown.rfind("VERIFICATION COMPLETE - ("), shown.size() - 56) << shown;
    EXPECT_EQ(s.badFiles.load(), 14);
    EXPECT_EQ(s.totalErrors.load(), 14);
    EXPECT_EQ(s.filesVerified.load(), 40);
    EXPECT_EQ(s.bytesCompared.load(), 40.0 * kFileSize);
}

// A run held at its first stop test until the test lets it go.
std::atomic<int> held{0};
void HoldHere() {
    while (held.load() != 0) std::this_thread::yield();
}

TEST(RecordHandOff, TheEndOfARunIsAwaitedAndSeenOnceItComes) {
    TempTree tree;
    tree.File("base/a", "a");
    tree.File("verify/a", "a");
    VerifyState& s = verifyState();
    const std::string base = tree.Path("base"), verify = tree.Path("verify");
    held.store(1);
    s.beforeStopTest = HoldHere;
    ClearRunRecord();
    ASSERT_TRUE(StartRun({.basePath = base.c_str(), .verifyPath = verify.c_str()}));
    EXPECT_FALSE(AwaitRunEnd(std::chrono::milliseconds(20)));  // it cannot end while held
    held.store(0);
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) ended = AwaitRunEnd(std::chrono::milliseconds(100));
    s.beforeStopTest = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.running.load(), 0);
    EXPECT_EQ(s.outcome.load(), RunOutcome::Completed);
    EXPECT_TRUE(AwaitRunEnd(std::chrono::milliseconds(0)));  // an ended run stays ended
}

}  // namespace
