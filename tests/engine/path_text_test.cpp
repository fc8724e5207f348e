// Joining paths and showing them in report lines.
#include "path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JoinPath, AddsOneSeparatorAndNoneAfterTheRoot) {
    char out[64];
    ASSERT_TRUE(JoinPath(out, sizeof out, "/media/disc", "Docs/a"));
    EXPECT_STREQ(out, "/media/disc/Docs/a");
    ASSERT_TRUE(JoinPath(out, sizeof out, "/", "etc"));
    EXPECT_STREQ(out, "/etc");
}

TEST(JoinPath, RefusesWhatDoesNotFitInsteadOfCuttingIt) {
    char out[8];
    EXPECT_FALSE(JoinPath(out, sizeof out, "/abc", "def"));  // 8 characters and NUL
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(JoinPath(out, sizeof out, "/abc", "de"));
}

TEST(FormatPathLine, ShowsControlBytesAsHexAndKeepsTheRootWhole) {
    char line[kLineCapacity];
    FormatPathLine(line, "MISSING FILE: %s\r\n", "/", "a\nb\x7f\x1b");
    EXPECT_STREQ(line, "MISSING FILE: /a\\x0ab\\x7f\\x1b\r\n");
    FormatPathLine(line, "BAD FILE: %s\r\n", "/copy/one\r", nullptr);
    EXPECT_STREQ(line, "BAD FILE: /copy/one\\x0d\r\n");
    FormatPathLine(line, "EXTRA FILE: %s\r\n", "/copy", "\xc3\xa9t\xc3\xa9");
    EXPECT_STREQ(line, "EXTRA FILE: /copy/\xc3\xa9t\xc3\xa9\r\n");
}

TEST(FormatPathLine, TheLongestPathFitsWhole) {
    const std::string root(259, '\x01');
    const std::string entry(255, '\x02');
    char line[kLineCapacity];
    FormatPathLine(line, "MISSING FILE: %s\r\n", root.c_str(), entry.c_str());
    EXPECT_EQ(std::string(line).size(), 14 + 4 * 259 + 1 + 4 * 255 + 2);
}

}  // namespace
