// The folders holding mount points, from /proc/self/mountinfo; a folder's own path from
// /proc/self/fd. Both give paths as the process sees them from its root.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mount_folders.h"

namespace platform {

namespace {

// A mount point as the table writes it, with its space, tab, line feed and backslash each as
// a backslash and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<long>(i) + 1,
                                       field.begin() + static_cast<long>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

}  // namespace

MountFolders::MountFolders() {
    std::ifstream table("/proc/self/mountinfo");
    if (!table) return;
    std::string line;
    while (std::getline(table, line)) {
        // The fifth field is the mount point: mount id, parent id, device, root, mount point.
        std::istringstream fields(line);
        std::string field;
        int read = 0;
        while (read < 5 && fields >> field) ++read;
        if (read < 5) continue;
        const std::string point = Unescaped(field);
        const std::size_t slash = point.rfind('/');
        if (point.empty() || point[0] != '/' || point == "/") continue;
        folders_.push_back(slash == 0 ? "/" : point.substr(0, slash));
    }
    std::sort(folders_.begin(), folders_.end());
    folders_.erase(std::unique(folders_.begin(), folders_.end()), folders_.end());
    known_ = true;
}

bool MountFolders::Hold(int folder) const {
    if (!known_) return true;
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    char path[4097];
    const ssize_t length = readlink(link, path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return true;
    return std::binary_search(folders_.begin(), folders_.end(),
                              std::string(path, static_cast<std::size_t>(length)));
}

}  // namespace platform
