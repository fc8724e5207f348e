// A run whose lists cannot grow ends with its own closing line, and the process runs the next
// one as usual. Shown in a child process whose address space is limited to a little more than
// it uses before the run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report_box.h"
#include "run_start.h"
#include "temp_tree.h"
#include "verification_run.h"
#include "verify_state.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The address space the process takes now, from /proc/self/statm (in pages).
std::size_t AddressSpaceBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// One run of root against itself on this thread, as the worker runs it; the last line.
RunOutcome RunHere(const std::string& root, std::string* lastLine) {
    VerifyState& s = verifyState();
    std::snprintf(s.basePath, sizeof s.basePath, "%s", root.c_str());
    std::snprintf(s.verifyPath, sizeof s.verifyPath, "%s", root.c_str());
    ClearRunRecord();
    static dialog::ReportBox box(nullptr);  // the report the last line is read from
    const RunRequest request{.basePath = s.basePath,
                             .verifyPath = s.verifyPath,
                             .threads = s.runThreads.load(),
                             .sink = &box};
    SendBeginLine(request);
    s.running.store(1);
    RunVerification(request);
    char text[kReportCapacity];
    CopyReport(text);
    const std::string report = text;
    const std::size_t end = report.rfind("\r\n");
    const std::size_t begin = report.rfind("\r\n", end - 1);
    *lastLine = report.substr(begin + 2, end - begin - 2);
    return s.outcome.load();
}

// The child's checks; its exit status tells which failed.
[[noreturn]] void RunOutOfMemoryAndAgain(const std::string& root) {
    verifyState().runThreads.store(1);  // no thread to start: the run is this thread alone
    std::string last;
    if (RunHere(root, &last) != RunOutcome::Completed) std::_Exit(10);  // warms every cache
    rlimit original;
    getrlimit(RLIMIT_AS, &original);
    rlimit tight = original;
    tight.rlim_cur = AddressSpaceBytes() + (1u << 20);
    if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(11);
    const RunOutcome starved = RunHere(root, &last);
    setrlimit(RLIMIT_AS, &original);
    if (starved != RunOutcome::OutOfMemory) std::_Exit(12);
    if (last != "UNABLE TO VERIFY - NOT ENOUGH MEMORY .....") std::_Exit(13);
    if (verifyState().totalErrors.load() != -1) std::_Exit(14);
    if (RunHere(root, &last) != RunOutcome::Completed) std::_Exit(15);
    if (verifyState().totalErrors.load() != 0) std::_Exit(16);
    std::_Exit(0);
}

TEST(MemoryEnd, ListsThatCannotGrowEndTheRunWithItsLineAndTheNextRunWorks) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: a limit on it "
                        "cannot be set a little above what the process uses";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempTree tree;
    // 10,000 entries of 200 bytes: lists of about 2 MiB a side, beyond the limit's margin.
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d-", i);
        tree.File(std::string(i % 2 == 0 ? "a/" : "b/") + name + std::string(192, 'n'), "");
    }
    EXPECT_EXIT(RunOutOfMemoryAndAgain(tree.root()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
