// What a file holds beside its data: permissions, owners, modification time, link count,
// extended attributes and access control lists, read for comparing two copies.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileMetadata {
    std::uint32_t mode = 0;  // the permission bits, set-id and sticky bits (07777)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::int64_t mtimeSeconds = 0;  // since the epoch, UTC
    std::int32_t mtimeNanoseconds = 0;
    std::uint64_t size = 0;     // 0 for a folder
    std::uint64_t links = 1;    // hard links to the file
    bool symbolicLink = false;  // a link read as itself, not followed
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Windows: the read-only, hidden, system and archive attributes (FILE_ATTRIBUTE_* bits).
    std::uint32_t attributes = 0;
};

// The metadata of what `path` names; with followLinks cleared, a link's own. False when it
// cannot be read, with the reason in errno.
bool ReadFileMetadata(const char* path, bool followLinks, FileMetadata& out);

// The metadata of the entries of one folder, each asked for by its name in the folder: on
// POSIX the folder is opened once, so that its path is not walked again for every entry.
// Where it cannot be opened (and on Windows) each entry's full path is asked for.
class FolderMetadata {
  public:
    explicit FolderMetadata(const char* folder);
    ~FolderMetadata();
    FolderMetadata(const FolderMetadata&) = delete;
    FolderMetadata& operator=(const FolderMetadata&) = delete;

    // ReadFileMetadata of the entry `name` of the folder, whose full path is `path`.
    bool Read(const char* name, const char* path, bool followLinks, FileMetadata& out) const;

  private:
    int folder_ = -1;  // the open folder on POSIX, or -1
};

// The extended attributes of `path` but its access control lists, as "name=value" lines in
// the order of their names, values in hex. Empty where it has none or the system keeps none.
std::string ReadExtendedAttributes(const char* path, bool followLinks);

// The access control list of `path` beyond what its permission bits say, as text
// ("user:1000:rw-,mask::rw-"); the default list of a folder after " default:". Empty where it
// has none.
std::string ReadAccessControl(const char* path, bool followLinks);

// Windows: the alternate data streams of `path` beside its unnamed one, as "name=SIZE:SHA-256"
// in the order of their names (the hash in hex, of the stream's bytes), separated by spaces; a
// stream that cannot be read shows "name=unreadable". Empty where it has none, and elsewhere.
std::string ReadStreams(const char* path, bool followLinks);

// The name of a user or group on this machine, or empty when the number names none.
std::string UserName(std::uint32_t owner);
std::string GroupName(std::uint32_t group);

// What the file system holding `path` keeps: FAT and exFAT keep no owners, no permissions and
// no extended attributes, and times to 2 seconds; on Windows, a volume that does not say it
// holds named streams (FAT, and Wine's mapped folders) keeps no alternate data streams.
struct KeptMetadata {
    bool owners = true;
    bool permissions = true;
    bool extendedAttributes = true;
    bool streams = true;
};
KeptMetadata MetadataKeptAt(const char* path);

}  // namespace platform
