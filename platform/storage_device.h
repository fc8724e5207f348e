// Which disk a path's bytes live on, and whether that disk spins: how a run reads a tree.
#pragma once

#include <cstdint>

namespace platform {

struct StorageDevice {
    // The whole disk the path lies on (a partition counts as its disk); 0 when it lies on no
    // block device: a network, memory or pseudo file system, or a path that cannot be reached.
    std::uint64_t disk = 0;
    // A spinning disk: reads at several places at once make its head seek between them.
    bool rotational = false;
};

// The device of what `path` names, links followed; a block device node names its own device. A
// virtual machine's disk (virtio, Xen) is never taken for a spinning one: its flag is the kernel's
// default, not a property of the storage below it, which serves parallel reads like any solid-state
// disk.
StorageDevice StorageDeviceOf(const char* path);

// The device numbered majorNumber:minorNumber as the sysfs tree at `sysRoot` shows it ("/sys" on a
// running system): /sys/dev/block/MAJ:MIN leads to the device, a partition's parent folder is
// its disk, and the disk's queue/rotational says whether it spins. Tests lay out a tree.
StorageDevice StorageDeviceIn(const char* sysRoot, unsigned majorNumber, unsigned minorNumber);

// Tests declare the devices of their paths: while set, StorageDeviceOf asks `probe` instead of
// the system. Set only while no run is in progress; null goes back to the system.
using StorageDeviceProbe = StorageDevice (*)(const char* path);
void SetStorageDeviceProbe(StorageDeviceProbe probe);

}  // namespace platform
