// Reading a file's metadata through stat, the extended attribute calls and statfs.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_metadata.h"

namespace platform {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// The names of the extended attributes of `path`, each ending in NUL; empty where it has none.
std::vector<char> AttributeNames(const char* path, bool followLinks) {
    for (;;) {
        const ssize_t size =
            followLinks ? listxattr(path, nullptr, 0) : llistxattr(path, nullptr, 0);
        if (size <= 0) return {};
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = followLinks ? listxattr(path, names.data(), names.size())
                                        : llistxattr(path, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) return {};  // grown since it was measured: measured again
    }
}

// The value of one extended attribute; false where it cannot be read.
bool AttributeValue(const char* path, const char* name, bool followLinks, std::string& value) {
    for (;;) {
        const ssize_t size =
            followLinks ? getxattr(path, name, nullptr, 0) : lgetxattr(path, name, nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = followLinks ? getxattr(path, name, value.data(), value.size())
                                        : lgetxattr(path, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// An access control list as the kernel keeps it in its extended attribute (a version word,
// then entries of a tag, permissions and an id, little-endian), as text.
std::string AclText(const std::string& raw) {
    auto word16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(raw[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(raw[at + 1])) << 8;
    };
    std::string text;
    for (std::size_t at = 4; at + 8 <= raw.size(); at += 8) {
        const unsigned tag = word16(at);
        const unsigned perm = word16(at + 2);
        const unsigned id = word16(at + 4) | word16(at + 6) << 16;
        const char* kind = tag == 0x01 || tag == 0x02   ? "user"
                           : tag == 0x04 || tag == 0x08 ? "group"
                           : tag == 0x10                ? "mask"
                                                        : "other";
        if (!text.empty()) text += ',';
        text += kind;
        text += ':';
        if (tag == 0x02 || tag == 0x08) text += std::to_string(id);
        text += ':';
        text += (perm & 4) != 0 ? 'r' : '-';
        text += (perm & 2) != 0 ? 'w' : '-';
        text += (perm & 1) != 0 ? 'x' : '-';
    }
    return text;
}

}  // namespace

namespace {

void Take(const struct stat& st, FileMetadata& out) {
    out.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    out.owner = st.st_uid;
    out.group = st.st_gid;
    out.mtimeSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    out.mtimeNanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    out.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.symbolicLink = S_ISLNK(st.st_mode);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace

bool ReadFileMetadata(const char* path, bool followLinks, FileMetadata& out) {
    struct stat st;
    if ((followLinks ? stat(path, &st) : lstat(path, &st)) != 0) return false;
    Take(st, out);
    return true;
}

FolderMetadata::FolderMetadata(const char* folder)
    : folder_(open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderMetadata::~FolderMetadata() {
    if (folder_ >= 0) close(folder_);
}

bool FolderMetadata::Read(const char* name, const char* path, bool followLinks,
                          FileMetadata& out) const {
    if (folder_ < 0) return ReadFileMetadata(path, followLinks, out);
    struct stat st;
    if (fstatat(folder_, name, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
    Take(st, out);
    return true;
}

std::string ReadExtendedAttributes(const char* path, bool followLinks) {
    const std::vector<char> names = AttributeNames(path, followLinks);
    std::vector<const char*> sorted;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (std::strcmp(name, kAccessAcl) != 0 && std::strcmp(name, kDefaultAcl) != 0) {
            sorted.push_back(name);
        }
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    std::string text;
    std::string value;
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char* name : sorted) {
        if (!AttributeValue(path, name, followLinks, value)) continue;
        if (!text.empty()) text += ' ';
        text.append(name).append("=");
        for (const char c : value) {
            text += kHex[static_cast<unsigned char>(c) >> 4];
            text += kHex[static_cast<unsigned char>(c) & 15];
        }
    }
    return text;
}

std::string ReadAccessControl(const char* path, bool followLinks) {
    std::string raw;
    std::string text;
    if (AttributeValue(path, kAccessAcl, followLinks, raw)) text = AclText(raw);
    if (AttributeValue(path, kDefaultAcl, followLinks, raw) && raw.size() > 4) {
        text.append(text.empty() ? "default:" : " default:").append(AclText(raw));
    }
    return text;
}

std::string ReadStreams(const char*, bool) { return {}; }

std::string UserName(std::uint32_t owner) {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(owner, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return {};
    }
    return found->pw_name;
}

std::string GroupName(std::uint32_t group) {
    struct group entry;
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(group, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return {};
    }
    return found->gr_name;
}

KeptMetadata MetadataKeptAt(const char* path) {
    constexpr long kFat = 0x4d44;
    constexpr long kExfat = 0x2011BAB0;
    struct statfs fs;
    if (statfs(path, &fs) != 0) return {};
    const long type = static_cast<long>(fs.f_type);
    if (type == kFat || type == kExfat) return {false, false, false};
    return {};
}

}  // namespace platform
