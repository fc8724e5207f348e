// The few Win32 functions, records and constants the Windows build calls, declared here from
// their documented signatures rather than taken from a system header: the file-system services
// use the Win32 names for the engine's own 8-bit forms, which a system header would clash with.
// Everything lives in namespace win32; the functions have C linkage, so they bind to kernel32.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(wchar_t) == 2, "the W functions take UTF-16 units");

namespace win32 {

using Dword = std::uint32_t;
using Bool = int;
using Handle = void*;

inline const Handle kInvalidHandle = reinterpret_cast<Handle>(~std::uintptr_t{0});

inline constexpr Dword kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr Dword kAttributeDirectory = 0x10u;
inline constexpr Dword kAttributeReparsePoint = 0x400u;

inline constexpr Dword kGenericRead = 0x80000000u;
inline constexpr Dword kReadAttributes = 0x80u;
inline constexpr Dword kShareAll = 0x1u | 0x2u | 0x4u;  // read, write, delete
inline constexpr Dword kOpenExisting = 3;
inline constexpr Dword kFlagNoBuffering = 0x20000000u;
inline constexpr Dword kFlagSequentialScan = 0x08000000u;
inline constexpr Dword kFlagBackupSemantics = 0x02000000u;  // lets a folder be opened
inline constexpr Dword kFileTypeDisk = 1;
inline constexpr Dword kFileTypeChar = 2;  // a console, NUL, a serial port

inline constexpr Dword kErrorFileNotFound = 2;
inline constexpr Dword kErrorNoMoreFiles = 18;
inline constexpr Dword kErrorHandleEof = 38;

inline constexpr Dword kSymbolicLinkDirectory = 0x1u;
inline constexpr Dword kSymbolicLinkAllowUnprivileged = 0x2u;  // in developer mode

inline constexpr int kFindExInfoBasic = 1;  // no 8.3 names: faster
inline constexpr int kFindExSearchNameMatch = 0;
inline constexpr Dword kFindFirstExLargeFetch = 2;

inline constexpr int kGetFileExInfoStandard = 0;

struct FileTime {
    Dword low;
    Dword high;
};

struct FindDataW {
    Dword attributes;
    FileTime created;
    FileTime accessed;
    FileTime written;
    Dword sizeHigh;
    Dword sizeLow;
    Dword reserved0;
    Dword reserved1;
    wchar_t name[260];
    wchar_t shortName[14];
};
static_assert(sizeof(FindDataW) == 592);

struct FileAttributeData {
    Dword attributes;
    FileTime created;
    FileTime accessed;
    FileTime written;
    Dword sizeHigh;
    Dword sizeLow;
};

struct HandleFileInformation {
    Dword attributes;
    FileTime created;
    FileTime accessed;
    FileTime written;
    Dword volumeSerial;
    Dword sizeHigh;
    Dword sizeLow;
    Dword links;
    Dword indexHigh;
    Dword indexLow;
};
static_assert(sizeof(HandleFileInformation) == 52);

struct Overlapped {
    std::uintptr_t internal;
    std::uintptr_t internalHigh;
    Dword offset;
    Dword offsetHigh;
    Handle event;
};
static_assert(sizeof(Overlapped) == 32);

struct Coord {
    std::int16_t x;
    std::int16_t y;
};
struct SmallRect {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};
struct ConsoleScreenBufferInfo {
    Coord size;
    Coord cursor;
    std::uint16_t attributes;
    SmallRect window;
    Coord maximumWindowSize;
};
static_assert(sizeof(ConsoleScreenBufferInfo) == 22);

inline constexpr Dword kStdOutputHandle = static_cast<Dword>(-11);
inline constexpr Dword kStdErrorHandle = static_cast<Dword>(-12);
inline constexpr Dword kEnableVirtualTerminalProcessing = 0x4u;
inline constexpr Dword kCtrlCEvent = 0;
inline constexpr Dword kCtrlBreakEvent = 1;

// IOCTL_STORAGE_QUERY_PROPERTY for StorageDeviceSeekPenaltyProperty, a standard query.
inline constexpr Dword kIoctlStorageQueryProperty = 0x002D1400u;
inline constexpr int kStorageDeviceSeekPenaltyProperty = 7;
struct StoragePropertyQuery {
    int propertyId;
    int queryType;  // 0: the standard query
    unsigned char additional[1];
};
struct SeekPenaltyDescriptor {
    Dword version;
    Dword size;
    unsigned char incursSeekPenalty;
};

// FSCTL_GET_REPARSE_POINT: the reparse data of a handle opened with FILE_FLAG_OPEN_REPARSE_POINT.
inline constexpr Dword kFsctlGetReparsePoint = 0x000900A8u;
inline constexpr Dword kFlagOpenReparsePoint = 0x00200000u;
inline constexpr Dword kMaximumReparseDataSize = 16 * 1024;

inline constexpr Dword kInfinite = 0xFFFFFFFFu;

inline constexpr Dword kMemCommitReserve = 0x1000u | 0x2000u;  // MEM_COMMIT | MEM_RESERVE
inline constexpr Dword kMemRelease = 0x8000u;
inline constexpr Dword kPageReadWrite = 0x04u;

using CtrlHandler = Bool (*)(Dword);
using ExceptionFilter = long (*)(void*);
inline constexpr long kExceptionExecuteHandler = 1;

extern "C" {
__declspec(dllimport) Dword GetLastError();
__declspec(dllimport) Bool CloseHandle(Handle object);

__declspec(dllimport) Handle
    FindFirstFileExW(const wchar_t* pattern, int infoLevel, FindDataW* data, int searchOp,
                     void* filter, Dword flags);
__declspec(dllimport) Bool FindNextFileW(Handle search, FindDataW* data);
__declspec(dllimport) Bool FindClose(Handle search);
__declspec(dllimport) Dword GetFileAttributesW(const wchar_t* path);
__declspec(dllimport) Bool
    GetFileAttributesExW(const wchar_t* path, int infoLevel, FileAttributeData* data);
__declspec(dllimport) Dword
    GetFullPathNameW(const wchar_t* path, Dword capacity, wchar_t* out, wchar_t** namePart);
__declspec(dllimport) Bool GetVolumePathNameW(const wchar_t* path, wchar_t* out, Dword capacity);
__declspec(dllimport) Bool
    GetVolumeNameForVolumeMountPointW(const wchar_t* mountPoint, wchar_t* volume, Dword capacity);
__declspec(dllimport) Dword GetDriveTypeW(const wchar_t* root);
__declspec(dllimport) Bool
    GetVolumeInformationW(const wchar_t* root, wchar_t* name, Dword nameCapacity, Dword* serial,
                          Dword* longestName, Dword* flags, wchar_t* fileSystem,
                          Dword fileSystemCapacity);
__declspec(dllimport) Bool
    DeviceIoControl(Handle device, Dword code, void* in, Dword inSize, void* out, Dword outSize,
                    Dword* returned, Overlapped* overlapped);
__declspec(dllimport) Bool
    GetDiskFreeSpaceW(const wchar_t* root, Dword* sectorsPerCluster, Dword* bytesPerSector,
                      Dword* freeClusters, Dword* totalClusters);

__declspec(dllimport) Handle
    CreateFileW(const wchar_t* path, Dword access, Dword share, void* security, Dword disposition,
                Dword flags, Handle templateFile);
__declspec(dllimport) Dword
    GetFinalPathNameByHandleW(Handle file, wchar_t* out, Dword capacity, Dword flags);
__declspec(dllimport) Bool
    ReadFile(Handle file, void* buffer, Dword count, Dword* done, Overlapped* overlapped);
__declspec(dllimport) Bool
    WriteFile(Handle file, const void* buffer, Dword count, Dword* done, Overlapped* overlapped);
__declspec(dllimport) Bool GetFileSizeEx(Handle file, std::int64_t* size);
__declspec(dllimport) Dword GetFileType(Handle file);
__declspec(dllimport) Bool GetFileInformationByHandle(Handle file, HandleFileInformation* info);

__declspec(dllimport) unsigned char CreateSymbolicLinkW(const wchar_t* link, const wchar_t* target,
                                                        Dword flags);

// From the synchronization API set (libsynchronization).
__declspec(dllimport) Bool
    WaitOnAddress(volatile void* address, void* compare, std::size_t size, Dword milliseconds);
__declspec(dllimport) void WakeByAddressAll(void* address);

// CNG, from bcrypt.dll; each returns an NTSTATUS, 0 for success.
__declspec(dllimport) long BCryptOpenAlgorithmProvider(void** algorithm, const wchar_t* id,
                                                       const wchar_t* implementation, Dword flags);
__declspec(dllimport) long BCryptCreateHash(void* algorithm, void** hash, unsigned char* object,
                                            Dword objectSize, unsigned char* secret,
                                            Dword secretSize, Dword flags);
__declspec(dllimport) long BCryptHashData(void* hash, unsigned char* input, Dword size,
                                          Dword flags);
__declspec(dllimport) long BCryptFinishHash(void* hash, unsigned char* output, Dword size,
                                            Dword flags);
__declspec(dllimport) long BCryptDestroyHash(void* hash);

__declspec(dllimport) void* VirtualAlloc(void* address, std::size_t size, Dword type,
                                         Dword protection);
__declspec(dllimport) Bool VirtualFree(void* address, std::size_t size, Dword type);

__declspec(dllimport) Handle GetCurrentProcess();
__declspec(dllimport) Bool
    GetProcessAffinityMask(Handle process, std::uintptr_t* processMask, std::uintptr_t* systemMask);
__declspec(dllimport) Bool TerminateProcess(Handle process, unsigned exitCode);
__declspec(dllimport) ExceptionFilter SetUnhandledExceptionFilter(ExceptionFilter filter);

__declspec(dllimport) Handle GetStdHandle(Dword which);
__declspec(dllimport) Bool GetConsoleMode(Handle console, Dword* mode);
__declspec(dllimport) Bool SetConsoleMode(Handle console, Dword mode);
__declspec(dllimport) Bool
    WriteConsoleW(Handle console, const wchar_t* text, Dword count, Dword* done, void* reserved);
__declspec(dllimport) Bool
    GetConsoleScreenBufferInfo(Handle console, ConsoleScreenBufferInfo* info);
__declspec(dllimport) Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add);
}

}  // namespace win32
