// The new list beside the old one, through open(O_EXCL), fsync and rename.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "list_file.h"
#include "new_lists.h"

namespace {

// The list's folder ("" for the working folder, else ending in '/') and its name.
struct ListPlace {
    std::string folder;
    std::string name;
};

ListPlace PlaceOf(const std::string& list) {
    const std::size_t slash = list.rfind('/');
    if (slash == std::string::npos) return {"", list};
    return {list.substr(0, slash + 1), list.substr(slash + 1)};
}

// The name of the new file: hidden, beside the list, and telling whose it is.
std::string ReplacementName(const ListPlace& place, unsigned attempt) {
    return place.folder + NewListPrefix(place.name.c_str()) + std::to_string(getpid()) + "-" +
           std::to_string(attempt);
}

// Whether the process `pid` has ended; a process that runs, or may (one we may not signal),
// has not. This process has made no new list yet: one named by its id is a dead one's.
bool Ended(unsigned long pid) {
    if (pid == static_cast<unsigned long>(getpid())) return true;
    return static_cast<pid_t>(pid) > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the new files beside the list that runs left behind when they were killed before
// they could remove them: regular files named as ReplacementName names them, by a process
// that has ended.
void RemoveLeftovers(const ListPlace& place) {
    DIR* folder = opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (folder == nullptr) return;
    const std::string prefix = NewListPrefix(place.name.c_str());
    while (const dirent* entry = readdir(folder)) {
        const unsigned long writer = NewListWriter(entry->d_name, prefix.c_str());
        if (writer == 0 || !Ended(writer)) continue;
        const std::string leftover = place.folder + entry->d_name;
        struct stat found {};
        if (lstat(leftover.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
            unlink(leftover.c_str());
        }
    }
    closedir(folder);
}

}  // namespace

bool CreateReplacement(const char* list, ReplacementFile& file) {
    const ListPlace place = PlaceOf(list);
    RemoveLeftovers(place);
    struct stat existing {};
    const bool replaces = stat(list, &existing) == 0;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        file.path = ReplacementName(place, attempt);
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

bool DanglingLinkTarget(const char* list, std::string& target) {
    constexpr int kMostLinks = 40;  // as the system follows them
    std::string at = list;
    for (int link = 0; link < kMostLinks; ++link) {
        std::string text(PATH_MAX, '\0');
        const ssize_t length = readlink(at.c_str(), text.data(), text.size());
        if (length < 0) {
            target = at;  // the end of the links: a path that does not exist yet
            return errno == ENOENT || errno == EINVAL;
        }
        text.resize(static_cast<std::size_t>(length));
        at = text[0] == '/' ? text : PlaceOf(at).folder + text;
    }
    errno = ELOOP;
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
