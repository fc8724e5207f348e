// The storage device of a path on Windows: its volume (by serial number), and whether the
// volume's disk incurs a seek penalty, as IOCTL_STORAGE_QUERY_PROPERTY reports it.
#include <atomic>

#include "storage_device.h"
#include "win32_api.h"
#include "win32_path.h"

namespace {

std::atomic<StorageDeviceProbe> probe{nullptr};

constexpr win32::Dword kDriveRemote = 4;
constexpr win32::Dword kDriveRamDisk = 6;

// True when the volume's device says it seeks; false when it says otherwise or cannot be asked
// (the device is opened with no access rights, which needs no administrator).
bool Spins(const WidePath& volumeRoot) {
    WidePath volume;  // \\?\Volume{...}\ ; without its last '\' it names the device
    if (win32::GetVolumeNameForVolumeMountPointW(volumeRoot.text, volume.text, kWidePathCapacity) ==
        0) {
        return false;
    }
    std::size_t length = 0;
    while (volume.text[length] != L'\0') ++length;
    if (length > 0 && volume.text[length - 1] == L'\\') volume.text[length - 1] = L'\0';
    const win32::Handle device = win32::CreateFileW(volume.text, 0, win32::kShareAll, nullptr,
                                                    win32::kOpenExisting, 0, nullptr);
    if (device == win32::kInvalidHandle) return false;
    win32::StoragePropertyQuery query{};
    query.propertyId = win32::kStorageDeviceSeekPenaltyProperty;
    win32::SeekPenaltyDescriptor answer{};
    win32::Dword returned = 0;
    const bool asked =
        win32::DeviceIoControl(device, win32::kIoctlStorageQueryProperty, &query, sizeof query,
                               &answer, sizeof answer, &returned, nullptr) != 0;
    win32::CloseHandle(device);
    return asked && returned >= sizeof answer && answer.incursSeekPenalty != 0;
}

}  // namespace

StorageDevice StorageDeviceOf(const char* path) {
    if (const StorageDeviceProbe declared = probe.load(); declared != nullptr) {
        return declared(path);
    }
    WidePath wide;
    WidePath root;
    // GetVolumePathNameW names a volume for any path, even one that leads nowhere.
    if (!ToWidePath(path, &wide) ||
        win32::GetFileAttributesW(wide.text) == win32::kInvalidFileAttributes ||
        win32::GetVolumePathNameW(wide.text, root.text, kWidePathCapacity) == 0) {
        return {};
    }
    // A share or a RAM disk is no disk of this machine, as on Linux.
    const win32::Dword type = win32::GetDriveTypeW(root.text);
    if (type == kDriveRemote || type == kDriveRamDisk) return {};
    win32::Dword serial = 0;
    if (win32::GetVolumeInformationW(root.text, nullptr, 0, &serial, nullptr, nullptr, nullptr,
                                     0) == 0) {
        return {};
    }
    StorageDevice device;
    device.disk = (std::uint64_t{1} << 32) | serial;  // never 0, which means "no disk"
    device.rotational = Spins(root);
    return device;
}

void SetStorageDeviceProbe(StorageDeviceProbe declared) { probe.store(declared); }
