// The storage device of a path on Windows: its volume (by serial number), and whether the
// volume's disk incurs a seek penalty, as IOCTL_STORAGE_QUERY_PROPERTY reports it.
#include <windows.h>
#include <winioctl.h>

#include <atomic>

#include "storage_device.h"
#include "win32_path.h"

namespace platform {

namespace {

std::atomic<StorageDeviceProbe> probe{nullptr};

// True when the volume's device says it seeks; false when it says otherwise or cannot be asked
// (the device is opened with no access rights, which needs no administrator).
bool Spins(const WidePath& volumeRoot) {
    WidePath volume;  // \\?\Volume{...}\ ; without its last '\' it names the device
    if (GetVolumeNameForVolumeMountPointW(volumeRoot.text, volume.text, kWidePathCapacity) == 0) {
        return false;
    }
    std::size_t length = 0;
    while (volume.text[length] != L'\0') ++length;
    if (length > 0 && volume.text[length - 1] == L'\\') volume.text[length - 1] = L'\0';
    const HANDLE device =
        CreateFileW(volume.text, 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
    DWORD returned = 0;
    const bool asked = DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                                       &answer, sizeof answer, &returned, nullptr) != 0;
    CloseHandle(device);
    return asked && returned >= sizeof answer && answer.IncursSeekPenalty != 0;
}

}  // namespace

StorageDevice StorageDeviceOf(const char* path) {
    if (const StorageDeviceProbe declared = probe.load(); declared != nullptr) {
        return declared(path);
    }
    WidePath wide;
    WidePath root;
    // GetVolumePathNameW names a volume for any path, even one that leads nowhere.
    if (!ToWidePath(path, &wide) || GetFileAttributesW(wide.text) == INVALID_FILE_ATTRIBUTES ||
        GetVolumePathNameW(wide.text, root.text, kWidePathCapacity) == 0) {
        return {};
    }
    // A share or a RAM disk is no disk of this machine, as on Linux.
    const UINT type = GetDriveTypeW(root.text);
    if (type == DRIVE_REMOTE || type == DRIVE_RAMDISK) return {};
    DWORD serial = 0;
    if (GetVolumeInformationW(root.text, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) == 0) {
        return {};
    }
    StorageDevice device;
    device.disk = (std::uint64_t{1} << 32) | serial;  // never 0, which means "no disk"
    device.rotational = Spins(root);
    return device;
}

void SetStorageDeviceProbe(StorageDeviceProbe declared) { probe.store(declared); }

}  // namespace platform
