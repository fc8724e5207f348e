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
#include "input_file.h"
#include "run_helper.h"
#include "temp_tree.h"

using platform::InputFile;
using platform::ReadSource;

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
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// The first word a shell command prints, or "".
std::string FirstWord(const std::string& command) {
    char word[256] = "";
    std::FILE* out = popen((command + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return "";
    if (std::fscanf(out, "%255s", word) != 1) word[0] = '\0';
    pclose(out);
    return word;
}

// An ext4 file system with 4,096-byte blocks on a loop device over an image in `tree`,
// mounted at tree/mnt; `losetupOptions` shape the device. Where this machine cannot set one
// up, Reason() says why and nothing is left attached.
class LoopMount {
  public:
    LoopMount(TempTree& tree, const std::string& losetupOptions)
        : image_(tree.Path("disk.img")), mount_(tree.Path("mnt")) {
        if (geteuid() != 0) {
            reason_ = "needs root to set up a loop device";
            return;
        }
        if (!Shell("command -v losetup && command -v mkfs.ext4")) {
            reason_ = "needs losetup and mkfs.ext4";
            return;
        }
        tree.Folder("mnt");
        if (!Shell("truncate -s 32M " + image_ + " && mkfs.ext4 -q -F -b 4096 " + image_)) {
            reason_ = "mkfs.ext4 failed";
            return;
        }
        device_ = FirstWord("losetup -f --show " + losetupOptions + " " + image_);
        if (device_.empty()) {
            reason_ = "no loop device could be attached here";
            return;
        }
        if (!Shell("mount " + device_ + " " + mount_)) {
            reason_ = "the loop device could not be mounted here";
            Shell("losetup -d " + device_);
            device_.clear();
        }
    }
    ~LoopMount() {
        if (device_.empty()) return;
        Shell("umount " + mount_);
        Shell("losetup -d " + device_);
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    // Empty when the file system is mounted.
    const std::string& Reason() const { return reason_; }
    const std::string& Image() const { return image_; }
    const std::string& Device() const { return device_; }
    std::string Path(const std::string& name) const { return mount_ + "/" + name; }

  private:
    std::string image_, mount_, device_, reason_;
};

TEST(DeviceRead, FindsACorruptedMediumThatTheCacheHides) {
    if (!Shell("command -v filefrag")) GTEST_SKIP() << "needs filefrag";
    TempTree tree;
    tree.PatternFile("base.bin", 64 * 1024);
    LoopMount disk(tree, "");
    if (!disk.Reason().empty()) GTEST_SKIP() << disk.Reason();
    const std::string copy = disk.Path("copy.bin");
    ASSERT_TRUE(Shell("cp " + tree.Path("base.bin") + " " + copy + " && sync"));
    // The copy's first block on the medium, from the file system's own map of the file.
    const std::string first =
        FirstWord("filefrag -v -b4096 " + copy + " | awk '/^ *0:/ {print $4}'");
    ASSERT_FALSE(first.empty()) << "could not find the copy's first block";
    const long block = std::stol(first);
    // Change byte 101 of the copy on the medium behind the file system's back; the page
    // cache of the mounted file system still holds the bytes that were copied.
    std::fstream image(disk.Image(), std::ios::in | std::ios::out | std::ios::binary);
    image.seekg(block * 4096 + 100);
    char c = 0;
    image.read(&c, 1);
    c = static_cast<char>(c ^ 0x5A);
    image.seekp(block * 4096 + 100);
    image.write(&c, 1);
    image.close();
    ASSERT_TRUE(static_cast<bool>(image)) << "could not change the image";
    const RunResult cached = Verify(tree.Path("base.bin"), copy);
    const RunResult device = Verify(tree.Path("base.bin"), copy, {.fromDevice = true});
    EXPECT_EQ(device.badFiles, 1);
    EXPECT_EQ(device.lines.size(), 3u) << device.report;  // no NOTE: the medium was read
    // The cached run shows what the cache hides only while the cache still holds the copied
    // bytes; anything that drops the caches meanwhile (a cold benchmark) makes it read the
    // medium too, which says nothing about the run.
    if (cached.badFiles != 0) GTEST_SKIP() << "the page cache no longer held the copy";
}

// A device of 4,096-byte sectors refuses direct reads aligned to 512 bytes only: every
// request must start and end on its sectors, including the last, short one of a file.
TEST(DeviceRead, ReadsADeviceOf4096ByteSectorsDirectlyAtEverySize) {
    TempTree tree;
    LoopMount disk(tree, "--sector-size 4096");
    if (!disk.Reason().empty()) GTEST_SKIP() << disk.Reason();
    const std::string sectorFile = "/sys/block/" +
                                   disk.Device().substr(disk.Device().rfind('/') + 1) +
                                   "/queue/logical_block_size";
    if (FirstWord("cat " + sectorFile) != "4096") {
        GTEST_SKIP() << "the loop device did not take 4,096-byte sectors";
    }
    const long sizes[] = {0, 1, 511, 512, 4095, 4096, 4097, 65537, 1024 * 1024 + 1};
    for (const long size : sizes) {
        const std::string name = std::to_string(size);
        tree.PatternFile("base/" + name, size);
        tree.PatternFile("changed/" + name, size, size > 0 ? size - 1 : -1);
        ASSERT_TRUE(Shell("cp " + tree.Path("base/" + name) + " " + disk.Path(name)));
        ASSERT_TRUE(Shell("cp " + tree.Path("changed/" + name) + " " + disk.Path("c" + name)));
    }
    ASSERT_TRUE(Shell("sync"));
    for (const long size : sizes) {
        const std::string name = std::to_string(size);
        InputFile probe;
        ASSERT_TRUE(probe.Open(disk.Path(name).c_str(), ReadSource::Device)) << size;
        EXPECT_EQ(probe.DirectAlignment(), 4096u) << size << ": not read directly";
        for (const bool quick : {false, true}) {
            const std::string where = name + (quick ? " bytes, quick" : " bytes");
            const RunResult same = Verify(tree.Path("base/" + name), disk.Path(name),
                                          {.quick = quick, .fromDevice = true});
            // No NOTE but a quick check's.
            EXPECT_EQ(same.lines.size(), quick ? 3u : 2u) << where << "\n" << same.report;
            EXPECT_EQ(same.bytesCompared,
                      quick && size > 10000 ? 10000.0 : static_cast<double>(size))
                << where;
            // The last byte is beyond a quick check's reach in the larger files.
            if (size == 0 || (quick && size > 10000)) continue;
            const RunResult changed = Verify(tree.Path("base/" + name), disk.Path("c" + name),
                                             {.quick = quick, .fromDevice = true});
            EXPECT_EQ(changed.badFiles, 1) << where << "\n" << changed.report;
            EXPECT_EQ(changed.lines.size(), quick ? 4u : 3u) << where << "\n" << changed.report;
        }
    }
}

}  // namespace
