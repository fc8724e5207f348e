// POSIX implementation of the comparison reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "input_file.h"

FileKind QueryFileKind(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return FileKind::Missing;
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    if (S_ISDIR(info.st_mode)) return FileKind::Directory;
    if (S_ISFIFO(info.st_mode)) return FileKind::Fifo;
    if (S_ISSOCK(info.st_mode)) return FileKind::Socket;
    if (S_ISCHR(info.st_mode)) return FileKind::CharacterDevice;
    return FileKind::BlockDevice;
}

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);  // never retried: the descriptor is gone even on EINTR
}

bool InputFile::Open(const char* path) {
    // O_NONBLOCK keeps a path that became a FIFO since it was looked at from blocking the
    // open; the type is then checked on the open descriptor itself.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = read(fd_, out + done, count - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            atEnd_ = true;
            break;
        } else if (errno != EINTR) {
            failed_ = true;
            break;
        }
    }
    return done;
}
