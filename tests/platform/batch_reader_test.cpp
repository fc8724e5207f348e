// Reads in batches through io_uring and the fallback to comparing each pair on its own: the
// switch in the environment, and a kernel that refuses io_uring as a seccomp filter of a
// container runtime does, both giving the report of the batched run.
#include "batch_reader.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_helper.h"
#include "temp_tree.h"

using platform::BatchReadingAvailable;

namespace {

constexpr int kSkipped = 77;

// Two trees with a pair of each verdict, in a batch and beside it: equal files around one
// page (the largest a batch reads) and of many blocks, a difference in the last byte of both
// kinds, a size difference, a hard link into the other tree, and many small equal files, so
// that batches are full.
void WriteTrees(TempTree& tree) {
    for (const char* side : {"base", "verify"}) {
        const std::string root = side;
        for (const long size : {4095, 4096, 4097, 300000}) {
            tree.PatternFile(root + "/equal-" + std::to_string(size), size);
        }
        tree.PatternFile(root + "/d/empty", 0);
        for (int i = 0; i < 100; ++i) {
            tree.PatternFile(root + "/many/" + std::to_string(i), 10 + i * 97);
        }
    }
    tree.PatternFile("base/last.bin", 200000);
    tree.PatternFile("verify/last.bin", 200000, 199999);
    tree.PatternFile("base/d/page.bin", 4096);
    tree.PatternFile("verify/d/page.bin", 4096, 4095);
    tree.PatternFile("base/d/size.bin", 4096);
    tree.PatternFile("verify/d/size.bin", 4097);
    tree.PatternFile("base/linked.bin", 4000);
    std::filesystem::create_hard_link(tree.Path("base/linked.bin"), tree.Path("verify/linked.bin"));
}

class BatchReading : public ::testing::Test {
  protected:
    void SetUp() override { verifyState().runThreads.store(4); }
    void TearDown() override {
        verifyState().runThreads.store(0);
        unsetenv("QORIN_NO_IO_URING");
    }
};

TEST_F(BatchReading, TheEnvironmentTurnsItOff) {
    if (!BatchReadingAvailable()) GTEST_SKIP() << "this kernel offers no io_uring";
    for (const char* off : {"1", "yes"}) {
        setenv("QORIN_NO_IO_URING", off, 1);
        EXPECT_FALSE(BatchReadingAvailable()) << off;
    }
    for (const char* on : {"0", ""}) {
        setenv("QORIN_NO_IO_URING", on, 1);
        EXPECT_TRUE(BatchReadingAvailable()) << "'" << on << "'";
    }
}

// A child process that io_uring_setup refuses with EPERM, as a seccomp filter does.
int RefuseRingsInThisProcess() {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter);
}

TEST_F(BatchReading, ARefusedRingGivesTheSameReport) {
    if (!BatchReadingAvailable()) GTEST_SKIP() << "this kernel offers no io_uring";
    TempTree tree;
    WriteTrees(tree);
    const std::string base = tree.Path("base");
    const std::string verify = tree.Path("verify");
    for (const RunOptions options :
         {RunOptions{}, RunOptions{.quick = true}, RunOptions{.fromDevice = true},
          RunOptions{.quick = true, .fromDevice = true}}) {
        const bool quick = options.quick;
        SCOPED_TRACE(std::string(quick ? "quick" : "full") +
                     (options.fromDevice ? ", from the device" : ", from the cache"));
        const RunResult batched = Verify(base, verify, options);
        ASSERT_EQ(batched.badFiles, quick ? 2 : 3) << batched.report;
        setenv("QORIN_NO_IO_URING", "1", 1);
        const RunResult switched = Verify(base, verify, options);
        unsetenv("QORIN_NO_IO_URING");
        EXPECT_EQ(switched.lines, batched.lines);
        EXPECT_EQ(switched.reasons, batched.reasons);
        EXPECT_EQ(switched.bytesCompared, batched.bytesCompared);

        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (RefuseRingsInThisProcess() != 0) _exit(kSkipped);
            if (BatchReadingAvailable()) _exit(3);
            const RunResult refused = Verify(base, verify, options);
            _exit(refused.lines == batched.lines && refused.reasons == batched.reasons ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no seccomp filter here";
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "3: io_uring still offered under the filter; 4: another report";
    }
}

}  // namespace
