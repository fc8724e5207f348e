// The floors: the least work any verifier must do on the same data, written as fast as this
// machine allows, so that a ratio to them says how much of a run is overhead.
//
// Usage: read_floor [--threads N] [--first BYTES] [--compare | --sha256] [--no-uring] BASE [VERIFY]
//
// Read floor (the default): lists BASE (and VERIFY) and reads every byte of every regular file
// below them once; nothing is compared. --compare: lists both trees, pairs their entries by
// name folder by folder and compares every pair of files byte for byte; exit status 1 when a
// file or folder is missing, extra or differs. --sha256: lists BASE and computes the SHA-256 of
// every file, the floor of a snapshot. --first reads only the first BYTES of each file, the
// floor of a quick check. Links are followed.
//
// The work unit is a folder (a pair of folders with --compare): a thread lists it with readdir
// on its own descriptor, hands its subfolders to the queue and opens its files with openat
// relative to it. Where the kernel offers io_uring, a thread opens and reads its files in
// batches through one ring with direct descriptors, which never touch the process's descriptor
// table (its lock is what stops open and close from scaling over threads); --no-uring uses
// openat/read/close instead. A file larger than kPiece is read in kPiece ranges, each a task of
// its own, so that one large pair is read by every thread. Exit status 0, 1 (--compare: the
// trees differ) or 2 when something cannot be read.
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <openssl/evp.h>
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
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kPiece = 8ull << 20;  // the unit of work for large files
// One read. Reads of 128 KiB and more from the page cache ran slower than 64 KiB here.
constexpr std::size_t kChunk = 64 << 10;
constexpr unsigned kBatch = 32;  // files (pairs) in flight on one ring
// A folder's files go to other threads in parts of this many, so that one large folder is read
// on every core.
constexpr std::size_t kFolderPart = 512;
// A thread sets up its ring once it has read this many files over the descriptor table: the
// ring's own cost (its set-up, and its retirement when the process ends, tens of milliseconds
// on a busy machine) is more than a small tree takes to read.
constexpr std::size_t kRingAfterFiles = 2048;

enum class Mode { Read, Compare, Sha256 };
Mode mode = Mode::Read;
std::uint64_t limit = UINT64_MAX;  // --first
bool useUring = true;
std::atomic<bool> failed{false};
std::atomic<bool> differs{false};

void Complain(const std::string& path, int error) {
    std::fprintf(stderr, "read_floor: %s: %s\n", path.c_str(), std::strerror(error));
    failed = true;
}

struct FolderFiles;

// A folder of one tree (verify empty), a pair of folders, a range of a large file (pair), or a
// part [offset, offset + length) of the files of a folder already listed.
struct Task {
    std::string base;
    std::string verify;
    bool range = false;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::shared_ptr<const FolderFiles> files = nullptr;
};

// The tasks not yet taken, and how many are being worked on: the run ends when both are zero.
// One task is a folder or 8 MiB, so the lock is taken rarely.
class TaskQueue {
  public:
    void Push(Task task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ready_.notify_one();
    }
    bool Pop(Task& task) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !tasks_.empty() || busy_ == 0; });
        if (tasks_.empty()) return false;
        task = std::move(tasks_.back());
        tasks_.pop_back();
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
TaskQueue queue;

// The entries of one folder, by kind, sorted by name.
struct Listing {
    int fd = -1;
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

bool List(const std::string& path, Listing& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Complain(path, errno), false;
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) return Complain(path, errno), close(fd), false;
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unsigned char type = e->d_type;
        struct stat st;
        // A link is taken as what it names, as a verifier takes it.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            type = fstatat(fd, e->d_name, &st, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(st.st_mode)               ? DT_DIR
                   : S_ISREG(st.st_mode)               ? DT_REG
                                                       : DT_UNKNOWN;
        }
        if (type == DT_DIR) out.folders.emplace_back(e->d_name);
        if (type == DT_REG) out.files.emplace_back(e->d_name);
    }
    closedir(dir);
    if (mode == Mode::Compare) {
        std::sort(out.files.begin(), out.files.end());
        std::sort(out.folders.begin(), out.folders.end());
    }
    out.fd = fd;
    return true;
}

