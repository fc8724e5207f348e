// Temporary fixture trees for the tests.
#include "temp_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "qorin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Folders made unreadable by a test must be opened again before they can be removed.
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    fs::remove_all(root_, ignored);
}

void TempTree::File(const std::string& relative, const std::string& contents) {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TempTree::Folder(const std::string& relative) { fs::create_directories(Path(relative)); }

void TempTree::Link(const std::string& relative, const std::string& target) {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
}

std::string PatternBytes(long size, long flipAt) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    unsigned state = 12345u;
    for (long i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(state >> 16);
    }
    if (flipAt >= 0 && flipAt < size) bytes[static_cast<std::size_t>(flipAt)] ^= 0x5A;
    return bytes;
}

void TempTree::PatternFile(const std::string& relative, long size, long flipAt) {
    File(relative, PatternBytes(size, flipAt));
}
