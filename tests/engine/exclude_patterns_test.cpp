// Exclude patterns against entries of a tree: names at any depth, paths from a name on or
// anchored at the root, sets, "**" across folders, folders alone, and what takes nothing.
#include "exclude_patterns.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system.h"

using platform::kNamesIgnoreCase;
using platform::kPathSeparator;

namespace {

// An entry's path with '/' written for the platform's separator.
std::string Native(std::string path) {
    for (char& c : path) c = c == '/' ? kPathSeparator : c;
    return path;
}

struct Case {
    const char* pattern;
    const char* relative;
    bool folder;
    bool taken;
};

class PatternTakesTest : public ::testing::TestWithParam<Case> {};

TEST_P(PatternTakesTest, AsRsyncTakesIt) {
    const Case& c = GetParam();
    EXPECT_EQ(PatternTakes(c.pattern, Native(c.relative), c.folder), c.taken)
        << c.pattern << " against " << c.relative << (c.folder ? "/" : "");
}

const Case kCases[] = {
    // A name, at any depth, folder or file.
    {"lost+found", "lost+found", true, true},
    {"lost+found", "home/lost+found", true, true},
    {"lost+found", "lost+found.txt", false, false},
    {"lost+found", "old-lost+found", false, false},
    {"*.tmp", "a/b/c.tmp", false, true},
    {"*.tmp", "c.tmp/inside", false, false},  // the name is "inside"
    {"?.txt", "a.txt", false, true},
    {"?.txt", "ab.txt", false, false},
    {"[ab].txt", "b.txt", false, true},
    {"[ab].txt", "c.txt", false, false},
    {"[!ab].txt", "c.txt", false, true},
    {"[^ab].txt", "a.txt", false, false},
    {"[a-c]x", "bx", false, true},
    {"[a-c]x", "dx", false, false},
    {"[]]", "]", false, true},
    {"[-a]", "-", false, true},
    {"[x", "[x", false, true},  // a set without its ']' is a plain '['
    {"$RECYCLE.BIN", "$RECYCLE.BIN", true, true},
    {"System Volume Information", "System Volume Information", true, true},
    {"*", "anything/at/all", false, true},
    // A path with '/': from a name on, or from the root with a leading '/'.
    {"docs/old", "docs/old", true, true},
    {"docs/old", "a/docs/old", true, true},
    {"docs/old", "mydocs/old", true, false},
    {"docs/old", "docs/old/more", false, false},  // below it: never listed, so never asked
    {"/docs/old", "docs/old", true, true},
    {"/docs/old", "a/docs/old", true, false},
    {"/*.iso", "big.iso", false, true},
    {"/*.iso", "sub/big.iso", false, false},
    {"docs/*", "docs/a/b", false, false},  // '*' stays within one name
    {"a/?", "a/b", false, true},
    {"a?b", "a/b", false, false},    // '?' never takes a separator
    {"a[/]b", "a/b", false, false},  // nor does a set
    // "**" across folders.
    {"**/cache", "cache", true, true},
    {"**/cache", "x/y/cache", true, true},
    // ... but a "**" that took a byte must meet its separator.
    {"**/aa", "aaa", false, false},
    {"a/**/b", "a/xb", false, false},
    {"a/**/z", "a/z", false, true},
    {"a/**/z", "a/b/c/z", false, true},
    {"a/**/z", "a/b/c/y", false, false},
    {"/a/**", "a/b/c", false, true},
    {"/a/**", "b/a/c", false, false},
    {"**.o", "src/deep/x.o", false, true},
    {"a**z", "a/b/z", false, true},
    // A trailing '/': folders alone.
    {"build/", "build", true, true},
    {"build/", "build", false, false},
    {"build/", "src/build", true, true},  // still a name, at any depth
    {"/build/", "src/build", true, false},
    // Bytes, not characters; case counts where the file system's names keep it.
    {"caf\xc3\xa9", "caf\xc3\xa9", false, true},
    {"caf?", "caf\xc3\xa9", false, false},
    // Patterns that take nothing.
    {"", "a", false, false},
    {"/", "a", true, false},
    {"nothing", "something", false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PatternTakesTest, ::testing::ValuesIn(kCases));

TEST(PatternTakesCase, FollowsTheFileSystem) {
    EXPECT_EQ(PatternTakes("*.JPG", "photo.jpg", false), kNamesIgnoreCase);
    EXPECT_EQ(PatternTakes("[A-C]x", "bx", false), kNamesIgnoreCase);
    EXPECT_EQ(PatternTakes("Thumbs.db", "THUMBS.DB", false), kNamesIgnoreCase);
    // Every letter that has a case, as NTFS takes names, not A to Z alone.
    EXPECT_EQ(PatternTakes("\u00dcber*", "\u00fcber.txt", false), kNamesIgnoreCase);
    EXPECT_EQ(PatternTakes("\u0444\u0430\u0439\u043b", "\u0424\u0410\u0419\u041b", false),
              kNamesIgnoreCase);
    EXPECT_EQ(PatternTakes("docs/\u00e9t\u00e9/", Native("A/DOCS/\u00c9T\u00c9"), true),
              kNamesIgnoreCase);
    EXPECT_FALSE(PatternTakes("\u00fcber", "uber", false));
}

TEST(PatternTakesEscape, BackslashEscapesOnPosixAndSeparatesOnWindows) {
    if (kPathSeparator == '\\') {
        EXPECT_TRUE(PatternTakes("docs\\old", "a\\docs\\old", true));
    } else {
        EXPECT_TRUE(PatternTakes("\\*.txt", "*.txt", false));
        EXPECT_FALSE(PatternTakes("\\*.txt", "a.txt", false));
        EXPECT_TRUE(PatternTakes("\\[x]", "[x]", false));
    }
}

TEST(IsUsablePatternTest, RefusesWhatCanTakeNothing) {
    EXPECT_FALSE(IsUsablePattern(""));
    EXPECT_FALSE(IsUsablePattern("/"));
    EXPECT_FALSE(IsUsablePattern("//"));
    EXPECT_FALSE(IsUsablePattern(std::string("a\0b", 3)));
    EXPECT_TRUE(IsUsablePattern("/a/"));
    EXPECT_TRUE(IsUsablePattern("*"));
}

TEST(ExcludeListTest, CountsEachEntryForTheFirstPatternThatTakesIt) {
    ExcludeList list({"*.tmp", "a.*", "never"});
    EXPECT_EQ(list.Take("a.tmp", false), 0);
    EXPECT_EQ(list.Take("a.txt", false), 1);
    EXPECT_EQ(list.Take(Native("x/b.tmp"), false), 0);
    EXPECT_EQ(list.Take("b.txt", false), -1);
    EXPECT_EQ(list.Count(0), 2);
    EXPECT_EQ(list.Count(1), 1);
    EXPECT_EQ(list.Count(2), 0);
    list.ResetCounts();
    EXPECT_EQ(list.Count(0), 0);

    // The patterns are folded once and the paths as they come, alike.
    ExcludeList cased({"\u00e5*"});
    EXPECT_EQ(cased.Take(Native("x/\u00c5.TXT"), false), kNamesIgnoreCase ? 0 : -1);
}

}  // namespace

// No pattern tries every split of a name: trying them all would take a pattern of ten stars
// against a long name longer than any run may last.
TEST(PatternTakesStars, ManyStarsAgainstALongNameEnd) {
    const std::string name(200, 'a');
    EXPECT_FALSE(PatternTakes("*a*a*a*a*a*a*a*a*a*a*b", name, false));
    EXPECT_TRUE(PatternTakes("*a*a*a*a*a*a*a*a*a*a*", name, false));
    const std::string path = Native("a/" + name + "/" + name + "/x");
    EXPECT_FALSE(PatternTakes("**a*a*a*a*a*a*a*a*a*a*/y", path, false));
    EXPECT_TRUE(PatternTakes("**a*a*a*a*a*a*a*a*a*a*/x", path, false));
}

// Stars after a "**" against one long name: each star multiplied the splits the others tried,
// so that "**a*a*a*a*" took hours on a name of 4,000 bytes, and "**a*a*" seconds on one
// that a fuzzer made. Every byte of the name is one step for the whole pattern.
TEST(PatternTakesStars, StarsAfterAcrossAgainstALongName) {
    const std::string name(4000, 'a');
    EXPECT_FALSE(PatternTakes("**a*a*a*a*", Native(name + "/"), true));
    EXPECT_FALSE(PatternTakes("**a*a*a*a*b", name, false));
    EXPECT_TRUE(PatternTakes("**a*a*a*a*", name, false));
    std::string made;
    for (int i = 0; i < 700; ++i) made += i % 7 == 0 ? "*a," : "a*";
    EXPECT_FALSE(PatternTakes("**a*a*", Native(made + "b/"), false));
    EXPECT_TRUE(PatternTakes("**a*a*", made, false));
}