// The names both sorted lists hold; a name in one alone is a difference.
std::vector<std::string> Common(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
    std::vector<std::string> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    if (both.size() != a.size() || both.size() != b.size()) differs = true;
    return both;
}

// One file of a folder, or a pair of files of the same name in two folders.
struct Item {
    const char* name;
    int sides;   // 1 or 2
    int dir[2];  // the folders' descriptors
};

// What a file's bytes are for: compared with the other side's, hashed, or nothing.
class Digest {
  public:
    Digest() : ctx_(EVP_MD_CTX_new()) {}
    ~Digest() { EVP_MD_CTX_free(ctx_); }
    void Start() {
        if (mode == Mode::Sha256) EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
    }
    void Add(const char* bytes, std::size_t count) {
        if (mode == Mode::Sha256) EVP_DigestUpdate(ctx_, bytes, count);
    }
    void Finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        if (mode == Mode::Sha256) EVP_DigestFinal_ex(ctx_, digest, &length);
    }

  private:
    EVP_MD_CTX* ctx_;
};

// Reads up to `length` bytes at `offset` of one file or a pair with pread, comparing a pair, and
// gives how many came; fewer at the end of the file, on a failure or a difference.
std::uint64_t ReadRange(const int* fds, int sides, std::uint64_t offset, std::uint64_t length,
                        char* buffers, Digest& digest, const std::string& name) {
    std::uint64_t done = 0;
    while (done < length) {
        const std::size_t want = std::min<std::uint64_t>(kChunk, length - done);
        ssize_t got[2] = {0, 0};
        for (int s = 0; s < sides; ++s) {
            got[s] = pread(fds[s], buffers + s * kChunk, want, static_cast<off_t>(offset + done));
            if (got[s] < 0) return Complain(name, errno), done;
        }
        const std::size_t count = static_cast<std::size_t>(got[0]);
        if (sides == 2 &&
            (got[0] != got[1] || std::memcmp(buffers, buffers + kChunk, count) != 0)) {
            differs = true;
            return done;
        }
        digest.Add(buffers, count);
        if (count == 0) break;
        done += count;
    }
    return done;
}

// Opens `sides` files with openat on their folders (AT_FDCWD: paths as they stand) and reads
// them: the whole file for a hash, else the first piece here and the rest of a large one left to
// the queue as ranges. A pair of different sizes differs unread.
void ReadFiles(const int* dirs, const std::string* names, const std::string* paths, int sides,
               char* buffers, Digest& digest) {
    int fds[2] = {-1, -1};
    struct stat st[2] = {};
    bool ok = true;
    for (int s = 0; s < sides && ok; ++s) {
        fds[s] = openat(dirs[s], names[s].c_str(), O_RDONLY | O_CLOEXEC);
        ok = fds[s] >= 0 && fstat(fds[s], &st[s]) == 0;
        if (!ok) Complain(paths[s], errno);
    }
    if (ok && sides == 2 && st[0].st_size != st[1].st_size) {
        differs = true;
        ok = false;
    }
    if (ok) {
        const std::uint64_t size = static_cast<std::uint64_t>(st[0].st_size);
        const std::uint64_t wanted = std::min(size, limit);
        // Up to one byte past the end, which finds a file that grew, as a verifier must.
        const std::uint64_t first =
            mode == Mode::Sha256 || wanted <= kPiece ? wanted + (wanted == size) : kPiece;
        digest.Start();
        const std::uint64_t got = ReadRange(fds, sides, 0, first, buffers, digest, paths[0]);
        digest.Finish();
        if (got == first || (first > wanted && got == wanted)) {
            for (std::uint64_t at = first; at < wanted; at += kPiece) {
                queue.Push({paths[0], sides == 2 ? paths[1] : "", true, at,
                            std::min(kPiece, wanted - at)});
            }
        } else if (sides == 2 && !differs) {
            differs = true;  // shorter than its size said: it changed while it was read
        }
    }
    for (int s = 0; s < sides; ++s) {
        if (fds[s] >= 0) close(fds[s]);
    }
}

