// Temporary fixture trees for the tests on POSIX. Everything is made and removed one folder at a
// time, relative to an open folder, so that trees deeper than the platform's path limit work too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Opens (making it when `make`) every folder of `relative` below `fd` in turn and returns the
// last one; `relative` names folders only. The caller closes the result.
int OpenFolders(int fd, const std::string& relative, bool make) {
    int at = dup(fd);
    std::size_t begin = 0;
    while (begin < relative.size()) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos) end = relative.size();
        const std::string name = relative.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) continue;
        if (make && mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST) Fail(name);
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(at);
        if (next < 0) Fail(name);
        at = next;
    }
    return at;
}

// Splits "a/b/c" into the folders "a/b" and the name "c".
std::pair<std::string, std::string> Split(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    if (slash == std::string::npos) return {"", relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// Removes everything in the folder open as `fd`, making each folder writable first.
void RemoveContents(int fd) {
    DIR* folder = fdopendir(dup(fd));
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (unlinkat(fd, name.c_str(), 0) == 0) continue;
        fchmodat(fd, name.c_str(), 0755, 0);
        const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            RemoveContents(sub);
            close(sub);
        }
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    closedir(folder);
}

}  // namespace

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "qorin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    chmod(root_.c_str(), 0755);
    const int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        RemoveContents(fd);
        close(fd);
    }
    rmdir(root_.c_str());
}

void TempTree::File(const std::string& relative, const std::string& contents) {
    const auto [folders, name] = Split(relative);
    const int root = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (root < 0) Fail(root_);
    const int folder = OpenFolders(root, folders, true);
    close(root);
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    close(folder);
    if (fd < 0) Fail(relative);
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) Fail(relative);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

void TempTree::Folder(const std::string& relative) {
    const int root = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (root < 0) Fail(root_);
    close(OpenFolders(root, relative, true));
    close(root);
}

bool TempTree::Link(const std::string& relative, const std::string& target) {
    const auto [folders, name] = Split(relative);
    const int root = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (root < 0) Fail(root_);
    const int folder = OpenFolders(root, folders, true);
    close(root);
    const int made = symlinkat(target.c_str(), folder, name.c_str());
    close(folder);
    if (made != 0) Fail(relative);
    return true;
}

bool TempTree::Fifo(const std::string& relative) {
    return mkfifo(Path(relative).c_str(), 0644) == 0;
}

bool TempTree::NamesKeepCase() const {
    const int probe = open(Path("case-probe").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (probe < 0) Fail("case-probe");
    close(probe);
    const bool kept = access(Path("CASE-PROBE").c_str(), F_OK) != 0;
    unlink(Path("case-probe").c_str());
    return kept;
}

bool TempTree::CanName(const std::string&) { return true; }
