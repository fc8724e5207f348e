// The storage device of a path on Linux, from sysfs: /sys/dev/block/MAJ:MIN leads to the
// device, a partition's parent folder is its disk, and queue/rotational says whether it spins.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage_device.h"

namespace platform {

namespace {

std::atomic<StorageDeviceProbe> probe{nullptr};

// The first line of a small sysfs file into `out`; false when it cannot be read.
bool ReadLine(const char* path, char* out, int capacity) {
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return false;
    const bool read = std::fgets(out, capacity, file) != nullptr;
    std::fclose(file);
    return read;
}

bool Exists(const char* folder, const char* name) {
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, name) >= static_cast<int>(sizeof path)) {
        return false;
    }
    struct stat info;
    return stat(path, &info) == 0;
}

// The disk's own device number, "MAJ:MIN" in its dev file.
std::uint64_t DiskNumber(const char* disk) {
    char path[PATH_MAX];
    char text[32];
    if (std::snprintf(path, sizeof path, "%s/dev", disk) >= static_cast<int>(sizeof path) ||
        !ReadLine(path, text, sizeof text)) {
        return 0;
    }
    unsigned major = 0;
    unsigned minor = 0;
    if (std::sscanf(text, "%u:%u", &major, &minor) != 2) return 0;
    return makedev(major, minor);
}

bool Spins(const char* disk) {
    // virtio-blk and virtio-scsi disks sit below a virtio device; Xen's below a vbd device.
    if (std::strstr(disk, "/virtio") != nullptr || std::strstr(disk, "/vbd-") != nullptr) {
        return false;
    }
    char path[PATH_MAX];
    char text[8];
    if (std::snprintf(path, sizeof path, "%s/queue/rotational", disk) >=
            static_cast<int>(sizeof path) ||
        !ReadLine(path, text, sizeof text)) {
        return false;
    }
    return text[0] == '1';
}

}  // namespace

StorageDevice StorageDeviceOf(const char* path) {
    if (const StorageDeviceProbe declared = probe.load(); declared != nullptr) {
        return declared(path);
    }
    struct stat info;
    if (stat(path, &info) != 0) return {};
    // A disk given as its device node is that device, not the one its node lies on.
    const dev_t number = S_ISBLK(info.st_mode) ? info.st_rdev : info.st_dev;
    // Major 0 is the kernel's number for file systems without a block device (NFS, tmpfs,
    // overlay, btrfs subvolumes); /sys/dev/block has no entry for them.
    if (major(number) == 0) return {};
    return StorageDeviceIn("/sys", major(number), minor(number));
}

StorageDevice StorageDeviceIn(const char* sysRoot, unsigned majorNumber, unsigned minorNumber) {
    char link[PATH_MAX];
    if (std::snprintf(link, sizeof link, "%s/dev/block/%u:%u", sysRoot, majorNumber, minorNumber) >=
        static_cast<int>(sizeof link)) {
        return {};
    }
    char disk[PATH_MAX];
    if (realpath(link, disk) == nullptr) return {};
    if (Exists(disk, "partition")) {
        char* slash = std::strrchr(disk, '/');
        if (slash == nullptr) return {};
        *slash = '\0';
    }
    StorageDevice device;
    device.disk = DiskNumber(disk);
    device.rotational = device.disk != 0 && Spins(disk);
    return device;
}

void SetStorageDeviceProbe(StorageDeviceProbe declared) { probe.store(declared); }

}  // namespace platform
