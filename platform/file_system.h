// File-system services the engine lists folders and queries paths through.
//
// The declarations follow the Win32 file functions in their 8-bit forms, so that the engine is
// written once for every platform; on POSIX they are implemented with opendir/readdir/fstatat,
// on Windows with the W functions. Paths are 8-bit strings (UTF-8 on Windows, converted at the
// edge) joined with kPathSeparator. A search pattern is a folder, the separator and an asterisk
// ("/data/*"), or the path of one entry ("/data/a.bin").
#pragma once

#include <cstdint>

using DWORD = std::uint32_t;
using HANDLE = void*;

// The separator, and the line end of the text files the program writes for the user (a saved
// report).
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kLineEnd[] = "\n";
#endif
// The longest path the engine takes, in bytes without the terminator (PATH_MAX - 1 on Linux;
// on Windows as many UTF-8 bytes, far below the 32,767 units of the \\?\ form), and the
// longest name of one entry (NAME_MAX; on Windows 255 UTF-16 units, up to three bytes each).
inline constexpr int kMaxPathBytes = 4095;
#ifdef _WIN32
inline constexpr int kMaxNameBytes = 3 * 255;
#else
inline constexpr int kMaxNameBytes = 255;
#endif

inline constexpr DWORD MAX_PATH = 260;
// Room for a name and its NUL. A Windows name of up to 259 UTF-16 units takes up to three
// UTF-8 bytes for each.
#ifdef _WIN32
inline constexpr DWORD kFindNameCapacity = 3 * (MAX_PATH - 1) + 1;
#else
inline constexpr DWORD kFindNameCapacity = MAX_PATH;
#endif
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// One entry of a search. Links are followed: a link to a folder is a folder; a link that leads
// nowhere is an entry without the directory bit and with size 0.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;  // high and low halves of the 64-bit size
    DWORD nFileSizeLow;
    char cFileName[kFindNameCapacity];  // the name without its folder
};

// How much of each entry a search must fill in. DirectoryBitOnly lets the search take the
// directory bit from the directory entry where the file system records it, skipping the status
// call; the size fields are then 0.
enum class FindDetail { Everything, DirectoryBitOnly };

// INVALID_FILE_ATTRIBUTES when the path cannot be reached; otherwise FILE_ATTRIBUTE_DIRECTORY
// for a folder (or a link to one) and FILE_ATTRIBUTE_NORMAL for anything else.
DWORD GetFileAttributesA(const char* path);

// The size of what a path names, links followed; 0 for a folder or a path that cannot be
// reached.
std::uint64_t FileSizeAt(const char* path);

// Starts a search and delivers its first entry. A folder search delivers "." and ".." as
// POSIX does, including at the root. INVALID_HANDLE_VALUE when nothing can be searched, with
// the reason in LastFileError().
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data,
                      FindDetail detail = FindDetail::Everything);
// Nonzero with the next entry; zero when none is left (LastFileError() is then 0) or the folder
// cannot be read further (LastFileError() is then the reason): a folder that fails part-way
// must not pass for one that holds fewer entries.
int FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
int FindClose(HANDLE search);

// The errno value of the last of these services that failed on this thread, as the Win32
// GetLastError() gives it; kept apart from errno so that cleaning up cannot overwrite it.
int LastFileError();

// What tells one folder from every other while a run lasts: the device and the inode (file
// index) of the folder a search lists, links followed.
struct FolderId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FolderId&) const = default;
};
// The identity of the folder a folder search lists; false for a single-entry search or when
// the system cannot tell it.
bool FindFolderId(HANDLE search, FolderId* id);

// Owns one search, so that every path out of the caller closes it.
class FindSearch {
  public:
    FindSearch(const char* pattern, WIN32_FIND_DATAA* data,
               FindDetail detail = FindDetail::Everything)
        : handle_(FindFirstFileA(pattern, data, detail)) {}
    ~FindSearch() {
        if (IsOpen()) FindClose(handle_);
    }
    FindSearch(const FindSearch&) = delete;
    FindSearch& operator=(const FindSearch&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAA* data) { return FindNextFileA(handle_, data) != 0; }
    // After Next() returned false: the reason the folder could not be read to its end, or 0.
    int Error() const { return LastFileError(); }
    bool FolderIdentity(FolderId* id) const { return FindFolderId(handle_, id); }

  private:
    HANDLE handle_;
};

// The 64-bit size of an entry.
inline std::uint64_t FileSizeOf(const WIN32_FIND_DATAA& data) {
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}