void ReadItemSync(const Item& item, const std::string& basePath, const std::string& verifyPath,
                  char* buffers, Digest& digest) {
    const std::string names[2] = {item.name, item.name};
    const std::string paths[2] = {basePath + "/" + item.name, verifyPath + "/" + item.name};
    ReadFiles(item.dir, names, paths, item.sides, buffers, digest);
}

void ReadRangeTask(const Task& task, char* buffers) {
    const int sides = task.verify.empty() ? 1 : 2;
    int fds[2] = {-1, -1};
    fds[0] = open(task.base.c_str(), O_RDONLY | O_CLOEXEC);
    if (sides == 2) fds[1] = open(task.verify.c_str(), O_RDONLY | O_CLOEXEC);
    Digest none;
    if (fds[0] < 0 || (sides == 2 && fds[1] < 0)) {
        Complain(fds[0] < 0 ? task.base : task.verify, errno);
    } else if (ReadRange(fds, sides, task.offset, task.length, buffers, none, task.base) !=
               task.length) {
        differs = true;  // shorter than its size said: it changed while it was read
    }
    for (int fd : fds) {
        if (fd >= 0) close(fd);
    }
}

// One thread's ring: up to kBatch items in flight, each file opened into a direct descriptor
// of its own slot (a new open replaces what the slot held), read in kChunk steps, compared or
// hashed as both sides of a step arrive. An item that reaches kPiece goes to ReadItemSync.
class Ring {
  public:
    bool Start() {
        io_uring_params params{};
        params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        if (io_uring_queue_init_params(4 * kBatch, &ring_, &params) != 0) {
            params = {};
            if (io_uring_queue_init_params(4 * kBatch, &ring_, &params) != 0) return false;
        }
        if (io_uring_register_files_sparse(&ring_, 2 * kBatch) != 0) {
            io_uring_queue_exit(&ring_);
            return false;
        }
        buffers_.resize(2 * kBatch * kChunk);
        return started_ = true;
    }
    ~Ring() {
        if (started_) io_uring_queue_exit(&ring_);
    }
    bool Started() const { return started_; }

    // Reads (compares, hashes) the items; large ones are left in `large`.
    void Run(const std::vector<Item>& items, std::vector<const Item*>& large,
             const std::string& basePath) {
        std::size_t next = 0;
        unsigned active = 0;
        for (unsigned k = 0; k < kBatch && next < items.size(); ++k, ++active) {
            Begin(k, &items[next++]);
        }
        while (active > 0) {
            io_uring_submit_and_wait(&ring_, 1);
            io_uring_cqe* cqe;
            unsigned head;
            unsigned seen = 0;
            io_uring_for_each_cqe(&ring_, head, cqe) {
                ++seen;
                const unsigned k = static_cast<unsigned>(cqe->user_data >> 2);
                const int side = static_cast<int>((cqe->user_data >> 1) & 1);
                const bool isRead = (cqe->user_data & 1) != 0;
                Slot& slot = slots_[k];
                if (!isRead) {  // an open; only a failure matters, its read is cancelled
                    if (cqe->res < 0) slot.error[side] = -cqe->res;
                    continue;
                }
                slot.got[side] = cqe->res;
                if (--slot.pending > 0) continue;
                if (!Step(k, basePath, large)) continue;
                if (next < items.size()) {
                    Begin(k, &items[next++]);
                } else {
                    --active;
                }
            }
            io_uring_cq_advance(&ring_, seen);
        }
    }

  private:
    struct Slot {
        const Item* item;
        std::uint64_t offset;
        int pending;
        int got[2];
        int error[2];
        Digest digest;
    };

