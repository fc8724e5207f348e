// The read floor: the least work any verifier must do, reading every byte of both sides once.
//
// Usage: read_floor [--threads N] [--first BYTES] BASE [VERIFY]
//
// BASE and VERIFY are two files or two folders; BASE alone is the floor of a run that reads one
// tree, such as a snapshot. Folders are walked, links followed, and every regular file below
// them is read; nothing is compared. With --threads the walk and the reads are spread over N
// threads through one queue of tasks, a large file in 8 MiB pieces; --first reads only the first
// BYTES of each file, the floor of a quick check. Exit status 0, or 2 when something cannot be
// read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kPiece = 8ull << 20;  // the unit of work for large files
// One read call. Reads of 128 KiB and more from the page cache ran four times slower than
// 64 KiB on the build machine, so the floor stays below that.
constexpr std::size_t kBlock = 64 << 10;

struct Task {
    enum Kind { kFolder, kFile, kPiece } kind;
    std::string path;
    std::uint64_t offset = 0;  // kPiece only
    std::uint64_t length = 0;  // kPiece only
};

// The tasks not yet taken, and how many are being worked on: the run ends when both are zero.
class TaskQueue {
  public:
    void Push(Task task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ready_.notify_one();
    }
    // Waits for a task; false once every task is done.
    bool Pop(Task& task) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !tasks_.empty() || busy_ == 0; });
        if (tasks_.empty()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
        ++busy_;
        return true;
    }
    void Done() {
        std::lock_guard lock(mutex_);
        if (--busy_ == 0 && tasks_.empty()) ready_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    int busy_ = 0;
};

std::atomic<bool> failed{false};
std::uint64_t limit = UINT64_MAX;  // --first
TaskQueue queue;

void Complain(const std::string& path) {
    std::perror(path.c_str());
    failed = true;
}

void ReadRange(int fd, const std::string& path, std::uint64_t offset, std::uint64_t length,
               char* buffer) {
    std::uint64_t done = 0;
    while (done < length) {
        const std::size_t want = std::min<std::uint64_t>(kBlock, length - done);
        const ssize_t n = pread(fd, buffer, want, static_cast<off_t>(offset + done));
        if (n <= 0) return Complain(path);
        done += static_cast<std::uint64_t>(n);
    }
}

// The file type comes from the directory entry where the file system gives it, so listing a
// folder costs no stat per entry.
void ListFolder(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return Complain(dir);
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = dir + "/" + e->d_name;
        unsigned char type = e->d_type;
        struct stat st;
        // A link is read as what it names, as a run reads it.
        if ((type == DT_UNKNOWN || type == DT_LNK) && stat(path.c_str(), &st) == 0) {
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) queue.Push({Task::kFolder, std::move(path)});
        if (type == DT_REG) queue.Push({Task::kFile, std::move(path)});
    }
    closedir(d);
}

// Reads the first piece of a file and leaves the rest of it to the queue as further pieces.
void ReadFile(const std::string& path, char* buffer) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return Complain(path);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        Complain(path);
    } else {
        const std::uint64_t size = std::min(static_cast<std::uint64_t>(st.st_size), limit);
        for (std::uint64_t offset = kPiece; offset < size; offset += kPiece) {
            queue.Push({Task::kPiece, path, offset, std::min(kPiece, size - offset)});
        }
        ReadRange(fd, path, 0, std::min(kPiece, size), buffer);
    }
    close(fd);
}

void ReadPiece(const Task& task, char* buffer) {
    const int fd = open(task.path.c_str(), O_RDONLY);
    if (fd < 0) return Complain(task.path);
    ReadRange(fd, task.path, task.offset, task.length, buffer);
    close(fd);
}

void Work() {
    std::vector<char> buffer(kBlock);
    Task task;
    while (queue.Pop(task)) {
        switch (task.kind) {
            case Task::kFolder:
                ListFolder(task.path);
                break;
            case Task::kFile:
                ReadFile(task.path, buffer.data());
                break;
            case Task::kPiece:
                ReadPiece(task, buffer.data());
                break;
        }
        queue.Done();
    }
}

void AddRoot(const std::string& root) {
    struct stat st;
    if (stat(root.c_str(), &st) != 0) return Complain(root);
    queue.Push({S_ISDIR(st.st_mode) ? Task::kFolder : Task::kFile, root});
}

int Usage() {
    std::fprintf(stderr, "usage: read_floor [--threads N] [--first BYTES] BASE [VERIFY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 1;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "--first") == 0) {
            limit = std::strtoull(argv[i + 1], nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (argc - i != 1 && argc - i != 2) return Usage();

    for (; i < argc; ++i) AddRoot(argv[i]);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(Work);
    Work();  // the calling thread is the first worker
    for (auto& t : pool) t.join();
    return failed ? 2 : 0;
}
