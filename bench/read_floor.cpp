// The read floor: the least work any verifier must do, reading every byte of both sides once.
//
// Usage: read_floor [--threads N] [--first BYTES] BASE VERIFY
//
// BASE and VERIFY are two files or two folders. Folders are walked (on one thread) and every
// regular file below them is read; nothing is compared. With --threads the reads are spread
// over N threads, a large file in 8 MiB pieces; --first reads only the first BYTES of each
// file, the floor of a quick check. Exit status 0, or 2 when something cannot be read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kPiece = 8ull << 20;  // the unit of work for large files
constexpr std::size_t kBlock = 1 << 20;       // one read call

struct Piece {
    std::string path;
    std::uint64_t offset;
    std::uint64_t length;
};

std::atomic<bool> failed{false};

void Complain(const std::string& path) {
    std::perror(path.c_str());
    failed = true;
}

// Splits one file into pieces of at most kPiece bytes, its first `limit` bytes only.
void AddFile(std::vector<Piece>& pieces, const std::string& path, std::uint64_t size,
             std::uint64_t limit) {
    size = std::min(size, limit);
    if (size == 0) pieces.push_back({path, 0, 0});  // still opened, as a verifier would
    for (std::uint64_t offset = 0; offset < size; offset += kPiece) {
        pieces.push_back({path, offset, std::min(kPiece, size - offset)});
    }
}

// Depth-first walk; the file type comes from the directory entry where the file system gives
// it, so only regular files cost a stat (for their size).
void Walk(std::vector<Piece>& pieces, const std::string& dir, std::uint64_t limit) {
    DIR* d = opendir(dir.c_str());
    if (!d) return Complain(dir);
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (e->d_type == DT_DIR) {
            Walk(pieces, path, limit);
        } else if (e->d_type == DT_REG || e->d_type == DT_UNKNOWN) {
            if (stat(path.c_str(), &st) != 0) {
                Complain(path);
            } else if (S_ISDIR(st.st_mode)) {
                Walk(pieces, path, limit);
            } else if (S_ISREG(st.st_mode)) {
                AddFile(pieces, path, static_cast<std::uint64_t>(st.st_size), limit);
            }
        }
    }
    closedir(d);
}

void AddSide(std::vector<Piece>& pieces, const std::string& root, std::uint64_t limit) {
    struct stat st;
    if (stat(root.c_str(), &st) != 0) return Complain(root);
    if (S_ISDIR(st.st_mode)) return Walk(pieces, root, limit);
    AddFile(pieces, root, static_cast<std::uint64_t>(st.st_size), limit);
}

void ReadPiece(const Piece& piece, char* buffer) {
    const int fd = open(piece.path.c_str(), O_RDONLY);
    if (fd < 0) return Complain(piece.path);
    std::uint64_t done = 0;
    while (done < piece.length) {
        const std::size_t want = std::min<std::uint64_t>(kBlock, piece.length - done);
        const ssize_t n = pread(fd, buffer, want, static_cast<off_t>(piece.offset + done));
        if (n <= 0) {
            Complain(piece.path);
            break;
        }
        done += static_cast<std::uint64_t>(n);
    }
    close(fd);
}

void ReadAll(const std::vector<Piece>& pieces, unsigned threads) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        std::vector<char> buffer(kBlock);
        for (std::size_t i = next++; i < pieces.size(); i = next++) {
            ReadPiece(pieces[i], buffer.data());
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();  // the calling thread is the first worker
    for (auto& t : pool) t.join();
}

// Interleaves the two sides' pieces, so a one-thread run alternates between them as a
// verifier comparing pairs would.
std::vector<Piece> Interleave(std::vector<Piece> a, std::vector<Piece> b) {
    std::vector<Piece> out;
    out.reserve(a.size() + b.size());
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size()) out.push_back(std::move(a[i]));
        if (i < b.size()) out.push_back(std::move(b[i]));
    }
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: read_floor [--threads N] [--first BYTES] BASE VERIFY\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 1;
    std::uint64_t limit = UINT64_MAX;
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
    if (argc - i != 2) return Usage();

    std::vector<Piece> base;
    std::vector<Piece> verify;
    AddSide(base, argv[i], limit);
    AddSide(verify, argv[i + 1], limit);
    ReadAll(Interleave(std::move(base), std::move(verify)), threads);
    return failed ? 2 : 0;
}