    char* Buffer(unsigned k, int side) { return &buffers_[(2 * k + side) * kChunk]; }

    void QueueRead(unsigned k, int side, unsigned flags) {
        Slot& slot = slots_[k];
        const std::size_t want = std::min<std::uint64_t>(kChunk, limit - slot.offset);
        io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
        io_uring_prep_read(sqe, static_cast<int>(2 * k + side), Buffer(k, side),
                           static_cast<unsigned>(want), slot.offset);
        sqe->flags |= IOSQE_FIXED_FILE | flags;
        sqe->user_data = (k << 2) | (static_cast<unsigned>(side) << 1) | 1;
    }

    void Begin(unsigned k, const Item* item) {
        Slot& slot = slots_[k];
        slot.item = item;
        slot.offset = 0;
        slot.pending = item->sides;
        slot.error[0] = slot.error[1] = 0;
        slot.digest.Start();
        for (int s = 0; s < item->sides; ++s) {
            io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
            io_uring_prep_openat_direct(sqe, item->dir[s], item->name, O_RDONLY, 0, 2 * k + s);
            sqe->flags |= IOSQE_IO_LINK | IOSQE_CQE_SKIP_SUCCESS;
            sqe->user_data = (k << 2) | (static_cast<unsigned>(s) << 1);
            QueueRead(k, s, 0);
        }
    }

    // Both reads of a step are in: true when the item is finished and its slot free.
    bool Step(unsigned k, const std::string& basePath, std::vector<const Item*>& large) {
        Slot& slot = slots_[k];
        const Item& item = *slot.item;
        for (int s = 0; s < item.sides; ++s) {
            const int error = slot.error[s] != 0 ? slot.error[s]
                              : slot.got[s] < 0  ? -slot.got[s]
                                                 : 0;
            if (error != 0) {
                Complain(basePath + "/" + item.name, error);
                return true;
            }
        }
        const std::size_t got = static_cast<std::size_t>(slot.got[0]);
        if (item.sides == 2 &&
            (slot.got[0] != slot.got[1] || std::memcmp(Buffer(k, 0), Buffer(k, 1), got) != 0)) {
            differs = true;
            return true;
        }
        slot.digest.Add(Buffer(k, 0), got);
        slot.offset += got;
        if (got == 0 || slot.offset >= limit) {
            slot.digest.Finish();
            return true;
        }
        if (slot.offset >= kPiece) {
            large.push_back(&item);  // read again from the start, in pieces
            return true;
        }
        slot.pending = item.sides;
        for (int s = 0; s < item.sides; ++s) QueueRead(k, s, 0);
        return false;
    }

    io_uring ring_{};
    bool started_ = false;
    Slot slots_[kBatch];
    std::vector<char> buffers_;
};

// The files of a listed folder (pair), shared by the tasks that read its parts; the folders'
// descriptors close with the last of them.
struct FolderFiles {
    std::string base;
    std::string verify;
    Listing baseListing;
    Listing verifyListing;
    std::vector<Item> items;
    ~FolderFiles() {
        for (int fd : {baseListing.fd, verifyListing.fd}) {
            if (fd >= 0) close(fd);
        }
    }
};

// Reads the files [from, to) of a listed folder: through the ring when there is one.
void ReadPart(const FolderFiles& files, std::size_t from, std::size_t to, Ring* ring, char* buffers,
              Digest& digest) {
    const std::vector<Item> items(files.items.begin() + from, files.items.begin() + to);
    std::vector<const Item*> large;
    if (ring != nullptr) {
        ring->Run(items, large, files.base);
    } else {
        for (const Item& item : items) large.push_back(&item);
    }
    for (const Item* item : large) ReadItemSync(*item, files.base, files.verify, buffers, digest);
}

