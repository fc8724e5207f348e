// Reading a snapshot's lines with its records.
#include "listed_tree.h"

#include <atomic>

#include "list_records.h"

namespace {

// The checksum lines are handed to the list's reader this many bytes at a time.
constexpr std::size_t kLinesAtOnce = 64 * 1024;

// The digest of unreadable file `n` of a list: one that SHA-256 gives no file, so that it
// pairs with nothing as equal. Each list numbers its own from a count shared by all, so no
// two entries of two lists hold the same either.
Sha256Digest UnreadableDigest() {
    static std::atomic<unsigned long long> count{0};
    unsigned long long n = ++count;
    Sha256Digest digest{};
    for (unsigned char& byte : digest.bytes) byte = 0xff;
    for (int i = 0; i < 8; ++i) {
        digest.bytes[31 - i] = static_cast<unsigned char>(n & 0xff);
        n >>= 8;
    }
    return digest;
}

}  // namespace

ListedTreeReader::ListedTreeReader(ListedTree& tree, ChecksumListProblem& problem)
    : tree_(tree), problem_(problem), files_(tree.files, problem) {}

bool ListedTreeReader::TakeLine(std::string_view line) {
    ++line_;
    if (tree_.whole) {
        problem_ = {line_, "a line after the end of the list"};
        return false;
    }
    if (!line.empty() && line[0] == '#') {
        ListRecord record;
        if (!ParseListRecord(line, record)) return true;  // a comment of its own
        switch (record.kind) {
            case ListRecordKind::Whole:
                tree_.whole = true;
                return true;
            case ListRecordKind::QuickCheck:
                tree_.quick = true;
                return true;
            case ListRecordKind::Folder:
                tree_.folders.push_back(std::move(record.path));
                return true;
            case ListRecordKind::UnlistedFolder:
                tree_.unlisted.emplace_back(std::move(record.path), std::move(record.reason));
                return true;
            case ListRecordKind::UnreadableFile: {
                // Listed as a file of its own digest, so that it pairs by its name as any file.
                std::string checksumLine;
                AppendChecksumLine(checksumLine, UnreadableDigest(), record.path,
                                   ChecksumLineForm::Plain);
                ++checksumLines_;
                tree_.unreadable.emplace(std::move(record.path), std::move(record.reason));
                lines_.append(checksumLine);
                return true;
            }
        }
        return true;
    }
    if (line.empty()) return true;
    ++checksumLines_;
    lines_.append(line);
    lines_.push_back('\n');
    return true;
}

bool ListedTreeReader::FeedLines() {
    const bool taken = files_.Feed(lines_);
    lines_.clear();
    return taken;
}

bool ListedTreeReader::Feed(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            partial_.append(piece);
            return true;
        }
        bool taken;
        if (partial_.empty()) {
            taken = TakeLine(piece.substr(0, end));
        } else {
            partial_.append(piece.substr(0, end));
            taken = TakeLine(partial_);
            partial_.clear();
        }
        if (!taken) return false;
        piece.remove_prefix(end + 1);
    }
    return lines_.size() < kLinesAtOnce || FeedLines();
}

bool ListedTreeReader::Finish() {
    if (!partial_.empty()) {
        const std::string last = std::move(partial_);
        partial_.clear();
        if (!TakeLine(last)) return false;
    }
    // A tree without files lists no checksum line, which a list of checksums alone refuses.
    return checksumLines_ == 0 || (FeedLines() && files_.Finish());
}
