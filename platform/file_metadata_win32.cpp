// Reading a file's metadata through GetFileInformationByHandle, its alternate data streams
// through FindFirstStreamW. Windows keeps no POSIX owners:
// they read 0 on both sides; the permission bits say what the C library's stat says, 0444 for
// a read-only file and 0666 for any other, and the attributes are kept beside them.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "file_metadata.h"
#include "sha256.h"
#include "win32_path.h"

namespace platform {

bool ReadFileMetadata(const char* path, bool followLinks, FileMetadata& out) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const HANDLE file =
        OpenForAttributes(wide.text, followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!read) {
        errno = EIO;
        return false;
    }
    constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    out.attributes = info.dwFileAttributes & kShown;
    out.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    // 100-nanosecond ticks since 1601 to seconds and nanoseconds since 1970.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
    const std::int64_t since = static_cast<std::int64_t>(ticks - kEpochTicks);
    out.mtimeSeconds = since / 10000000;
    out.mtimeNanoseconds = static_cast<std::int32_t>(since % 10000000 * 100);
    out.size = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? 0
                   : (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.links = info.nNumberOfLinks;
    out.symbolicLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

FolderMetadata::FolderMetadata(const char*) {}

FolderMetadata::~FolderMetadata() = default;

bool FolderMetadata::Read(const char*, const char* path, bool followLinks,
                          FileMetadata& out) const {
    return ReadFileMetadata(path, followLinks, out);
}

std::string ReadExtendedAttributes(const char*, bool) { return {}; }

namespace {

// "SIZE:SHA-256" of the stream `named` (the file's path, ':', the stream's name), or
// "unreadable".
std::string StreamDigest(const wchar_t* named) {
    const HANDLE stream = CreateFileW(named, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return "unreadable";
    Sha256 digest;
    std::uint64_t size = 0;
    bool read = digest.Ready();
    std::vector<char> block(65536);
    for (DWORD got = 0; read; size += got) {
        read = ReadFile(stream, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) != 0;
        if (!read || got == 0) break;
        read = digest.Update(block.data(), got);
    }
    CloseHandle(stream);
    unsigned char hash[Sha256::kBytes];
    if (!read || !digest.Finish(hash)) return "unreadable";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(size) + ":";
    for (const unsigned char byte : hash) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

}  // namespace

std::string ReadStreams(const char* path, bool) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) return {};
    // "::$DATA" is the unnamed stream, the file's data; the others are ":NAME:$DATA".
    std::vector<std::pair<std::string, std::wstring>> streams;
    WIN32_FIND_STREAM_DATA found;
    const HANDLE search = FindFirstStreamW(wide.text, FindStreamInfoStandard, &found, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        const std::wstring name = found.cStreamName;
        constexpr std::size_t kSuffix = 6;  // ":$DATA"
        if (name == L"::$DATA" || name.size() <= 1 + kSuffix) continue;
        const std::wstring bare = name.substr(1, name.size() - 1 - kSuffix);
        char text[4 * MAX_PATH];
        if (!Utf16ToUtf8(reinterpret_cast<const char16_t*>(bare.c_str()), text, sizeof text)) {
            continue;
        }
        streams.emplace_back(text, std::wstring(wide.text) + name);
    } while (FindNextStreamW(search, &found));
    FindClose(search);
    std::sort(streams.begin(), streams.end());
    std::string text;
    for (const auto& [name, named] : streams) {
        if (!text.empty()) text += ' ';
        text += name + "=" + StreamDigest(named.c_str());
    }
    return text;
}

std::string ReadAccessControl(const char*, bool) { return {}; }

std::string UserName(std::uint32_t) { return {}; }

std::string GroupName(std::uint32_t) { return {}; }

KeptMetadata MetadataKeptAt(const char* path) {
    KeptMetadata kept;
    WidePath wide;
    wchar_t volume[MAX_PATH + 1];
    DWORD flags = 0;
    if (ToWidePath(path, &wide) && GetVolumePathNameW(wide.text, volume, MAX_PATH + 1) &&
        GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        kept.streams = (flags & FILE_NAMED_STREAMS) != 0;
    }
    return kept;
}

}  // namespace platform