// Lists a folder (pair), hands its subfolders and the parts of its files beyond the first to
// the queue and reads the first part; gives the number of files read here.
std::size_t WorkFolder(const Task& task, Ring* ring, char* buffers, Digest& digest) {
    auto files = std::make_shared<FolderFiles>();
    files->base = task.base;
    files->verify = task.verify;
    Listing& base = files->baseListing;
    Listing& verify = files->verifyListing;
    const bool pair = !task.verify.empty();
    if (!List(task.base, base) || (pair && !List(task.verify, verify))) return 0;
    if (pair) {
        base.folders = Common(base.folders, verify.folders);
        base.files = Common(base.files, verify.files);
    }
    for (const std::string& f : base.folders) {
        queue.Push({task.base + "/" + f, pair ? task.verify + "/" + f : ""});
    }
    files->items.reserve(base.files.size());
    for (const std::string& f : base.files) {
        files->items.push_back({f.c_str(), pair ? 2 : 1, {base.fd, verify.fd}});
    }
    const std::size_t count = files->items.size();
    for (std::size_t at = kFolderPart; at < count; at += kFolderPart) {
        queue.Push({"", "", false, at, std::min(kFolderPart, count - at), files});
    }
    const std::size_t first = std::min(kFolderPart, count);
    ReadPart(*files, 0, first, ring, buffers, digest);
    return first;
}

// A thread's ring is set up once it has read kRingAfterFiles files without one.
void Work() {
    Ring ring;
    bool tried = !useUring;
    std::size_t filesRead = 0;
    std::vector<char> buffers(2 * kChunk);
    Digest digest;
    Task task;
    while (queue.Pop(task)) {
        if (!tried && filesRead >= kRingAfterFiles) {
            ring.Start();
            tried = true;
        }
        Ring* uring = ring.Started() ? &ring : nullptr;
        if (task.range) {
            ReadRangeTask(task, buffers.data());
        } else if (task.files != nullptr) {
            ReadPart(*task.files, task.offset, task.offset + task.length, uring, buffers.data(),
                     digest);
            filesRead += task.length;
        } else {
            filesRead += WorkFolder(task, uring, buffers.data(), digest);
        }
        task.files.reset();
        queue.Done();
    }
}

// Roots that are files, read as the files of a folder are.
void ReadRootFiles(const std::string& base, const std::string& verify) {
    const int dirs[2] = {AT_FDCWD, AT_FDCWD};
    const std::string paths[2] = {base, verify};
    std::vector<char> buffers(2 * kChunk);
    Digest digest;
    ReadFiles(dirs, paths, paths, verify.empty() ? 1 : 2, buffers.data(), digest);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: read_floor [--threads N] [--first BYTES] [--compare | --sha256] "
                 "[--no-uring] BASE [VERIFY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 1;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--compare") {
            mode = Mode::Compare;
        } else if (option == "--sha256") {
            mode = Mode::Sha256;
        } else if (option == "--no-uring") {
            useUring = false;
        } else if (option == "--threads" && i + 1 < argc) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (option == "--first" && i + 1 < argc) {
            limit = std::strtoull(argv[++i], nullptr, 10);
        } else {
            return Usage();
        }
    }
    const int roots = argc - i;
    if (roots < 1 || roots > 2 || (mode == Mode::Compare) != (roots == 2)) {
        if (!(mode == Mode::Read && roots == 2)) return Usage();
    }
    const std::string base = argv[i];
    const std::string verify = roots == 2 ? argv[i + 1] : "";
    struct stat st;
    if (stat(base.c_str(), &st) != 0) return Complain(base, errno), 2;
    if (!S_ISDIR(st.st_mode)) {
        if (mode == Mode::Compare) {
            ReadRootFiles(base, verify);
        } else {
            ReadRootFiles(base, "");
            if (!verify.empty()) ReadRootFiles(verify, "");
        }
    } else if (mode == Mode::Compare) {
        queue.Push({base, verify});
    } else {
        queue.Push({base, ""});
        if (!verify.empty()) queue.Push({verify, ""});
    }
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(Work);
    Work();  // the calling thread is the first worker
    for (auto& t : pool) t.join();
    if (failed) return 2;
    return differs ? 1 : 0;
}
