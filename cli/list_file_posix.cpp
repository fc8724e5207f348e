// The new list beside the old one, through open(O_EXCL), fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "list_file.h"

namespace {

// The name of the new file: hidden, beside the list, and telling whose it is.
std::string ReplacementName(const std::string& list, unsigned attempt) {
    const std::size_t slash = list.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : list.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? list : list.substr(slash + 1);
    return folder + "." + name + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

}  // namespace

bool CreateReplacement(const char* list, ReplacementFile& file) {
    const std::string listPath = list;
    struct stat existing {};
    const bool replaces = stat(list, &existing) == 0;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        file.path = ReplacementName(listPath, attempt);
        // The mode a new list gets from the umask, as fopen would give it.
        const int fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (replaces) fchmod(fd, existing.st_mode & 07777);
        file.stream = fdopen(fd, "w");
        if (file.stream != nullptr) return true;
        const int error = errno;
        close(fd);
        unlink(file.path.c_str());
        errno = error;
        return false;
    }
    return false;
}

bool CommitReplacement(ReplacementFile& file, const char* list) {
    bool written = std::fflush(file.stream) == 0 && fsync(fileno(file.stream)) == 0;
    int error = errno;
    if (std::fclose(file.stream) != 0 && written) {
        written = false;
        error = errno;
    }
    file.stream = nullptr;
    if (written && rename(file.path.c_str(), list) == 0) return true;
    if (written) error = errno;
    unlink(file.path.c_str());
    errno = error;
    return false;
}

void DiscardReplacement(ReplacementFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    unlink(file.path.c_str());
}
