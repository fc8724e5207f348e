// Writes the benchmark data set into one folder, the same bytes for the same scale every time.
//
// Usage: gen_data OUT_DIR SCALE      (gen_data --version prints the layout version)
//        gen_data --many OUT_DIR FILES FOLDERS
//
// The second form writes one pair of trees of FILES small files a side in FOLDERS folders (0:
// all in the root), with a thousandth of the files changed, missing or extra, for the cases of
// many files: 99% of the files are under 600 bytes, the rest up to 64 KiB.
// Every file's bytes come from a counter-based generator (SplitMix64 of seed + word index), so
// any block of any file can be written on its own and the work runs on every core. OUT_DIR must
// be empty or missing; the caller wipes it before a new generation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Raise whenever the layout or the bytes change: the stamp of an existing data set names it.
constexpr int kVersion = 1;
constexpr std::uint64_t kSeed = 20261222;

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kChunk = 8 * kMiB;  // the unit of work for large files

std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Word `index` of the stream `seed`: random access, no state.
std::uint64_t Word(std::uint64_t seed, std::uint64_t index) {
    return Mix(seed + (index + 1) * 0x9E3779B97F4A7C15ull);
}

// A small sequential generator for layout decisions (sizes, folders, which files differ).
struct Rng {
    std::uint64_t state;
    std::uint64_t Next() { return Word(state, counter++); }
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    std::uint64_t counter = 0;
};

// One piece of writing: bytes [offset, offset + length) of stream `seed`, written to `base`
// and, unless empty, to `verify`. `flip` (when not UINT64_MAX) is a file offset whose byte is
// inverted in the verify copy only.
struct Job {
    std::string base;
    std::string verify;
    std::uint64_t seed;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t flip = UINT64_MAX;
    bool wholeFile;  // true: create and truncate; false: one chunk of a file created earlier
};

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

void Fill(char* out, std::uint64_t seed, std::uint64_t offset, std::uint64_t length) {
    // Offsets are multiples of 8 (chunks are), so the stream is word-aligned.
    const std::uint64_t first = offset / 8;
    const std::uint64_t words = (length + 7) / 8;
    for (std::uint64_t i = 0; i < words; ++i) {
        const std::uint64_t w = Word(seed, first + i);
        std::memcpy(out + i * 8, &w, std::min<std::uint64_t>(8, length - i * 8));
    }
}

void WriteAt(const std::string& path, const char* data, std::uint64_t offset, std::uint64_t length,
             bool truncate) {
    const int flags = O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0);
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) Fail(path);
    std::uint64_t done = 0;
    while (done < length) {
        const ssize_t n = pwrite(fd, data + done, length - done, offset + done);
        if (n < 0) Fail(path);
        done += static_cast<std::uint64_t>(n);
    }
    if (close(fd) != 0) Fail(path);
}

void RunJob(const Job& job, std::vector<char>& buffer) {
    buffer.resize(job.length + 8);
    Fill(buffer.data(), job.seed, job.offset, job.length);
    WriteAt(job.base, buffer.data(), job.offset, job.length, job.wholeFile);
    if (job.verify.empty()) return;
    if (job.flip >= job.offset && job.flip < job.offset + job.length) {
        buffer[job.flip - job.offset] = static_cast<char>(~buffer[job.flip - job.offset]);
    }
    WriteAt(job.verify, buffer.data(), job.offset, job.length, job.wholeFile);
}

void RunAll(const std::vector<Job>& jobs) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        std::vector<char> buffer;
        for (std::size_t i = next++; i < jobs.size(); i = next++) RunJob(jobs[i], buffer);
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
}

void MakeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail(path);
}

std::uint64_t Scaled(double full, double scale, std::uint64_t least) {
    return std::max<std::uint64_t>(least, static_cast<std::uint64_t>(std::llround(full * scale)));
}

// A large file written in chunks; when `flip` is set the verify copy differs there.
void AddLargePair(std::vector<Job>& jobs, const std::string& dir, std::uint64_t size,
                  std::uint64_t seed, std::uint64_t flip) {
    MakeDir(dir);
    const std::string base = dir + "/base";
    const std::string verify = dir + "/verify";
    // Create both files empty first so that every chunk job can open them without truncating.
    WriteAt(base, nullptr, 0, 0, true);
    WriteAt(verify, nullptr, 0, 0, true);
    for (std::uint64_t offset = 0; offset < size; offset += kChunk) {
        jobs.push_back({base, verify, seed, offset, std::min(kChunk, size - offset), flip, false});
    }
}

