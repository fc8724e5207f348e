// Temporary fixture trees for the tests on Windows, through std::filesystem with UTF-8 paths;
// symbolic links through CreateSymbolicLinkW, and no FIFOs (Windows's named pipes live in a
// namespace of their own, not in folders).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "temp_tree.h"
#include "win32_api.h"
#include "win32_path.h"

namespace fs = std::filesystem;

namespace {

// The std::filesystem path of a UTF-8 path: on Windows a narrow path is read in the ANSI code
// page, which would garble every name beyond ASCII.
fs::path Native(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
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
    const fs::path path = Native(Path(relative));
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(relative));
}

void TempTree::Folder(const std::string& relative) {
    fs::create_directories(Native(Path(relative)));
}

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
    fs::create_directories(fs::path(std::u8string(folder.begin(), folder.end())));
    // A link to a folder must say so when it is made; a relative target is read from the
    // link's own folder.
    const std::string resolved = folder + "/" + target;
    const bool toFolder =
        fs::is_directory(fs::path(std::u8string(resolved.begin(), resolved.end())));
    std::string backslashed = target;
    for (char& c : backslashed) c = c == '/' ? '\\' : c;
    WidePath link, to;
    if (!ToWidePath(path.c_str(), &link) ||
        !Utf8ToUtf16(backslashed.c_str(), reinterpret_cast<char16_t*>(to.text), kWidePathCapacity,
                     &to.length)) {
        return false;
    }
    const win32::Dword flags =
        win32::kSymbolicLinkAllowUnprivileged | (toFolder ? win32::kSymbolicLinkDirectory : 0);
    return win32::CreateSymbolicLinkW(link.text, to.text, flags) != 0 &&
           win32::GetFileAttributesW(link.text) != win32::kInvalidFileAttributes;
}
