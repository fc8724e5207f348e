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
        // Their neighbours stand as they are: U+00A0, U+2027, U+202A; and a lone lead byte.
        ShownCase{"NeighboursOfTheSeparatorsKept", "/copy", "\xc2\xa0\xe2\x80\xa7\xe2\x80\xaa\xc2",
                  "/copy/\xc2\xa0\xe2\x80\xa7\xe2\x80\xaa\xc2"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(FormatPathLine, TheLongestPathFitsWhole) {
    const std::string root(259, '\x01');
    const std::string entry(255, '\x02');
    char line[kLineCapacity];
    FormatPathLine(line, "MISSING FILE: %s", JoinedPath(root.c_str(), entry.c_str()).c_str());
    EXPECT_EQ(std::string(line).size(), 14 + 4 * 259 + 1 + 4 * 255);
}

}  // namespace
