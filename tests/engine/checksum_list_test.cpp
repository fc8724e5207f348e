// Checksum lines as sha256sum writes and reads them: escaping, the forms sha256sum accepts,
// and the faults that make a list unusable, each with its line.
#include "checksum_list.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system.h"

using platform::kPathSeparator;

namespace {

const std::string kHex = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";

// A path with '/' as a run's entry holds it: with the platform's separator.
std::string Native(std::string path) {
    for (char& c : path) c = c == '/' ? kPathSeparator : c;
    return path;
}

Sha256Digest DigestOfA() {
    Sha256Digest digest;
    for (int i = 0; i < Sha256Digest::kBytes; ++i) {
        digest.bytes[i] = static_cast<unsigned char>(std::stoi(kHex.substr(2 * i, 2), nullptr, 16));
    }
    return digest;
}

struct LineCase {
    const char* name;
    std::string path;  // as a run's entry
    std::string line;  // as sha256sum writes it
};

class ChecksumLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChecksumLineTest, IsWrittenAsSha256sumWritesItAndReadsBack) {
    const LineCase& c = GetParam();
    if (kPathSeparator == '\\' && c.path.find('\\') != std::string::npos) {
        GTEST_SKIP() << "where the backslash is the separator, no name holds one";
    }
    const std::string entry = Native(c.path);
    std::string out;
    AppendChecksumLine(out, DigestOfA(), entry);
    EXPECT_EQ(out, c.line);

    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_TRUE(ParseChecksumList(out, list, problem)) << problem.what;
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.Path(list.entries[0]), entry);
    EXPECT_EQ(list.entries[0].pathLength, entry.size());
    EXPECT_TRUE(list.entries[0].digest == DigestOfA());
    EXPECT_EQ(list.entries[0].line, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChecksumLineTest,
    ::testing::Values(LineCase{"Plain", "a", kHex + "  a\n"},
                      LineCase{"InAFolder", "docs/2001/a", kHex + "  docs/2001/a\n"},
                      LineCase{"Spaces", " sp ace ", kHex + "   sp ace \n"},
                      LineCase{"Backslash", "back\\slash", "\\" + kHex + "  back\\\\slash\n"},
                      LineCase{"LineFeed", "line\nfeed", "\\" + kHex + "  line\\nfeed\n"},
                      LineCase{"CarriageReturn", "cr\rret", "\\" + kHex + "  cr\\rret\n"},
                      LineCase{"EscapesInAFolderName", "a\\b/c\nd",
                               "\\" + kHex + "  a\\\\b/c\\nd\n"},
                      LineCase{"TabAndStar", "t\tx*", kHex + "  t\tx*\n"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct AcceptedCase {
    const char* name;
    std::string text;
    std::string path;
};

class AcceptedListTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedListTest, TakesWhatSha256sumTakes) {
    const AcceptedCase& c = GetParam();
    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_TRUE(ParseChecksumList(c.text, list, problem)) << problem.line << ": " << problem.what;
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.Path(list.entries[0]), Native(c.path));
    EXPECT_TRUE(list.entries[0].digest == DigestOfA());
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedListTest,
    ::testing::Values(
        AcceptedCase{"BinaryMarker", kHex + " *a b\n", "a b"},
        AcceptedCase{"UpperCaseHex", Upper(kHex) + "  a\n", "a"},
        AcceptedCase{"CarriageReturnLineEnd", kHex + "  a\r\n", "a"},
        AcceptedCase{"NoLastLineEnd", kHex + "  a", "a"},
        AcceptedCase{"OneSpace", kHex + " a\n", "a"},
        AcceptedCase{"FindsDotSlash", kHex + "  ./d/a\n", "d/a"},
        AcceptedCase{"BlankLinesAndComments", "\n# made by hand\n  \n" + kHex + "  a\n\n", "a"},
        AcceptedCase{"LeadingBlanks", " \t" + kHex + "  a\n", "a"},
        AcceptedCase{"EscapedWithMarker", "\\" + kHex + " *x\\\\y\n", "x\\y"},
        AcceptedCase{"Tagged", "SHA256 (d/a b) = " + kHex + "\n", "d/a b"},
        AcceptedCase{"TaggedNameWithTheSeparator", "SHA256 (a) = b) = " + kHex + "\n", "a) = b"},
        AcceptedCase{"TaggedEscaped", "\\SHA256 (x\\\\y) = " + kHex + "\n", "x\\y"},
        AcceptedCase{"NulEnded", kHex + "  a b" + '\0', "a b"},
        AcceptedCase{"NulEndedNameWithLineEnds", kHex + "  x\ny\r" + '\0', "x\ny\r"},
        AcceptedCase{"RepeatedLine", kHex + "  a\n# again\n" + kHex + " *./a\n", "a"}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) {
        return std::string(info.param.name);
    });

struct MalformedCase {
    const char* name;
    std::string text;
    long line;
    std::string what;  // a part of the message
};

class MalformedListTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedListTest, IsRefusedAtItsLine) {
    const MalformedCase& c = GetParam();
    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_FALSE(ParseChecksumList(c.text, list, problem));
    EXPECT_EQ(problem.line, c.line);
    EXPECT_NE(problem.what.find(c.what), std::string::npos) << problem.what;
}

