// The first differing region of a bad pair, read again, and its hex layout.
#include "difference_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "error_text.h"
#include "input_file.h"

namespace dialog {

namespace {

// The search tests its limit between rounds of this size: at 1 MiB a round, the 256 MiB of
// kMostSearched take at most 256 rounds. With a limit that is no multiple of it, the last round
// would read past the limit.
constexpr std::size_t kChunk = 1 << 20;

// "The Base file is gone" or "... cannot be read: <reason>": a region with nothing to show.
DifferenceRegion Trouble(const char* side, const platform::InputFile& file) {
    DifferenceRegion region;
    // ENOTDIR counts as gone too: a part of the path that should be a folder is one no longer.
    if (file.Error() == ENOENT || file.Error() == ENOTDIR) {
        region.state = PairState::Missing;
        region.message = std::string("The ") + side + " file is no longer there.";
        return region;
    }
    char reason[256];
    platform::FormatErrorText(file.Error(), reason, sizeof reason);
    region.state = PairState::Unreadable;
    region.message = std::string("The ") + side + " file cannot be read: " + reason;
    return region;
}

// The byte at `offset` of each file is not the same (or only one file holds it).
bool DiffersAt(platform::InputFile& base, platform::InputFile& verify, std::uint64_t offset) {
    // Both start at 0 so that two reads past the end, with counts of 0 and 0, compare alike and
    // the recorded difference counts as gone. A read that fails in one file can pass for a
    // difference here, so ReadDifference looks at Failed() before it uses the answer.
    unsigned char a = 0, b = 0;
    const std::size_t gotA = base.ReadAt(&a, 1, offset);
    const std::size_t gotB = verify.ReadAt(&b, 1, offset);
    return gotA != gotB || a != b;
}

// The offset of the first byte that differs, from the start: that of the end of the shorter
// file where it is the start of the other; -1 where both are alike to their end, -2 where none
// differs within kMostSearched bytes, -3 where a read failed.
std::int64_t SearchFirstDifference(platform::InputFile& base, platform::InputFile& verify) {
    auto a = std::make_unique<char[]>(kChunk);
    auto b = std::make_unique<char[]>(kChunk);
    for (std::uint64_t offset = 0; offset < kMostSearched; offset += kChunk) {
        const std::size_t gotA = base.ReadAt(a.get(), kChunk, offset);
        const std::size_t gotB = verify.ReadAt(b.get(), kChunk, offset);
        // Tested before the counts are used, since a failed read could otherwise pass for the end
        // of a file.
        if (base.Failed() || verify.Failed()) return -3;
        const std::size_t both = std::min(gotA, gotB);
        const auto at = std::mismatch(a.get(), a.get() + both, b.get());
        if (at.first != a.get() + both) {
            return static_cast<std::int64_t>(offset + (at.first - a.get()));
        }
        // With 1,500,000 and 1,200,000 bytes and a common start, the second round begins at
        // 1,048,576 and gets 451,424 and 151,424 bytes. The 151,424 they share are alike, so the
        // answer is 1,200,000, the end of the shorter file.
        if (gotA != gotB) return static_cast<std::int64_t>(offset + both);
        // The counts are equal by now, so testing one is enough. Files of exactly 1 MiB take a
        // second round, which reads 0 bytes from both and ends here.
        if (gotA < kChunk) return -1;
    }
    return -2;
}

}  // namespace

// The steps build on each other: open, compare sizes, settle `first`, rule out failed reads, load
// the region. Trouble makes a new region, so a failure late in the method does not hand out a
// half-filled one.
DifferenceRegion ReadDifference(const BadPair& pair) {
    platform::InputFile base, verify;
    if (!base.Open(pair.basePath.c_str())) return Trouble("Base", base);
    if (!verify.Open(pair.verifyPath.c_str())) return Trouble("Verify", verify);
    // An unknown size (-1) proves no change. It is ruled out before the cast, which would turn it
    // into a huge number that differs from the real size.
    bool changed =
        (pair.baseSize >= 0 && base.Size() != static_cast<std::uint64_t>(pair.baseSize)) ||
        (pair.verifySize >= 0 && verify.Size() != static_cast<std::uint64_t>(pair.verifySize));
    std::int64_t first = -1;
    // One byte of each file settles this case, so a recorded difference beyond kMostSearched can
    // still be shown.
    if (pair.firstDifference >= 0 &&
        DiffersAt(base, verify, static_cast<std::uint64_t>(pair.firstDifference))) {
        first = pair.firstDifference;
    } else {
        changed = changed || pair.firstDifference >= 0;  // the byte that differed is alike now
        first = SearchFirstDifference(base, verify);
    }
    DifferenceRegion region;
    const char* since = changed ? " The files changed since the run." : "";
    // Must come before `first` is judged: -3 has no branch of its own and would be cast to a huge
    // offset below.
    if (base.Failed()) return Trouble("Base", base);
    if (verify.Failed()) return Trouble("Verify", verify);
    if (first == -1) {
        region.state = PairState::Identical;
        region.message = "The files are now identical: one of them changed since the run.";
        return region;
    }
    if (first == -2) {
        region.state = PairState::NotFound;
        region.message = "No difference in the first " + std::to_string(kMostSearched >> 20) +
                         " MiB of the files." + since;
        return region;
    }
    region.state = PairState::Differs;
    region.firstDifference = first;
    const auto at = static_cast<std::uint64_t>(first);
    // Rounds down to a line, then goes back two lines for context. A difference at 1234 gives
    // 1232, then 1200, so it stands in the third line; one at 40 gives 32, then 0. The test before
    // the subtraction keeps the unsigned offset from wrapping.
    region.offset = at / kLineBytes * kLineBytes;
    region.offset = region.offset >= kRegionBytes / 2 ? region.offset - kRegionBytes / 2 : 0;
    region.base.resize(kRegionBytes);
    region.verify.resize(kRegionBytes);
    // The strings are made full size for the read, then cut to the bytes that came, so a file that
    // ends within the region gives a shorter string.
    region.base.resize(base.ReadAt(region.base.data(), kRegionBytes, region.offset));
    region.verify.resize(verify.ReadAt(region.verify.data(), kRegionBytes, region.offset));
    if (base.Failed()) return Trouble("Base", base);
    if (verify.Failed()) return Trouble("Verify", verify);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(first));
    region.message =
        "First difference at byte " + std::to_string(first) + " (" + hex + ")." + since;
    return region;
}

