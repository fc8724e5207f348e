// File-system services the engine lists folders and queries paths through: a path's status,
// and a search that delivers the entries of a folder (or the one entry a path names), each
// with its name, kind and size.
//
// On POSIX they are implemented with opendir/readdir/fstatat, on Windows with the W functions.
// Paths are 8-bit strings (UTF-8 on Windows, converted at the edge) joined with
// kPathSeparator. A search pattern is a folder, the separator and an asterisk ("/data/*"), or
// the path of one entry ("/data/a.bin").
#pragma once

#include <cstdint>

namespace platform {

// The separator, the line end of the text files the program writes for the user (a saved
// report), and whether the file system takes names without regard to case.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr char kLineEnd[] = "\r\n";
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kLineEnd[] = "\n";
inline constexpr bool kNamesIgnoreCase = false;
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

// Room for an entry's name and its NUL. A Windows search delivers a name of up to 259 UTF-16
// units, up to three UTF-8 bytes each.
#ifdef _WIN32
inline constexpr int kEntryNameCapacity = 3 * 259 + 1;
#else
inline constexpr int kEntryNameCapacity = kMaxNameBytes + 1;
#endif

// What a path names, links followed: Unreachable when it cannot be reached (LastFileError()
// says why), Folder for a folder or disk (or a link to one), File for anything else.
enum class PathStatus { Unreachable, Folder, File };
PathStatus QueryPathStatus(const char* path);

// The size of what a path names, links followed; 0 for a folder or a path that cannot be
// reached.
std::uint64_t FileSizeAt(const char* path);

// The sizes of the files of one folder, as FileSizeAt gives them, each asked for by its name
// in the folder: on POSIX the folder is opened once, so that its path is not walked again for
// every file. Where it cannot be opened (and on Windows) each file's full path is asked for.
// One object may be asked on several threads at once.
class FolderSizes {
  public:
    explicit FolderSizes(const char* folder);
    ~FolderSizes();
    FolderSizes(const FolderSizes&) = delete;
    FolderSizes& operator=(const FolderSizes&) = delete;

    // The size of the file `name` of the folder, whose full path is `path`.
    std::uint64_t SizeOf(const char* name, const char* path) const;

  private:
    int folder_ = -1;  // the open folder on POSIX, or -1
};

// The errno value of the last of these services that failed on this thread; kept apart from
// errno so that cleaning up cannot overwrite it.
int LastFileError();

// One entry of a search. Links are followed: a link to a folder is a Folder; a link that leads
// nowhere is a File of size 0. File is anything that is not a folder (what it is, is asked when
// it is compared, unless `regular` already says). A folder's size is 0.
enum class EntryKind { File, Folder };
struct FolderEntry {
    EntryKind kind;
    std::uint64_t size;
    // True when the search itself found a regular file (links followed), so that nothing need
    // ask again; false when it did not look (Windows) or found anything else.
    bool regular = false;
    // With `regular`, the file's serial number (inode) as the folder itself gives it, where it
    // names the file and not a link to it; 0 where the search did not say (Windows).
    std::uint64_t serial = 0;
    char name[kEntryNameCapacity];  // the name without its folder
};

// How much of each entry a search must fill in. KindOnly lets the search take the kind from
// the directory entry where the file system records it, skipping the status call; sizes are
// then 0.
enum class EntryDetail { Everything, KindOnly };

// What a search makes of a symbolic link (on Windows, any reparse point) among the entries of
// a folder. Follow: it is what it leads to. AsEntry: it is never followed, and is a File of
// size 0, whatever it leads to.
enum class LinkRule { Follow, AsEntry };

// What tells one folder from every other while a run lasts: the device and the inode (file
// index) of the folder a search lists, links followed.
struct FolderId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FolderId&) const = default;
};

// The system's own search, defined by each implementation.
struct SearchState;

// A search, owned so that every path out of the caller closes it. Opening delivers the first
// entry; a folder search delivers "." and ".." as POSIX does, including at the root. Not open
// when nothing can be searched, with the reason in LastFileError().
class FolderSearch {
  public:
    FolderSearch(const char* pattern, FolderEntry* entry,
                 EntryDetail detail = EntryDetail::Everything, LinkRule links = LinkRule::Follow);
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    bool IsOpen() const { return state_ != nullptr; }
    // True with the next entry; false when none is left (Error() is then 0) or the folder
    // cannot be read further (Error() is then the reason): a folder that fails part-way must
    // not pass for one that holds fewer entries.
    bool Next(FolderEntry* entry);
    // After Next() returned false: the reason the folder could not be read to its end, or 0.
    int Error() const { return LastFileError(); }
    // The identity of the folder a folder search lists; false for a single-entry search or
    // when the system cannot tell it.
    bool FolderIdentity(FolderId* id) const;

  private:
    SearchState* state_ = nullptr;
};

}  // namespace platform
