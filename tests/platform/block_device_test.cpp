// Disks given as their device nodes: loop devices over image files, read to their size, with
// the verdicts that cmp gives on the same paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_compare.h"
#include "run_helper.h"
#include "storage_device.h"
#include "temp_tree.h"
#include "verify_state.h"

using platform::StorageDeviceOf;

namespace {

using Lines = std::vector<std::string>;

// Large enough to be compared in ranges by several threads, and not a multiple of the 4096
// bytes that reads from the device are aligned to, so the last short block is read too.
constexpr long kImageBytes = 64L * 1024 * 1024 + 512;
// What a disk larger than the image holds beyond it.
constexpr long kBeyondBytes = 1024 * 1024 + 512;

bool Shell(const std::string& command) {
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// An image of kImageBytes: pattern bytes in its first and last MiB, a hole between them (which
// keeps it cheap to write and to read), with the byte at `flipAt` changed when not negative.
void WriteImage(const std::string& path, long flipAt) {
    constexpr long kEnd = 1024 * 1024;
    std::string head = PatternBytes(kEnd);
    std::string tail = PatternBytes(kEnd + 512);
    if (flipAt >= 0 && flipAt < kEnd) head[flipAt] = static_cast<char>(head[flipAt] ^ 0x5A);
    const long tailAt = kImageBytes - static_cast<long>(tail.size());
    if (flipAt >= tailAt) tail[flipAt - tailAt] = static_cast<char>(tail[flipAt - tailAt] ^ 0x5A);
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.seekp(tailAt);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

// The loop device attached to `image`, or "" when none could be.
std::string AttachLoop(const std::string& image) {
    char device[64] = "";
    std::FILE* out = popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return "";
    if (std::fscanf(out, "%63s", device) != 1) device[0] = '\0';
    pclose(out);
    return device;
}

class BlockDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to attach loop devices";
        if (!Shell("command -v losetup && command -v cmp")) {
            GTEST_SKIP() << "needs losetup (util-linux) and cmp (diffutils)";
        }
        WriteImage(tree.Path("same.img"), -1);
        WriteImage(tree.Path("first.img"), 0);
        WriteImage(tree.Path("last.img"), kImageBytes - 1);
        // The same image on a disk larger than it, and on one a sector too small for it.
        WriteImage(tree.Path("larger.img"), -1);
        WriteImage(tree.Path("smaller.img"), -1);
        if (truncate(tree.Path("larger.img").c_str(), kImageBytes + kBeyondBytes) != 0 ||
            truncate(tree.Path("smaller.img").c_str(), kImageBytes - 512) != 0) {
            GTEST_SKIP() << "the images cannot be resized here";
        }
        for (const char* name : {"same", "first", "last", "larger", "smaller"}) {
            const std::string device = AttachLoop(tree.Path(std::string(name) + ".img"));
            if (device.empty()) {
                GTEST_SKIP() << "no loop device could be attached here (a container without "
                                "/dev/loop-control, or every loop device in use)";
            }
            loops[name] = device;
        }
    }
    void TearDown() override {
        verifyState().runThreads.store(0);
        for (const auto& [name, device] : loops) Shell("losetup -d " + device);
    }

    const std::string& Loop(const char* name) { return loops[name]; }

    TempTree tree;
    std::map<std::string, std::string> loops;  // image name to its loop device
};

TEST_F(BlockDevices, AreReadToTheirSizeWithTheVerdictsOfCmp) {
    struct Case {
        std::string base, verify;
        bool equal;
        std::string note;  // the note before the closing line, if any
    };
    const std::string image = tree.Path("same.img");
    const std::string beyond = "NOTE: Verify Path HOLDS " + std::to_string(kBeyondBytes) +
                               " BYTES MORE, NOT COMPARED .....";
    const Case cases[] = {
        {Loop("same"), image, true, ""},  // a disk against its own image, both ways
        {image, Loop("same"), true, ""},
        // One disk named twice: equal, and said to be one and the same.
        {Loop("same"), Loop("same"), true,
         "NOTE: 1 FILE OF Verify Path IS THE SAME FILE AS IN Base Path ....."},
        {Loop("same"), Loop("first"), false, ""},  // byte 1
        {Loop("same"), Loop("last"), false, ""},   // the last byte
        {Loop("last"), image, false, ""},
        {tree.Path("first.img"), Loop("same"), false, ""},
        // An image written to a larger disk is compared to its own length, as cmp -n does;
        // against a larger disk that differs within it, or a smaller one, it is bad.
        {image, Loop("larger"), true, beyond},
        {Loop("same"), Loop("larger"), true, beyond},
        {tree.Path("last.img"), Loop("larger"), false, beyond},
        {image, Loop("smaller"), false, ""},
        {Loop("larger"), image, false, ""},
    };
    // Against the larger disk, what users run is cmp -n with the image's size.
    for (const Case& c : cases) {
        const bool verifyLonger = c.verify == Loop("larger");
        const std::string peer = verifyLonger ? "cmp -n " + std::to_string(kImageBytes) : "cmp";
        ASSERT_EQ(Shell(peer + " " + c.base + " " + c.verify), c.equal)
            << peer << " disagrees: " << c.base << " " << c.verify;
    }
    // Threads 0: the run chooses its readers (a loop device says it spins: one reader in large
    // blocks); 1: one thread, block by block; 4: ranges compared at once.
    for (const auto& [threads, fromDevice] :
         {std::pair{0, false}, {0, true}, {1, false}, {1, true}, {4, false}, {4, true}}) {
        verifyState().runThreads.store(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.base + " against " + c.verify + ", threads " + std::to_string(threads) +
                         (fromDevice ? ", from the device" : ""));
            const RunResult r = Verify(c.base, c.verify, {.fromDevice = fromDevice});
            Lines expected{"Begin Verify - (TIME) ....."};
            if (!c.equal) expected.push_back("BAD FILE: " + c.verify);
            if (!c.note.empty()) expected.push_back(c.note);
            expected.push_back("VERIFICATION COMPLETE - (TIME) .....");
            EXPECT_EQ(r.lines, expected);  // no note on cached reads: a disk is its own medium
            EXPECT_EQ(r.badFiles, c.equal ? 0 : 1);
            const double baseBytes =
                c.base == Loop("larger") ? kImageBytes + kBeyondBytes : kImageBytes;
            EXPECT_EQ(r.totalBytes, baseBytes);
            if (c.equal && c.base != c.verify) {
                EXPECT_EQ(r.bytesCompared, static_cast<double>(kImageBytes));
            }
        }
    }
}