// Both sides get as many lines as the longer one needs, so their rows match. With 64 and 40 bytes
// each side has 4 lines, and the shorter one's third line holds 8 bytes and 8 absent cells marked
// as differing.
std::vector<HexLine> HexLines(const DifferenceRegion& region, Side side) {
    const std::string& mine = side == Side::Base ? region.base : region.verify;
    const std::string& other = side == Side::Base ? region.verify : region.base;
    const std::size_t shown = std::max(mine.size(), other.size());
    std::vector<HexLine> lines;
    for (std::size_t start = 0; start < shown; start += kLineBytes) {
        HexLine line;
        line.offset = region.offset + start;
        for (int i = 0; i < kLineBytes; ++i) {
            const std::size_t at = start + static_cast<std::size_t>(i);
            HexCell& cell = line.cells[i];
            cell.present = at < mine.size();
            if (cell.present) cell.byte = static_cast<unsigned char>(mine[at]);
            const bool otherHas = at < other.size();
            // The order guards the indexing: the bytes are compared where both sides have one, so
            // neither string is read past its end.
            cell.differs =
                (cell.present || otherHas) && (cell.present != otherHas || mine[at] != other[at]);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string OffsetText(std::uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(offset));
    return text;
}

std::string ByteText(const HexCell& cell) {
    // As wide as two hex digits, so that the columns after an absent byte stay in place.
    if (!cell.present) return "  ";
    char text[4];
    std::snprintf(text, sizeof text, "%02x", cell.byte);
    return text;
}

char ShownChar(const HexCell& cell) {
    if (!cell.present) return ' ';
    return cell.byte >= 0x20 && cell.byte < 0x7f ? static_cast<char>(cell.byte) : '.';
}

std::string HexText(const DifferenceRegion& region, Side side) {
    std::string text;
    for (const HexLine& line : HexLines(region, side)) {
        std::string bytes, marks, chars;
        bool marked = false;
        for (int i = 0; i < kLineBytes; ++i) {
            // Bytes and marks take the same gap, which keeps the carets under their bytes. Byte 2
            // of a line starts at column 8 + 2 + 2 * 3 = 16, counted from 0, when the offset has 8
            // digits.
            const std::string gap = i == 0 ? "" : i == kLineBytes / 2 ? "  " : " ";
            bytes += gap + ByteText(line.cells[i]);
            marks += gap + (line.cells[i].differs ? "^^" : "  ");
            chars += ShownChar(line.cells[i]);
            marked = marked || line.cells[i].differs;
        }
        const std::string offset = OffsetText(line.offset);
        text += offset + "  " + bytes + "  |" + chars + "|\n";
        if (marked) {
            while (!marks.empty() && marks.back() == ' ') marks.pop_back();
            // The indent follows the real length of the offset, which grows past 8 digits from 4
            // GiB on.
            text += std::string(offset.size() + 2, ' ') + marks + "\n";
        }
    }
    return text;
}

}  // namespace dialog
