// Temporary fixture trees for the tests on Windows, through std::filesystem with UTF-8 paths;
// symbolic links through CreateSymbolicLinkW, and no FIFOs (Windows's named pipes live in a
// namespace of their own, not in folders).
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "temp_tree.h"
#include "wide_path.h"
#include "win32_path.h"

using platform::AnchorOf;
using platform::kLongPathFrom;
using platform::kWidePathCapacity;
using platform::PathAnchor;
using platform::ToWidePath;
using platform::Utf8ToUtf16;
using platform::WidePath;

namespace fs = std::filesystem;

namespace {

// The std::filesystem path of a UTF-8 path, in UTF-16 (a narrow path is read in the ANSI code
// page, which would garble every name beyond ASCII) and, from MAX_PATH on, in the \\?\ form
// with '\\' alone between names, so that trees beyond every path limit can be made.
fs::path Native(const std::string& utf8) {
    std::u16string wide(utf8.size() + 1, u'\0');
    std::size_t length = 0;
    if (!Utf8ToUtf16(utf8.c_str(), wide.data(), wide.size(), &length)) {
        throw std::runtime_error("not UTF-8: " + utf8);
    }
    wide.resize(length);
    if (length >= kLongPathFrom && AnchorOf(wide.c_str()) == PathAnchor::Drive) {
        for (char16_t& c : wide) c = c == u'/' ? u'\\' : c;
        wide.insert(0, u"\\\\?\\");
    }
    return fs::path(std::wstring(wide.begin(), wide.end()));
}

// Makes every folder of `path` (a UTF-8 path below an existing folder) that is not there yet,
// one at a time: create_directories cannot take the \\?\ form of a long path.
void MakeFolders(const std::string& path) {
    for (std::size_t end = path.find('/', 3);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        std::error_code ignored;
        fs::create_directory(Native(prefix), ignored);
        if (end == std::string::npos) break;
    }
    if (!fs::is_directory(Native(path))) throw std::runtime_error("cannot make " + path);
}

constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;

}  // namespace

TempTree::TempTree() {
    // A name nobody else holds: create_directory is false for one that exists already.
    std::random_device random;
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = temp / ("qorin-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            const std::u8string text = candidate.generic_u8string();
            root_.assign(text.begin(), text.end());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + temp.string());
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Folders made unreadable by a test must be opened again before they can be removed.
    for (auto it = fs::recursive_directory_iterator(
             Native(root_), fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), kOpen, ignored);
        }
    }
    fs::permissions(Native(root_), kOpen, ignored);
    fs::remove_all(Native(root_), ignored);
}

void TempTree::File(const std::string& relative, const std::string& contents) {
    const std::string full = Path(relative);
    MakeFolders(full.substr(0, full.rfind('/')));
    std::ofstream out(Native(full), std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(relative));
}

void TempTree::Folder(const std::string& relative) { MakeFolders(Path(relative)); }

bool TempTree::NamesKeepCase() const {
    const fs::path probe = Native(Path("case-probe"));
    std::ofstream(probe).put('x');
    std::error_code ignored;
    const bool kept = !fs::exists(Native(Path("CASE-PROBE")), ignored);
    fs::remove(probe, ignored);
    return kept;
}

bool TempTree::CanName(const std::string& relative) {
    for (const char c : relative) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) {
            return false;
        }
    }
    return true;
}

bool TempTree::Fifo(const std::string&) { return false; }

bool TempTree::Link(const std::string& relative, const std::string& target) {
    const std::string path = Path(relative);
    const std::string folder = path.substr(0, path.find_last_of('/'));
    MakeFolders(folder);
    // A link to a folder must say so when it is made; a relative target is read from the
    // link's own folder.
    const std::string resolved = folder + "/" + target;
    const bool toFolder = fs::is_directory(Native(resolved));
    std::string backslashed = target;
    for (char& c : backslashed) c = c == '/' ? '\\' : c;
    WidePath link, to;
    if (!ToWidePath(path.c_str(), &link) ||
        !Utf8ToUtf16(backslashed.c_str(), reinterpret_cast<char16_t*>(to.text), kWidePathCapacity,
                     &to.length)) {
        return false;
    }
    // Unprivileged links need the developer mode of Windows 10 and later.
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    return CreateSymbolicLinkW(link.text, to.text, flags) != 0 &&
           GetFileAttributesW(link.text) != INVALID_FILE_ATTRIBUTES;
}
