// "Compare...": the first differing region of a bad pair read again, whether the files changed
// since the run, and the hex layout both dialogs show.
#include "difference_view.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace {

using dialog::BadPair;
using dialog::DifferenceRegion;
using dialog::PairState;
using dialog::ReadDifference;
using dialog::Side;

// Byte i is 'a' + i % 26, so byte 100 is 'w'. No byte is '!', which makes a '!' put in by With
// sure to differ from what it replaces.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// Changes its own copy of the string and inserts nothing, so both files of a pair keep the same
// size. `at` must lie below that size, as operator[] does not check it.
std::string With(std::string bytes, std::size_t at, char c) {
    bytes[at] = c;
    return bytes;
}

struct Case {
    const char* name;
    std::string base;
    std::string verify;
    // What the run saw: both sizes (-1: the files' own) and the first difference.
    std::int64_t baseSize;
    std::int64_t verifySize;
    // -1 when the run recorded no place, so that ReadDifference has to search for it.
    std::int64_t firstDifference;
    PairState state;
    std::int64_t found;
    // The expected starts are the 16-byte row of the difference less two rows, but not below 0:
    // byte 100 lies in the row at 96, which gives 64, and byte 20 in the row at 16, which gives 0.
    std::uint64_t offset;
    const char* message;
};

TEST(ReadDifference, FindsTheFirstDifferenceAndSaysWhatChangedSinceTheRun) {
    const Case cases[] = {
        {"known", Pattern(5000), With(Pattern(5000), 100, '!'), -1, -1, 100, PairState::Differs,
         100, 64, "First difference at byte 100 (0x64)."},
        {"near the start", Pattern(5000), With(Pattern(5000), 20, '!'), -1, -1, 20,
         PairState::Differs, 20, 0, "First difference at byte 20 (0x14)."},
        {"unknown: searched", "abcd", "abcx", -1, -1, -1, PairState::Differs, 3, 0,
         "First difference at byte 3 (0x3)."},
        {"one ends first", "0123456789", "01234", -1, -1, -1, PairState::Differs, 5, 0,
         "First difference at byte 5 (0x5)."},
        {"far in a large file", Pattern(3 << 20), With(Pattern(3 << 20), (2 << 20) + 7, '!'), -1,
         -1, -1, PairState::Differs, (2 << 20) + 7, (2 << 20) - 32,
         "First difference at byte 2097159 (0x200007)."},
        {"alike now", "same", "same", -1, -1, 2, PairState::Identical, -1, 0,
         "The files are now identical: one of them changed since the run."},
        {"moved difference", Pattern(100), With(Pattern(100), 10, '!'), -1, -1, 50,
         PairState::Differs, 10, 0,
         "First difference at byte 10 (0xa). The files changed since the run."},
        {"other size", "abcd", "abcx", 4, 9, 3, PairState::Differs, 3, 0,
         "First difference at byte 3 (0x3). The files changed since the run."},
    };
    for (const Case& c : cases) {
        TempTree tree;
        tree.File("base", c.base);
        tree.File("verify", c.verify);
        // Real sizes replace -1, so a case departs from the run just where it means to: "other
        // size" records 9 for a Verify file of 4 bytes, and the message must then say that the
        // files changed.
        const BadPair pair{
            .basePath = tree.Path("base"),
            .verifyPath = tree.Path("verify"),
            .baseSize = c.baseSize >= 0 ? c.baseSize : static_cast<std::int64_t>(c.base.size()),
            .verifySize =
                c.verifySize >= 0 ? c.verifySize : static_cast<std::int64_t>(c.verify.size()),
            .firstDifference = c.firstDifference};
        const DifferenceRegion region = ReadDifference(pair);
        EXPECT_EQ(region.state, c.state) << c.name;
        EXPECT_EQ(region.firstDifference, c.found) << c.name;
        EXPECT_EQ(region.message, c.message) << c.name;
        // Identical files have no region to compare.
        if (c.state != PairState::Differs) continue;
        EXPECT_EQ(region.offset, c.offset) << c.name;
        // At most 64 bytes are expected, and fewer where a file ends, since substr stops there: in
        // "one ends first" Base gives ten bytes and Verify five.
        EXPECT_EQ(region.base, c.base.substr(c.offset, 64)) << c.name;
        EXPECT_EQ(region.verify, c.verify.substr(c.offset, 64)) << c.name;
    }
}

TEST(ReadDifference, AFileGoneOrNoFileSaysSoAndShowsNothing) {
    TempTree tree;
    tree.File("base", "abc");
    tree.Folder("folder");
    DifferenceRegion region = ReadDifference(
        {.basePath = tree.Path("base"), .verifyPath = tree.Path("gone"), .firstDifference = 1});
    EXPECT_EQ(region.state, PairState::Missing);
    EXPECT_EQ(region.message, "The Verify file is no longer there.");
    EXPECT_TRUE(region.base.empty() && region.verify.empty());
    // A folder does exist, so it must be told apart from a missing file.
    region = ReadDifference({.basePath = tree.Path("folder"), .verifyPath = tree.Path("base")});
    EXPECT_EQ(region.state, PairState::Unreadable);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the reason after the colon open.
    EXPECT_EQ(region.message.rfind("The Base file cannot be read: ", 0), 0u) << region.message;
}

// Base has 19 bytes and Verify 17. They differ at index 4, and indexes 17 and 18 exist in Base
// alone, so both sides must show the same marks, under blanks where Verify has no byte.
TEST(HexText, MarksTheBytesThatDifferAndThoseOneSideLacks) {
    DifferenceRegion region;
    region.offset = 0x40;
    region.base = "ABCDEFGHIJKLMNOPQR\n";
    region.verify = "ABCDxFGHIJKLMNOPQ";
    // Index 4 is marked at column 10 + 4 * 3 = 22. The line feed 0a appears as a dot in the text
    // column, which is padded to full width in a short row.
    EXPECT_EQ(dialog::HexText(region, Side::Base),
              "00000040  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|\n"
              "                      ^^\n"
              "00000050  51 52 0a                                          |QR.             |\n"
              "             ^^ ^^\n");
    EXPECT_EQ(dialog::HexText(region, Side::Verify),
              "00000040  41 42 43 44 78 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDxFGHIJKLMNOP|\n"
              "                      ^^\n"
              "00000050  51                                                |Q               |\n"
              "             ^^ ^^\n");
}

}  // namespace
