// Choosing the readers of a run from the devices of its paths, and the same report whatever
// is chosen.
#include "read_plan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run_helper.h"
#include "run_threads.h"
#include "spinning_reader.h"
#include "storage_device.h"
#include "temp_tree.h"

using platform::SetStorageDeviceProbe;
using platform::StorageDevice;
using platform::StorageDeviceIn;
using platform::StorageDeviceOf;

namespace {

// The devices a test declares for the Base and the Verify Path of the record.
StorageDevice declaredBase;
StorageDevice declaredVerify;

StorageDevice Declared(const char* path) {
    return std::strcmp(path, verifyState().basePath) == 0 ? declaredBase : declaredVerify;
}

constexpr StorageDevice kSsd{1, false};
constexpr StorageDevice kSsd2{2, false};
constexpr StorageDevice kDisk{3, true};
constexpr StorageDevice kDisk2{4, true};
constexpr StorageDevice kNetwork{0, false};

// Declares the two devices and a runThreads setting for the test's lifetime.
class Devices : public ::testing::Test {
  protected:
    void Declare(StorageDevice base, StorageDevice verify, int threads = 0) {
        declaredBase = base;
        declaredVerify = verify;
        SetStorageDeviceProbe(Declared);
        verifyState().runThreads.store(threads);
    }
    void TearDown() override {
        SetStorageDeviceProbe(nullptr);
        verifyState().runThreads.store(0);
        verifyState().beforeStopTest = nullptr;
    }
};

struct PlanCase {
    const char* name;
    StorageDevice base, verify;
    int threads;  // the runThreads setting
    bool spinning, sidesAtOnce;
};

class ReadPlanTest : public Devices, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(ReadPlanTest, FollowsTheDevicesUnlessTheThreadsAreSet) {
    const PlanCase& c = GetParam();
    TempTree tree;
    tree.Folder("base");
    tree.Folder("verify");
    std::strcpy(verifyState().basePath, tree.Path("base").c_str());
    std::strcpy(verifyState().verifyPath, tree.Path("verify").c_str());
    Declare(c.base, c.verify, c.threads);
    const RunRequest request{.basePath = verifyState().basePath,
                             .verifyPath = verifyState().verifyPath,
                             .threads = c.threads};
    const ReadPlan plan = ChooseReadPlan(request);
    EXPECT_EQ(plan.spinning, c.spinning);
    EXPECT_EQ(plan.sidesAtOnce, c.sidesAtOnce);
    if (c.spinning) {
        EXPECT_EQ(plan.threads, 1);
    } else {
        EXPECT_EQ(plan.threads, RunThreadCount(request));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPlanTest,
    ::testing::Values(PlanCase{"SolidStateKeepsThePool", kSsd, kSsd, 0, false, false},
                      PlanCase{"TwoSolidStateDisks", kSsd, kSsd2, 0, false, false},
                      PlanCase{"NetworkAndMemory", kNetwork, kNetwork, 0, false, false},
                      PlanCase{"OneSpinningDiskForBoth", kDisk, kDisk, 0, true, false},
                      PlanCase{"SpinningBase", kDisk, kSsd, 0, true, true},
                      PlanCase{"SpinningVerify", kNetwork, kDisk, 0, true, true},
                      PlanCase{"TwoSpinningDisks", kDisk, kDisk2, 0, true, true},
                      PlanCase{"OneThreadSetOnASpinningDisk", kDisk, kDisk, 1, false, false},
                      PlanCase{"ThreadsSetOnASpinningDisk", kDisk, kDisk2, 3, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The threads that make the stop tests of the comparing phase: a comparison of several
// blocks makes one on the thread that reads it.
std::mutex testersLock;
std::set<std::thread::id> testers;

void NoteTester() {
    if (verifyState().comparingFiles.load() == 0) return;
    std::lock_guard lock(testersLock);
    testers.insert(std::this_thread::get_id());
}

std::set<std::thread::id> ComparingThreads(TempTree& tree) {
    testers.clear();
    verifyState().beforeStopTest = NoteTester;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    verifyState().beforeStopTest = nullptr;
    EXPECT_EQ(r.totalErrors, 0) << r.report;
    return testers;
}

TEST_F(Devices, ASpinningDiskIsReadByOneReader) {
    TempTree tree;
    const long size = static_cast<long>(kSpinningBlockBytes) + 1;  // two passes each
    for (const char* name : {"a", "b", "d/c", "d/e"}) {
        tree.PatternFile(std::string("base/") + name, size);
        tree.PatternFile(std::string("verify/") + name, size);
    }
    Declare(kDisk, kDisk);
    EXPECT_EQ(ComparingThreads(tree).size(), 1u);
    Declare(kDisk, kDisk2);  // the Verify side's reader makes no stop test of its own
    EXPECT_EQ(ComparingThreads(tree).size(), 1u);
    if (RunThreadCount({}) < 2) GTEST_SKIP() << "one usable processor: there is no pool to see";
    Declare(kSsd, kSsd);  // the pool compares, the run's own thread takes the verdicts
    EXPECT_GE(ComparingThreads(tree).size(), 2u);
}

// A tree with every kind of problem, and files that end on, before and after the blocks of
// every way of reading.
void WriteMixedPair(TempTree& tree) {
    const long spin = static_cast<long>(kSpinningBlockBytes);
    const std::vector<std::pair<std::string, long>> sizes = {
        {"empty", 0},           {"one", 1},
        {"quick", 10001},       {"block", 65536},
        {"spin", spin},         {"spin1", spin + 1},
        {"d/spin-1", spin - 1}, {"d/e/big", 2 * spin + 4097},
        {"d/small", 3000},      {"d/E/x", 70000},
    };
    for (const auto& [name, size] : sizes) {
        tree.PatternFile("base/" + name, size);
        tree.PatternFile("verify/" + name, size);
    }
    tree.PatternFile("base/d/firstbyte", spin + 1);
    tree.PatternFile("verify/d/firstbyte", spin + 1, 0);
    tree.PatternFile("base/lastbyte", 2 * spin + 4097);
    tree.PatternFile("verify/lastbyte", 2 * spin + 4097, 2 * spin + 4096);
    tree.PatternFile("base/atblock", spin + 1);
    tree.PatternFile("verify/atblock", spin + 1, spin);
    tree.PatternFile("base/late", 20000);
    tree.PatternFile("verify/late", 20000, 15000);  // equal in quick mode only
    tree.PatternFile("base/longer", 4000);
    tree.PatternFile("verify/longer", 6000);
    tree.PatternFile("base/gone", 10);
    tree.PatternFile("verify/d/new", 10);
    tree.Folder("base/lost/deeper");
    tree.Folder("verify/found");
}

struct Way {
    const char* name;
    StorageDevice base, verify;
    int threads;
};

const Way kWays[] = {
    {"pool", kSsd, kSsd, 0},
    {"one spinning disk", kDisk, kDisk, 0},
    {"sides at once", kDisk, kSsd, 0},
    {"three threads", kSsd, kSsd, 3},
};

TEST_F(Devices, EveryWayOfReadingReportsWhatOneThreadDoes) {
    TempTree tree;
    WriteMixedPair(tree);
    for (const RunOptions options :
         {RunOptions{}, RunOptions{.quick = true}, RunOptions{.fromDevice = true}}) {
        const char* mode = options.quick ? "quick" : options.fromDevice ? "device" : "full";
        Declare(kSsd, kSsd, 1);
        const RunResult one = Verify(tree.Path("base"), tree.Path("verify"), options);
        ASSERT_EQ(one.outcome, RunOutcome::Completed) << one.report;
        EXPECT_EQ(one.badFiles, options.quick ? 2 : 5) << mode;
        for (const Way& way : kWays) {
            Declare(way.base, way.verify, way.threads);
            const RunResult r = Verify(tree.Path("base"), tree.Path("verify"), options);
            EXPECT_EQ(r.lines, one.lines) << way.name << ", " << mode;
            EXPECT_EQ(r.totalErrors, one.totalErrors) << way.name << ", " << mode;
            EXPECT_EQ(r.badFiles, one.badFiles) << way.name << ", " << mode;
            EXPECT_EQ(r.filesVerified, one.filesVerified) << way.name << ", " << mode;
        }
    }
}

TEST_F(Devices, TwoFilesOnASpinningDiskGetTheVerdictsOfOneThread) {
    TempTree tree;
    const long size = 2 * static_cast<long>(kSpinningBlockBytes) + 4097;
    tree.PatternFile("base", size);
    tree.PatternFile("same", size);
    tree.PatternFile("last", size, size - 1);
    tree.PatternFile("short", size - 1);
    for (const Way& way : kWays) {
        Declare(way.base, way.verify, way.threads);
        for (const char* other : {"same", "last", "short"}) {
            for (const bool fromDevice : {false, true}) {
                const RunResult r =
                    Verify(tree.Path("base"), tree.Path(other), {.fromDevice = fromDevice});
                EXPECT_EQ(r.badFiles, std::strcmp(other, "same") == 0 ? 0 : 1)
                    << way.name << ", " << other << (fromDevice ? ", device" : "");
            }
        }
    }
}

#ifdef __linux__
// A sysfs tree of a machine with a spinning SATA disk, an NVMe drive, a virtio disk, a USB
// disk, a device-mapper volume and a disk whose queue says nothing, laid out as the kernel
// lays out /sys: /sys/dev/block/MAJ:MIN is a link to the device's folder, a partition's
// folder lies in its disk's and holds a `partition` file.
struct SysDevice {
    const char* number;      // MAJ:MIN
    const char* folder;      // below devices/
    bool partition;          // a partition of the disk whose folder holds it
    const char* rotational;  // the queue's flag, or null for no queue/rotational file
};

const SysDevice kSysDevices[] = {
    {"8:0", "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", false, "1"},
    {"8:1", "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1", true, nullptr},
    {"259:0", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", false, "0"},
    {"259:1", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p1", true, nullptr},
    {"254:0", "pci0000:00/0000:00:02.0/virtio1/block/vda", false, "1"},
    {"254:1", "pci0000:00/0000:00:02.0/virtio1/block/vda/vda1", true, nullptr},
    {"8:16", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", false,
     "1"},
    {"253:0", "virtual/block/dm-0", false, "1"},
    {"8:32", "pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sdc", false, nullptr},
};

void WriteSysTree(TempTree& tree) {
    tree.Folder("sys/dev/block");
    for (const SysDevice& d : kSysDevices) {
        const std::string folder = std::string("sys/devices/") + d.folder;
        tree.File(folder + "/dev", std::string(d.number) + "\n");
        if (d.partition) tree.File(folder + "/partition", "1\n");
        if (d.rotational != nullptr) {
            tree.File(folder + "/queue/rotational", std::string(d.rotational) + "\n");
        }
        tree.Link(std::string("sys/dev/block/") + d.number, tree.Path(folder));
    }
}

struct SysCase {
    const char* name;
    unsigned majorNumber, minorNumber;
    StorageDevice expected;
};

class SysTreeTest : public ::testing::TestWithParam<SysCase> {};

TEST_P(SysTreeTest, FindsTheDiskAndWhetherItSpins) {
    const SysCase& c = GetParam();
    TempTree tree;
    WriteSysTree(tree);
    const StorageDevice device =
        StorageDeviceIn(tree.Path("sys").c_str(), c.majorNumber, c.minorNumber);
    EXPECT_EQ(device.disk, c.expected.disk);
    EXPECT_EQ(device.rotational, c.expected.rotational);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SysTreeTest,
    ::testing::Values(SysCase{"SpinningDisk", 8, 0, {makedev(8, 0), true}},
                      SysCase{"PartitionOfASpinningDisk", 8, 1, {makedev(8, 0), true}},
                      SysCase{"NvmeDrive", 259, 0, {makedev(259, 0), false}},
                      SysCase{"PartitionOfAnNvmeDrive", 259, 1, {makedev(259, 0), false}},
                      // The kernel's default flag, not a property of the storage below.
                      SysCase{"VirtioDiskFlaggedRotational", 254, 1, {makedev(254, 0), false}},
                      SysCase{"SpinningUsbDisk", 8, 16, {makedev(8, 16), true}},
                      SysCase{"VolumeOnSpinningDisks", 253, 0, {makedev(253, 0), true}},
                      SysCase{"DiskWithoutAQueueFlag", 8, 32, {makedev(8, 32), false}},
                      SysCase{"NumberSysfsDoesNotShow", 9, 9, {0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The real devices, as far as the machine shows them (Windows's: win32_file_system_test.cpp).
TEST(StorageDevice, PathsOnNoBlockDeviceKeepThePool) {
    for (const char* path : {"/proc/self", "/no/such/path"}) {
        const StorageDevice device = StorageDeviceOf(path);
        EXPECT_EQ(device.disk, 0u) << path;
        EXPECT_FALSE(device.rotational) << path;
    }
}

TEST(StorageDevice, APartitionIsTakenForItsDisk) {
    TempTree tree;
    tree.Folder("here");
    struct stat info;
    ASSERT_EQ(stat(tree.Path("here").c_str(), &info), 0);
    const std::string sys = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                            std::to_string(minor(info.st_dev));
    struct stat entry;
    if (major(info.st_dev) == 0 || stat(sys.c_str(), &entry) != 0) {
        GTEST_SKIP() << "the temporary folder lies on no block device that sysfs shows";
    }
    const StorageDevice device = StorageDeviceOf(tree.Path("here").c_str());
    EXPECT_NE(device.disk, 0u);
    const bool partition = stat((sys + "/partition").c_str(), &entry) == 0;
    EXPECT_EQ(device.disk != info.st_dev, partition);
}

#endif

}  // namespace
