// Joining paths and showing them in report lines.
#include "path_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_system.h"

using platform::kPathSeparator;

namespace {

const std::string kSeparator(1, kPathSeparator);
#ifdef _WIN32
const std::string kFileSystemRoot = "C:\\";
#else
const std::string kFileSystemRoot = "/";
#endif

TEST(JoinPath, AddsOneSeparatorAndNoneAfterTheRoot) {
    char out[64];
    ASSERT_TRUE(JoinPath(out, sizeof out, "/media/disc", "Docs"));
    EXPECT_EQ(out, "/media/disc" + kSeparator + "Docs");
    ASSERT_TRUE(JoinPath(out, sizeof out, kFileSystemRoot.c_str(), "etc"));
    EXPECT_EQ(out, kFileSystemRoot + "etc");
}

TEST(JoinPath, RefusesWhatDoesNotFitInsteadOfCuttingIt) {
    char out[8];
    EXPECT_FALSE(JoinPath(out, sizeof out, "/abc", "def"));  // 8 characters and NUL
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(JoinPath(out, sizeof out, "/abc", "de"));
}

struct ShownCase {
    const char* name;
    const char* root;
    const char* rel;  // may be null: the root alone
    const char* shown;
};

class ShownPathTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownPathTest, ShowsEveryNameAsOneUnambiguousLine) {
    const ShownCase& c = GetParam();
    if (kPathSeparator == '\\' && std::string(c.shown).find("x5c") != std::string::npos) {
        GTEST_SKIP() << "where the backslash is the separator, no name holds one";
    }
    char line[kLineCapacity];
    std::string expected = std::string("MISSING FILE: ") + c.shown;
#ifdef _WIN32
    // Where '\\' is the separator it joins the name, and "/" is no root of its own.
    if (std::string(c.root) == "/") GTEST_SKIP() << "\"/\" is no root here";
    if (c.rel != nullptr) expected[std::strlen("MISSING FILE: ") + std::strlen(c.root)] = '\\';
#endif
    FormatPathLine(line, "MISSING FILE: %s", JoinedPath(c.root, c.rel).c_str());
    EXPECT_EQ(std::string(line), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownPathTest,
    ::testing::Values(
        ShownCase{"Plain", "/copy", "Docs/a.txt", "/copy/Docs/a.txt"},
        ShownCase{"UnderTheRoot", "/", "etc", "/etc"},
        ShownCase{"LineFeedDeleteAndEscape", "/", "a\nb\x7f\x1b", "/a\\x0ab\\x7f\\x1b"},
        ShownCase{"CarriageReturnInTheRootAlone", "/copy/one\r", nullptr, "/copy/one\\x0d"},
        // A backslash is escaped too: the four characters \x0a and a line feed stay apart.
        ShownCase{"Backslash", "/copy", "a\\b", "/copy/a\\x5cb"},
        ShownCase{"BackslashThatLooksEscaped", "/copy", "\\x0a", "/copy/\\x5cx0a"},
        ShownCase{"BackslashInTheRoot", "C:\\copy", "f", "C:\\x5ccopy/f"},
        ShownCase{"Utf8KeptAsItStands", "/copy", "\xc3\xa9t\xc3\xa9", "/copy/\xc3\xa9t\xc3\xa9"},
        // The Unicode line breaks: a report box or terminal would break the line at them.
        ShownCase{"LineAndParagraphSeparators", "/copy",
                  "a\xe2\x80\xa8"
                  "b\xe2\x80\xa9",
                  "/copy/a\\u2028b\\u2029"},
        ShownCase{"NextLineAndTheOtherC1Controls", "/copy", "\xc2\x85\xc2\x80\xc2\x9b\xc2\x9f",
                  "/copy/\\u0085\\u0080\\u009b\\u009f"},
        // Their neighbours stand as they are: U+00A0, U+2027, U+2065, U+206A; and letters of
        // two, three and four bytes.
        ShownCase{
            "NeighboursKept", "/copy",
            "\xc2\xa0\xe2\x80\xa7\xe2\x81\xa5\xe2\x81\xaa\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
            "/copy/"
            "\xc2\xa0\xe2\x80\xa7\xe2\x81\xa5\xe2\x81\xaa\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        // Bytes that are no UTF-8 are shown one by one: "bad" and 0xFF would read as "bad".
        ShownCase{"InvalidByte", "/copy", "badname\xff.txt", "/copy/badname\\xff.txt"},
        ShownCase{"StrayContinuationAndLoneLeadBytes", "/copy",
                  "a\x80"
                  "b\xc3",
                  "/copy/a\\x80b\\xc3"},
        ShownCase{"LeadByteCutShort", "/copy", "\xe2\x80.", "/copy/\\xe2\\x80."},
        // Overlong forms (a slash in two bytes), surrogates and code points past U+10FFFF.
        ShownCase{"OverlongSurrogateAndTooLarge", "/copy", "\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
                  "/copy/\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
        // The bidirectional controls would show "txt.exe" reversed as "exe.txt".
        ShownCase{"BidirectionalControls", "/copy",
                  "a\xe2\x80\xae"
                  "b\xe2\x80\xaa"
                  "c\xe2\x81\xa6"
                  "d\xe2\x81\xa9"
                  "e\xd8\x9c\xe2\x80\x8f",
                  "/copy/a\\u202eb\\u202ac\\u2066d\\u2069e\\u061c\\u200f"},
        ShownCase{"ZeroWidthCharacters", "/copy",
                  "a\xe2\x80\x8b"
                  "b\xe2\x80\x8d"
                  "c\xe2\x81\xa0"
                  "d\xef\xbb\xbf",
                  "/copy/a\\u200bb\\u200dc\\u2060d\\ufeff"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(FormatPathLine, TheLongestPathFitsWhole) {
    const std::string root(259, '\x01');
    const std::string entry(255, '\x02');
    char line[kLineCapacity];
    FormatPathLine(line, "MISSING FILE: %s", JoinedPath(root.c_str(), entry.c_str()).c_str());
    EXPECT_EQ(std::string(line).size(), 14 + 4 * 259 + 1 + 4 * 255);
}

// Names beside the path (an owner's, an extended attribute's) are shown as a path is.
TEST(ShownName, EscapesAsAPathIs) {
    EXPECT_EQ(ShownName("backup"), "backup");
    EXPECT_EQ(ShownName("ev\nil\x1b[2J"), "ev\\x0ail\\x1b[2J");
    EXPECT_EQ(ShownName("\xc3\xa9t\xc3\xa9\xe2\x80\xae\xff"), "\xc3\xa9t\xc3\xa9\\u202e\\xff");
    EXPECT_EQ(ShownName(""), "");
}

}  // namespace
