// Reading the Verify side from the medium instead of the page cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_compare.h"
#include "run_helper.h"
#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

class DeviceReadTest : public ::testing::TestWithParam<long> {};

TEST_P(DeviceReadTest, GivesTheVerdictsOfOrdinaryReads) {
    const long size = GetParam();
    TempTree tree;
    tree.PatternFile("base", size);
    tree.PatternFile("copy", size);
    if (size > 0) tree.PatternFile("changed", size, size - 1);
    for (const bool quick : {false, true}) {
        const RunResult same =
            Verify(tree.Path("base"), tree.Path("copy"), {.quick = quick, .fromDevice = true});
        EXPECT_EQ(same.badFiles, 0) << size << (quick ? " quick" : "");
        EXPECT_EQ(same.bytesCompared, quick && size > 10000 ? 10000.0 : static_cast<double>(size));
        if (size == 0) continue;
        const RunResult changed =
            Verify(tree.Path("base"), tree.Path("changed"), {.quick = quick, .fromDevice = true});
        const RunResult ordinary =
            Verify(tree.Path("base"), tree.Path("changed"), {.quick = quick});
        EXPECT_EQ(changed.badFiles, ordinary.badFiles) << size << (quick ? " quick" : "");
        EXPECT_EQ(changed.lines, ordinary.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceReadTest,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 50001, 262145,
                                           static_cast<long>(kDeviceBlockBytes) + 1,
                                           2 * static_cast<long>(kDeviceBlockBytes) + 4096));

bool IsMemoryFileSystem(const char* path) {
    struct statfs info;
    return statfs(path, &info) == 0 && info.f_type == 0x01021994;
}

TEST(DeviceRead, FilesWithNoMediumBelowTheCacheAreCountedInANote) {
    if (!IsMemoryFileSystem("/dev/shm")) GTEST_SKIP() << "/dev/shm is not a tmpfs here";
    char pattern[] = "/dev/shm/qorin-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    fs::create_directories(root + "/base/d");
    fs::create_directories(root + "/verify/d");
    for (const char* name : {"a", "d/b", "d/c"}) {
        std::ofstream(root + "/base/" + name) << name;
        std::ofstream(root + "/verify/" + name) << name;
    }
    const RunResult r = Verify(root + "/base", root + "/verify", {.fromDevice = true});
    const RunResult ordinary = Verify(root + "/base", root + "/verify");
    fs::remove_all(root);
    ASSERT_EQ(r.lines.size(), 3u) << r.report;
    EXPECT_EQ(r.lines[1], "NOTE: 3 FILES OF Verify Path WERE READ THROUGH THE CACHE .....");
    EXPECT_EQ(r.lines[2], "VERIFICATION COMPLETE - (TIME) .....");
    EXPECT_EQ(r.totalErrors, 0);
    EXPECT_EQ(ordinary.lines.size(), 2u);
}

// Runs a shell command; true when it succeeds.
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DeviceRead, FindsACorruptedMediumThatTheCacheHides) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set up a loop device";
    if (!Shell("command -v losetup && command -v mkfs.ext4 && command -v filefrag")) {
        GTEST_SKIP() << "needs losetup, mkfs.ext4 and filefrag";
    }
    TempTree tree;
    const std::string image = tree.Path("disk.img"), mount = tree.Path("mnt");
    tree.Folder("mnt");
    tree.PatternFile("base.bin", 64 * 1024);
    ASSERT_TRUE(Shell("truncate -s 32M " + image + " && mkfs.ext4 -q -F -b 4096 " + image));
    char device[64] = "";
    std::FILE* out = popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
    if (out == nullptr || std::fscanf(out, "%63s", device) != 1) {
        if (out != nullptr) pclose(out);
        GTEST_SKIP() << "no loop device could be attached here";
    }
    pclose(out);
    const std::string dev = device;
    if (!Shell("mount " + dev + " " + mount)) {
        Shell("losetup -d " + dev);
        GTEST_SKIP() << "the loop device could not be mounted here";
    }
    const std::string copy = mount + "/copy.bin";
    bool ok = Shell("cp " + tree.Path("base.bin") + " " + copy + " && sync");
    // The copy's first block on the medium, from the file system's own map of the file.
    long block = -1;
    if (ok) {
        std::FILE* map =
            popen(("filefrag -v -b4096 " + copy + " | awk '/^ *0:/ {print $4}'").c_str(), "r");
        if (map != nullptr && std::fscanf(map, "%ld", &block) != 1) block = -1;
        if (map != nullptr) pclose(map);
    }
    // Change byte 101 of the copy on the medium behind the file system's back; the page
    // cache of the mounted file system still holds the bytes that were copied.
    if (block >= 0) {
        std::fstream disk(image, std::ios::in | std::ios::out | std::ios::binary);
        disk.seekg(block * 4096 + 100);
        char c = 0;
        disk.read(&c, 1);
        c = static_cast<char>(c ^ 0x5A);
        disk.seekp(block * 4096 + 100);
        disk.write(&c, 1);
        ok = static_cast<bool>(disk);
    }
    RunResult cached{}, device_{};
    if (ok && block >= 0) {
        cached = Verify(tree.Path("base.bin"), copy);
        device_ = Verify(tree.Path("base.bin"), copy, {.fromDevice = true});
    }
    Shell("umount " + mount);
    Shell("losetup -d " + dev);
    ASSERT_TRUE(ok && block >= 0) << "could not copy the file or find its block";
    EXPECT_EQ(cached.badFiles, 0) << "the page cache no longer held the copy";
    EXPECT_EQ(device_.badFiles, 1);
    EXPECT_EQ(device_.lines.size(), 3u) << device_.report;  // no NOTE: the medium was read
}

}  // namespace
