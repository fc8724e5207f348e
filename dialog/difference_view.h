// What "Compare..." shows of a bad pair of files: both read again, read-only, and the 64 bytes
// around their first difference laid out in hex side by side, the bytes that differ marked.
// Both dialogs draw the same layout, each in its own toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dialog {

// How the pair reads now.
enum class PairState {
    Differs,     // the region around the first difference is shown
    Identical,   // both read whole and alike: one changed since the run
    NotFound,    // no difference within the bytes read (kMostSearched)
    Missing,     // one of the files is gone
    Unreadable,  // one of the files could not be opened or read
};

// The most bytes read from each file to find a first difference the run did not keep.
inline constexpr std::uint64_t kMostSearched = 256ull << 20;
// The bytes shown of each file, and in each line.
inline constexpr std::uint64_t kRegionBytes = 64;
inline constexpr int kLineBytes = 16;

struct DifferenceRegion {
    PairState state = PairState::Unreadable;
    // What the window says above the bytes: where the first difference is, and whether the
    // files changed since the run (or what keeps them from being shown).
    std::string message;
    std::int64_t firstDifference = -1;
    std::uint64_t offset = 0;  // of the first byte shown, a multiple of kLineBytes
    std::string base;          // the bytes shown of each file: fewer where it ends
    std::string verify;
};

// What the run knew of the pair: both paths, both sizes and the first difference (-1 where it
// did not know them).
struct BadPair {
    std::string basePath;
    std::string verifyPath;
    std::int64_t baseSize = -1;
    std::int64_t verifySize = -1;
    std::int64_t firstDifference = -1;
};

// Reads both files again and finds their first difference: at the offset the run found where
// it is still there, else by reading both from their start (at most kMostSearched bytes). A
// pair whose sizes or bytes are no longer as the run saw them says that it changed.
DifferenceRegion ReadDifference(const BadPair& pair);

// One line of one side: its offset and up to kLineBytes bytes, each marked where it differs
// from the other side's (a byte the other side lacks differs).
struct HexCell {
    bool present = false;
    unsigned char byte = 0;
    bool differs = false;
};
struct HexLine {
    std::uint64_t offset = 0;
    HexCell cells[kLineBytes];
};
enum class Side { Base, Verify };
std::vector<HexLine> HexLines(const DifferenceRegion& region, Side side);

// The parts of a line as text: the offset ("000004d0", wider where it must be), a byte in hex
// ("4a"; spaces for a byte the side lacks), a byte as a character ('.' for any byte that is no
// printable ASCII).
std::string OffsetText(std::uint64_t offset);
std::string ByteText(const HexCell& cell);
char ShownChar(const HexCell& cell);

// The lines of a side as monospaced text, for a view without colours: each line its offset,
// its bytes in hex (a gap after the eighth) and as characters, and below a line with a
// difference a line of carets under the bytes that differ.
std::string HexText(const DifferenceRegion& region, Side side);

}  // namespace dialog