// Folder names in breadth-first order for a tree with the given fan-out per level; taking the
// first n of them always gives a whole tree, since every parent comes before its children.
std::vector<std::string> FolderNames(const std::vector<int>& fanOut, std::uint64_t n) {
    std::vector<std::string> names;
    std::vector<std::string> level = {""};
    for (int width : fanOut) {
        std::vector<std::string> next;
        for (const auto& parent : level) {
            for (int i = 0; i < width; ++i) {
                next.push_back(parent + "d" + std::to_string(i) + "/");
            }
        }
        names.insert(names.end(), next.begin(), next.end());
        level = std::move(next);
    }
    names.resize(std::min<std::uint64_t>(n, names.size()));
    return names;
}

struct TreeFile {
    std::string rel;
    std::uint64_t size;
    std::uint64_t seed;
};

// The files of one tree: each in a folder drawn at random (the root included), sized `size`
// bytes or, when `size` is 0, log-uniformly between 100 bytes and 1 MiB.
std::vector<TreeFile> TreeFiles(const std::vector<std::string>& folders, std::uint64_t count,
                                std::uint64_t size, std::uint64_t seed) {
    Rng rng{seed};
    std::vector<TreeFile> files;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t slot = rng.Below(folders.size() + 1);
        const std::string folder = slot == 0 ? "" : folders[slot - 1];
        char name[32];
        std::snprintf(name, sizeof name, "f%05llu", static_cast<unsigned long long>(i));
        std::uint64_t bytes = size;
        if (bytes == 0) bytes = static_cast<std::uint64_t>(100.0 * std::pow(10485.76, rng.Unit()));
        files.push_back({folder + name, bytes, Word(seed, 1000000 + i)});
    }
    return files;
}

// The files of one many-file tree: 99% of them 0 to 599 bytes, the others log-uniformly 600
// bytes to 64 KiB, each in a folder drawn at random (the root included).
std::vector<TreeFile> SmallFiles(const std::vector<std::string>& folders, std::uint64_t count,
                                 std::uint64_t seed) {
    Rng rng{seed};
    std::vector<TreeFile> files;
    files.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t slot = rng.Below(folders.size() + 1);
        const std::string folder = slot == 0 ? "" : folders[slot - 1];
        char name[32];
        std::snprintf(name, sizeof name, "f%07llu", static_cast<unsigned long long>(i));
        std::uint64_t bytes = rng.Below(600);
        if (rng.Below(100) == 0) {
            bytes = static_cast<std::uint64_t>(600.0 * std::pow(65536.0 / 600.0, rng.Unit()));
        }
        files.push_back({folder + name, bytes, Word(seed, 1000000 + i)});
    }
    return files;
}

enum class Kind { kSame, kChanged, kMissing, kExtra };

void AddTree(std::vector<Job>& jobs, const std::string& dir,
             const std::vector<std::string>& folders, const std::vector<TreeFile>& files,
             const std::vector<Kind>& kinds) {
    MakeDir(dir);
    for (const char* side : {"/base", "/verify"}) {
        MakeDir(dir + side);
        for (const auto& f : folders) MakeDir(dir + side + "/" + f);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TreeFile& f = files[i];
        const std::string base = dir + "/base/" + f.rel;
        const std::string verify = dir + "/verify/" + f.rel;
        switch (kinds[i]) {
            case Kind::kSame:
                jobs.push_back({base, verify, f.seed, 0, f.size, UINT64_MAX, true});
                break;
            case Kind::kChanged:
                // An empty file cannot differ in a byte: it differs by one byte more.
                if (f.size == 0) {
                    jobs.push_back({base, "", f.seed, 0, 0, UINT64_MAX, true});
                    jobs.push_back({verify, "", f.seed, 0, 1, UINT64_MAX, true});
                    break;
                }
                jobs.push_back({base, verify, f.seed, 0, f.size, f.seed % f.size, true});
                break;
            case Kind::kMissing:
                jobs.push_back({base, "", f.seed, 0, f.size, UINT64_MAX, true});
                break;
            case Kind::kExtra:
                jobs.push_back({verify, "", f.seed, 0, f.size, UINT64_MAX, true});
                break;
        }
    }
}

