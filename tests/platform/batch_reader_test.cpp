// Reads in batches through io_uring and the fallback to comparing each pair on its own: the
// switch in the environment, and a kernel that refuses io_uring as a seccomp filter of a
// container runtime does, both giving the report of the batched run.
#include "batch_reader.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_helper.h"
#include "temp_tree.h"

using platform::BatchReadingAvailable;

namespace {

// Two trees with a pair of each verdict, in a batch and beside it: equal files around one
// page (the largest a batch reads) and of many blocks, a difference in the last byte of both
// kinds, size differences (within a page, and across its end), a hard link into the other
// tree, and many small equal files, so that batches are full.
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
    tree.PatternFile("base/d/small.bin", 500);
    tree.PatternFile("verify/d/small.bin", 500, 499);
    tree.PatternFile("base/d/longer.bin", 100);
    tree.PatternFile("verify/d/longer.bin", 101);
    tree.PatternFile("base/d/past-page.bin", 1000);
    tree.PatternFile("verify/d/past-page.bin", 5000);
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

// The four ways a run reads: full or quick, from the cache or from the device.
const RunOptions kWays[] = {RunOptions{}, RunOptions{.quick = true}, RunOptions{.fromDevice = true},
                            RunOptions{.quick = true, .fromDevice = true}};

// What a run reported, as one text: its lines, its reasons and the bytes it compared.
std::string Transcript(const RunResult& r) {
    std::string text;
    for (const auto* lines : {&r.lines, &r.reasons}) {
        for (const std::string& line : *lines) text += line + "\n";
    }
    return text + std::to_string(r.bytesCompared) + "\n";
}

// Makes io_uring_setup fail with EPERM in this process, as a container's seccomp filter does.
bool RefuseRingsInThisProcess() {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The child of ARefusedRingGivesTheSameReport, a fresh process of this program started with
// the tree and the file for its reports in its environment (and skipped without them): under
// the filter it writes the report of every way into the file, or "no seccomp".
TEST(RefusedRingChild, WritesItsReports) {
    const char* root = std::getenv("QORIN_TEST_REFUSED_TREE");
    const char* out = std::getenv("QORIN_TEST_REFUSED_OUT");
    if (root == nullptr || out == nullptr) GTEST_SKIP() << "run by ARefusedRingGivesTheSameReport";
    std::ofstream file(out, std::ios::binary);
    if (!RefuseRingsInThisProcess()) {
        file << "no seccomp";
        return;
    }
    ASSERT_FALSE(BatchReadingAvailable());
    verifyState().runThreads.store(4);
    for (const RunOptions& options : kWays) {
        file << Transcript(
            Verify(std::string(root) + "/base", std::string(root) + "/verify", options));
    }
}

TEST_F(BatchReading, ARefusedRingGivesTheSameReport) {
    if (!BatchReadingAvailable()) GTEST_SKIP() << "this kernel offers no io_uring";
    TempTree tree;
    WriteTrees(tree);
    const std::string base = tree.Path("base");
    const std::string verify = tree.Path("verify");
    std::string expected;
    for (const RunOptions& options : kWays) {
        SCOPED_TRACE(std::string(options.quick ? "quick" : "full") +
                     (options.fromDevice ? ", from the device" : ", from the cache"));
        const RunResult batched = Verify(base, verify, options);
        ASSERT_EQ(batched.badFiles, options.quick ? 5 : 6) << batched.report;
        setenv("QORIN_NO_IO_URING", "1", 1);
        const RunResult switched = Verify(base, verify, options);
        unsetenv("QORIN_NO_IO_URING");
        EXPECT_EQ(Transcript(switched), Transcript(batched));
        expected += Transcript(batched);
    }

    // The filtered run is a new process (a forked copy of this one could not start threads
    // under every sanitizer).
    const std::string out = tree.Path("refused.txt");
    setenv("QORIN_TEST_REFUSED_TREE", tree.root().c_str(), 1);
    setenv("QORIN_TEST_REFUSED_OUT", out.c_str(), 1);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "platform_tests", "--gtest_filter=RefusedRingChild.*", nullptr);
        _exit(127);
    }
    unsetenv("QORIN_TEST_REFUSED_TREE");
    unsetenv("QORIN_TEST_REFUSED_OUT");
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream file(out, std::ios::binary);
    const std::string refused((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    if (refused == "no seccomp") GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(refused, expected);
}

// A small file bind-mounted from the Base tree over its counterpart in the Verify tree is one
// file whatever reads it: its folder's listing gives the serial number of the file below the
// mount, which must not pass for a second file. Needs the right to mount (skipped without).
TEST_F(BatchReading, AFileMountedOverItsCounterpartIsTheSameFileOnEveryPath) {
    TempTree tree;
    for (const long size : {100, 4096, 100000}) {
        const std::string name = "/f" + std::to_string(size);
        tree.PatternFile("base" + name, size);
        tree.PatternFile("verify" + name, size, size - 1);  // differs, but is mounted over
        tree.PatternFile("base/other" + name, size);
        tree.PatternFile("verify/other" + name, size);
    }
    std::vector<std::string> mounted;
    for (const long size : {100, 4096, 100000}) {
        const std::string name = "/f" + std::to_string(size);
        const std::string target = tree.Path("verify" + name);
        if (mount(tree.Path("base" + name).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) !=
            0) {
            for (const std::string& done : mounted) umount2(done.c_str(), MNT_DETACH);
            GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
        }
        mounted.push_back(target);
    }
    const std::string note =
        "NOTE: 3 FILES OF Verify Path ARE THE SAME FILES AS IN Base Path .....";
    struct Way {
        const char* name;
        int threads;
        bool batches;
    };
    for (const Way way :
         {Way{"batches", 4, true}, Way{"one thread", 1, true}, Way{"no io_uring", 4, false}}) {
        verifyState().runThreads.store(way.threads);
        if (!way.batches) setenv("QORIN_NO_IO_URING", "1", 1);
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        unsetenv("QORIN_NO_IO_URING");
        EXPECT_EQ(r.badFiles, 0) << way.name << "\n" << r.report;
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), note), r.lines.end())
            << way.name << "\n"
            << r.report;
    }
    for (const std::string& target : mounted) umount2(target.c_str(), MNT_DETACH);
}

}  // namespace