TEST_F(BlockDevices, QuickModeReadsTheirFirstBytesOnly) {
    for (const bool fromDevice : {false, true}) {
        const RunResult first =
            Verify(Loop("same"), Loop("first"), {.quick = true, .fromDevice = fromDevice});
        EXPECT_EQ(first.badFiles, 1);
        const RunResult last =
            Verify(Loop("same"), Loop("last"), {.quick = true, .fromDevice = fromDevice});
        EXPECT_EQ(last.badFiles, 0);
        EXPECT_EQ(last.totalBytes, 10000.0);
    }
}

TEST_F(BlockDevices, ADiskNamedByItsNodeIsThatDevice) {
    // Not the device its node lies on (/dev is a memory file system).
    struct stat info;
    ASSERT_EQ(stat(Loop("same").c_str(), &info), 0);
    EXPECT_EQ(StorageDeviceOf(Loop("same").c_str()).disk, info.st_rdev);
}

TEST_F(BlockDevices, InsideTreesTheyAreNeverOpenedAndEqualByDeviceNumber) {
    // A device node in a tree is never opened: two nodes are equal when they stand for the
    // same device, whatever its bytes, and differ when they stand for two devices, as
    // diff -r says.
    tree.Folder("base");
    tree.Folder("verify");
    struct stat same, first;
    ASSERT_EQ(stat(Loop("same").c_str(), &same), 0);
    ASSERT_EQ(stat(Loop("first").c_str(), &first), 0);
    if (mknod(tree.Path("base/disk").c_str(), S_IFBLK | 0600, same.st_rdev) != 0 ||
        mknod(tree.Path("verify/disk").c_str(), S_IFBLK | 0600, first.st_rdev) != 0 ||
        mknod(tree.Path("base/twin").c_str(), S_IFBLK | 0600, same.st_rdev) != 0 ||
        mknod(tree.Path("verify/twin").c_str(), S_IFBLK | 0600, same.st_rdev) != 0) {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(ProblemLines(r, tree.Path("verify")), (Lines{"BAD FILE: V/disk"}));
    EXPECT_EQ(r.bytesCompared, 0.0);
}

}  // namespace