// Picks `count` distinct files (Fisher-Yates on a fixed seed) and makes a third of them each
// changed, missing and extra. Writes the expected differences, one "kind path" a line.
std::vector<Kind> PickDifferences(const std::vector<TreeFile>& files, std::uint64_t count,
                                  const std::string& expectedPath) {
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    Rng rng{kSeed + 77};
    for (std::size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[rng.Below(i + 1)]);

    std::vector<Kind> kinds(files.size(), Kind::kSame);
    FILE* out = std::fopen(expectedPath.c_str(), "w");
    if (!out) Fail(expectedPath);
    const char* names[] = {"", "bad", "missing", "extra"};
    for (std::uint64_t j = 0; j < std::min<std::uint64_t>(count, order.size()); ++j) {
        const Kind kind = static_cast<Kind>(1 + j % 3);
        kinds[order[j]] = kind;
        std::fprintf(out, "%s %s\n", names[static_cast<int>(kind)], files[order[j]].rel.c_str());
    }
    if (std::fclose(out) != 0) Fail(expectedPath);
    return kinds;
}

}  // namespace

// The --many form: FILES files a side in FOLDERS folders of 20 x 20 x ... layout.
int WriteManyFiles(const std::string& out, std::uint64_t count, std::uint64_t folderCount) {
    const auto folders = FolderNames({20, 20, 50, 50}, folderCount);
    const auto files = SmallFiles(folders, count, kSeed + 6);
    MakeDir(out);
    const auto kinds =
        PickDifferences(files, std::max<std::uint64_t>(3, count / 1000), out + "/expected.txt");
    std::vector<Job> jobs;
    AddTree(jobs, out, folders, files, kinds);
    RunAll(jobs);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%d\n", kVersion);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--many") == 0) {
        return WriteManyFiles(argv[2], std::strtoull(argv[3], nullptr, 10),
                              std::strtoull(argv[4], nullptr, 10));
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: gen_data OUT_DIR SCALE | gen_data --many OUT_DIR FILES FOLDERS | "
                     "gen_data --version\n");
        return 2;
    }
    const std::string out = argv[1];
    const double scale = std::atof(argv[2]);
    if (!(scale > 0)) {
        std::fprintf(stderr, "gen_data: SCALE must be a positive number\n");
        return 2;
    }
    MakeDir(out);
    std::vector<Job> jobs;

    const std::uint64_t big = Scaled(static_cast<double>(kGiB), scale, 1);
    AddLargePair(jobs, out + "/file-same", big, kSeed + 1, UINT64_MAX);
    AddLargePair(jobs, out + "/file-last", big, kSeed + 2, big - 1);

    // 20,000 files in 10 + 100 + 1,000 folders, about 2.1 GiB a side.
    const auto folders20k = FolderNames({10, 10, 10}, Scaled(1110, scale, 1));
    const auto files20k = TreeFiles(folders20k, Scaled(20000, scale, 3), 0, kSeed + 3);
    AddTree(jobs, out + "/tree20k", folders20k, files20k,
            std::vector<Kind>(files20k.size(), Kind::kSame));

    // 50,000 files of 1 KiB in 10 + 200 + 4,000 folders.
    const auto folders50k = FolderNames({10, 20, 20}, Scaled(4210, scale, 1));
    const auto files50k = TreeFiles(folders50k, Scaled(50000, scale, 1), 1024, kSeed + 4);
    AddTree(jobs, out + "/tree50k", folders50k, files50k,
            std::vector<Kind>(files50k.size(), Kind::kSame));

    // The 20,000-file pair again with 1% of its files changed, missing or extra.
    const auto filesDiff = TreeFiles(folders20k, files20k.size(), 0, kSeed + 5);
    MakeDir(out + "/tree20k-diff");
    const auto kinds = PickDifferences(filesDiff, Scaled(files20k.size() * 0.01, 1, 3),
                                       out + "/tree20k-diff/expected.txt");
    AddTree(jobs, out + "/tree20k-diff", folders20k, filesDiff, kinds);

    RunAll(jobs);
    return 0;
}