const std::string kGood = kHex + "  good\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedListTest,
    ::testing::Values(
        MalformedCase{"ShortHash", kGood + kHex.substr(0, 63) + "  a\n", 2, "not 64 hex digits"},
        MalformedCase{"LongHash", kGood + kHex + "0  a\n", 2, "not 64 hex digits"},
        MalformedCase{"NotHex", "# x\n" + kHex.substr(0, 63) + "g  a\n", 2, "not 64 hex digits"},
        MalformedCase{"Md5Sum", "d41d8cd98f00b204e9800998ecf8427e  a\n", 1, "not 64 hex digits"},
        MalformedCase{"TaggedMd5", "SHA256 (a) = d41d8cd98f00b204e9800998ecf8427e\n", 1,
                      "not 64 hex digits"},
        MalformedCase{"TaggedWithoutDigest", "SHA256 (a)\n", 1, "no \") = \""},
        MalformedCase{"MissingSeparator", kGood + kHex + "  b\n" + kHex + "_a\n", 3,
                      "no space after"},
        MalformedCase{"NoName", kHex + "  \n", 1, "no file name"},
        MalformedCase{"HashAlone", kHex + "\n", 1, "no space after"},
        MalformedCase{"UnknownEscape", "\\" + kHex + "  a\\tb\n", 1, "backslash"},
        MalformedCase{"EscapeAtTheEnd", "\\" + kHex + "  a\\\n", 1, "backslash"},
        MalformedCase{"AbsolutePath", kHex + "  /etc/passwd\n", 1, "absolute"},
        MalformedCase{"ParentFolder", kHex + "  a/../b\n", 1, "\"..\""},
        MalformedCase{"EmptyName", kHex + "  a//b\n", 1, "empty name"},
        MalformedCase{"TrailingSlash", kHex + "  a/\n", 1, "empty name"},
        MalformedCase{"ListedTwiceWithAnotherChecksum",
                      kGood + kHex + "  other\n" + std::string(64, '0') + "  ./good\n", 3,
                      "listed twice with different checksums (also on line 1)"},
        MalformedCase{"NulEndedWithoutName", kGood + '\0' + kHex + "  " + '\0', 2, "no file name"},
        MalformedCase{"EmptyFile", "", 0, "no checksum lines"},
        MalformedCase{"CommentsOnly", "# nothing\n\n", 0, "no checksum lines"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
        return std::string(info.param.name);
    });

struct HeadCase {
    const char* name;
    std::string head;
    bool whole;
    bool looksLikeList;
};

class ListHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(ListHeadTest, TellsAChecksumListFromOtherData) {
    const HeadCase& c = GetParam();
    EXPECT_EQ(LooksLikeChecksumList(c.head, c.whole), c.looksLikeList);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, ListHeadTest,
    ::testing::Values(
        HeadCase{"OurList", kGood + "\\" + kHex + "  a\\nb\n", true, true},
        HeadCase{"TaggedWithComment", "# sums\nSHA256 (a) = " + kHex + "\n", true, true},
        HeadCase{"NulEnded", kHex + "  a" + '\0', true, true},
        // The start of a long list: its cut last line is not judged.
        HeadCase{"CutAfterAWholeLine", kGood + kHex.substr(0, 20), false, true},
        HeadCase{"CutLineOfAWholeFile", kGood + kHex.substr(0, 20), true, false},
        // Only the form counts: a list that --against would refuse is still a list.
        HeadCase{"AbsolutePaths", kHex + "  /etc/passwd\n", true, true},
        HeadCase{"Text", "Dear Ann,\n" + kGood, true, false},
        HeadCase{"Jpeg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), false, false},
        HeadCase{"Md5List", "d41d8cd98f00b204e9800998ecf8427e  a\n", true, false},
        HeadCase{"CommentsOnly", "# nothing yet\n\n", true, false}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

TEST(ChecksumList, KeepsTheOrderAndLinesOfItsEntries) {
    const std::string text = "# list\n" + kHex + "  b\n\n" + kHex + "  a/c\n" + kHex + "  a\n";
    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_TRUE(ParseChecksumList(text, list, problem));
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_STREQ(list.Path(list.entries[0]), "b");
    EXPECT_EQ(list.Path(list.entries[1]), Native("a/c"));
    EXPECT_STREQ(list.Path(list.entries[2]), "a");
    EXPECT_EQ(list.entries[0].line, 2);
    EXPECT_EQ(list.entries[1].line, 4);
    EXPECT_EQ(list.entries[2].line, 5);
}

}  // namespace
