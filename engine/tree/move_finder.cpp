// Finding moved files: sizes first, so that a run without moves reads nothing more.
#include "move_finder.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "content_pairs.h"
#include "file_compare.h"
#include "file_hash.h"
#include "file_system.h"
#include "input_file.h"
#include "path_text.h"
#include "verify_state.h"

namespace {

// The size of an extra file that is no candidate: not a regular file, or of no missing file's
// size.
constexpr std::uint64_t kNoCandidate = ~std::uint64_t{0};

// What a candidate's content is known by: its size (0 against a list, which holds none) and
// its SHA-256, as bytes.
std::string KeyOf(std::uint64_t size, const std::string& digest) {
    std::string key(reinterpret_cast<const char*>(&size), sizeof size);
    return key + digest;
}

std::string DigestText(const Sha256Digest& digest) {
    return {reinterpret_cast<const char*>(digest.bytes), Sha256Digest::kBytes};
}

// The SHA-256 of the file `entry` under `root` into `digest`; false when it could not be read
// to its end.
bool HashOf(const RunRequest& request, const char* root, const char* entry, bool listedRegular,
            std::string& digest) {
    char path[kPathCapacity];
    if (!JoinPath(path, sizeof path, root, entry)) return false;
    Sha256Digest hash;
    int error = 0;
    std::atomic<double> bytesRead{0.0};
    if (HashFile(request, path, RunReadSource(request), hash, error, bytesRead, listedRegular) !=
        HashResult::Hashed) {
        return false;
    }
    digest = DigestText(hash);
    return true;
}

// True when the entry is a regular file (links followed, unless links are compared as links):
// as its folder's listing showed it where the listing says, else as the system says.
bool IsRegularFile(const RunRequest& request, const char* root, const char* entry,
                   bool listedRegular) {
    if (listedRegular) return true;
    char path[kPathCapacity];
    if (!JoinPath(path, sizeof path, root, entry)) return false;
    if (platform::QueryFileKind(path) != platform::FileKind::Regular) return false;
    return request.followLinks || !platform::IsLink(path);
}

std::uint64_t SizeOf(const char* root, const char* entry) {
    char path[kPathCapacity];
    if (!JoinPath(path, sizeof path, root, entry)) return 0;
    return platform::FileSizeAt(path);
}

// Two trees: the two files hold the same bytes, read again to be sure of it.
bool SameBytes(const RunRequest& request, RunStorage& storage, int base, int verify) {
    char basePath[kPathCapacity];
    char verifyPath[kPathCapacity];
    if (!JoinPath(basePath, sizeof basePath, request.basePath, storage.base.files[base]) ||
        !JoinPath(verifyPath, sizeof verifyPath, request.verifyPath,
                  storage.verify.files[verify])) {
        return false;
    }
    RunRequest everyByte = request;  // a move is proven by every byte
    everyByte.quickCheck = false;
    const CompareResult result = CompareContents(everyByte, basePath, verifyPath);
    return result.verdict == Verdict::Equal;
}

}  // namespace

bool FindMoves(const RunRequest& request, RunStorage& storage, const std::vector<int>& missing,
               const std::vector<int>& extra, bool baseListed, std::vector<int>& movedFrom) {
    movedFrom.assign(extra.size(), -1);
    if (missing.empty() || extra.empty()) return true;
    // The missing files by content, in Base order, each with its Base file.
    std::vector<ContentEntry> sources;
    std::vector<int> sourceFile;
    std::vector<std::uint64_t> extraSizes(extra.size(), 0);
    if (baseListed) {
        for (std::size_t i = 0; i < extra.size(); ++i) {
            const char* entry = storage.verify.files[extra[i]];
            if (!IsRegularFile(request, request.verifyPath, entry,
                               storage.verify.treeFiles.ListedRegular(extra[i]))) {
                extraSizes[i] = kNoCandidate;
            }
        }
        for (const int b : missing) {
            const Sha256Digest& digest = storage.listedDigests.Of(b);
            sources.push_back({KeyOf(0, DigestText(digest)), storage.base.files[b]});
            sourceFile.push_back(b);
        }
    } else {
        std::set<std::uint64_t> sizes;
        for (std::size_t i = 0; i < extra.size(); ++i) {
            const char* entry = storage.verify.files[extra[i]];
            if (!IsRegularFile(request, request.verifyPath, entry,
                               storage.verify.treeFiles.ListedRegular(extra[i]))) {
                extraSizes[i] = kNoCandidate;
                continue;
            }
            extraSizes[i] = SizeOf(request.verifyPath, entry);
            sizes.insert(extraSizes[i]);
        }
        std::set<std::uint64_t> sourceSizes;
        for (const int b : missing) {
            if (!IsRegularFile(request, request.basePath, storage.base.files[b],
                               storage.base.treeFiles.ListedRegular(b))) {
                continue;
            }
            const std::uint64_t size = SizeOf(request.basePath, storage.base.files[b]);
            if (sizes.count(size) == 0) continue;
            if (StopRequested()) return false;
            std::string digest;
            if (!HashOf(request, request.basePath, storage.base.files[b], true, digest)) continue;
            sources.push_back({KeyOf(size, digest), storage.base.files[b]});
            sourceFile.push_back(b);
            sourceSizes.insert(size);
        }
        if (sources.empty()) return true;
        // Only extra files of a size some missing file has are read.
        for (std::size_t i = 0; i < extra.size(); ++i) {
            if (sourceSizes.count(extraSizes[i]) == 0) extraSizes[i] = kNoCandidate;
        }
    }
    // The extra files by content, in Verify order.
    std::vector<ContentEntry> targets;
    std::vector<std::size_t> targetAt;  // per target, its place in `extra`
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const int v = extra[i];
        if (extraSizes[i] == kNoCandidate) continue;
        if (StopRequested()) return false;
        std::string digest;
        if (!HashOf(request, request.verifyPath, storage.verify.files[v], true, digest)) continue;
        targets.push_back({KeyOf(baseListed ? 0 : extraSizes[i], digest), storage.verify.files[v]});
        targetAt.push_back(i);
    }
    const std::vector<int> pairedWith =
        PairByContent(sources, targets, [&](std::size_t source, std::size_t target) {
            return baseListed || SameBytes(request, storage, sourceFile[source],
                                           extra[targetAt[target]]);  // read to be sure
        });
    for (std::size_t t = 0; t < targets.size(); ++t) {
        if (pairedWith[t] >= 0) {
            movedFrom[targetAt[t]] = sourceFile[static_cast<std::size_t>(pairedWith[t])];
        }
    }
    return !StopRequested();
}
