// Checksum lines as sha256sum writes and reads them: escaping, the forms sha256sum accepts,
// and the faults that make a list unusable, each with its line.
#include "checksum_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    AppendChecksumLine(out, DigestOfA(), entry, ChecksumLineForm::Plain);
    EXPECT_EQ(out, c.line);

    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_TRUE(ParseChecksumList(out, list, problem)) << problem.what;
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Path(0), entry);
    EXPECT_EQ(list.PathLength(0), entry.size());
    EXPECT_TRUE(list.digests[0] == DigestOfA());
    EXPECT_EQ(list.lines[0], 1);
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
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Path(0), Native(c.path));
    EXPECT_TRUE(list.digests[0] == DigestOfA());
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
        AcceptedCase{"RepeatedLine", kHex + "  a\n# again\n" + kHex + " *./a\n", "a"},
        // A list of Windows: its backslashes separate names, escaped (as Cygwin's sha256sum
        // writes a path given with backslashes) or not.
        AcceptedCase{"WindowsBackslashes", kHex + " *sub\\deep\\a\r\n", "sub/deep/a"},
        AcceptedCase{"WindowsEscapedBackslashes", "\\" + kHex + "  .\\\\sub\\\\a\r\n", "sub/a"},
        AcceptedCase{"WindowsTagged", "SHA256 (sub\\a) = " + kHex + "\r\n", "sub/a"},
        // Other algorithms' lines beside SHA-256 ones are passed over.
        AcceptedCase{"BesideOtherAlgorithms",
                     "MD5 (a) = d41d8cd98f00b204e9800998ecf8427e\nSHA256 (a) = " + kHex +
                         "\nSHA1 (a) = " + std::string(40, 'e') + "\n",
                     "a"}),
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
        MalformedCase{"QuickCheck",
                      "# quick check: each checksum is of the first 10000 bytes and the size of "
                      "its file\n" +
                          kGood,
                      1, "a list of a quick check"},
        MalformedCase{"Md5Sum", "# md5sum\nd41d8cd98f00b204e9800998ecf8427e  a\n", 2,
                      "a list of MD5 checksums, and none of SHA-256"},
        MalformedCase{"Sha1Sum", std::string(40, 'a') + " *a\n" + std::string(40, 'b') + "  b\n", 1,
                      "a list of SHA-1 checksums"},
        MalformedCase{"Sha512Tagged", "SHA512 (a) = " + std::string(128, 'c') + "\n", 1,
                      "a list of SHA512 checksums"},
        MalformedCase{"Md5TaggedEscaped", "\\MD5 (a\\\\b) = " + std::string(32, 'd') + "\n", 1,
                      "a list of MD5 checksums"},
        MalformedCase{"OddDigitCount", std::string(33, 'a') + "  a\n", 1, "not 64 hex digits"},
        MalformedCase{"WindowsDrive", kHex + "  C:\\Users\\a\r\n", 1, "absolute"},
        MalformedCase{"WindowsParentFolder", kHex + " *sub\\..\\..\\a\r\n", 1, "\"..\""},
        MalformedCase{"WindowsRoot", kHex + "  \\\\server\\a\r\n", 1, "absolute"},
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
        MalformedCase{"ListedTwiceBeforeAMalformedLine",
                      kGood + std::string(64, '0') + "  good\nnot a line\n", 2,
                      "listed twice with different checksums (also on line 1)"},
        MalformedCase{"MalformedBeforeListedTwice",
                      kGood + "not a line\n" + std::string(64, '0') + "  good\n", 2,
                      "not 64 hex digits"},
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
        HeadCase{"CommentsOnly", "# nothing yet\n\n", true, false},
        HeadCase{"TaggedMd5List", "MD5 (a) = d41d8cd98f00b204e9800998ecf8427e\n", true, false},
        HeadCase{"Sha256BesideMd5", "MD5 (a) = d41d8cd98f00b204e9800998ecf8427e\n" + kGood, true,
                 true},
        HeadCase{"Hashdeep", "%%%% HASHDEEP-1.0\r\n%%%% size,md5,sha256,filename\r\n", false, true},
        // As the reader takes them: blank lines and more than one header line before the
        // columns, each of which is no line of columns; the columns' line cut short, or a line
        // of data before it, is no list.
        HeadCase{"HashdeepAfterBlankLines", "\n\r\n%%%% HASHDEEP-1.0\n%%%% size,sha256,filename\n",
                 false, true},
        HeadCase{"HashdeepHeaderTwice",
                 "%%%% HASHDEEP-1.0\n## x\n%%%% HASHDEEP-1.0\n%%%% size,sha256,filename\n", false,
                 true},
        HeadCase{"HashdeepColumnsCut", "%%%% HASHDEEP-1.0\n%%%% size,sha256,file", false, false},
        HeadCase{"HashdeepColumnsWhole", "%%%% HASHDEEP-1.0\n%%%% size,sha256,filename", true,
                 true},
        HeadCase{"HashdeepDataFirst",
                 "%%%% HASHDEEP-1.0\n1," + kHex + ",a\n%%%% size,sha256,filename\n", true, false},
        HeadCase{"HashdeepWithoutSha256", "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n## x\n",
                 false, false}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// A file of hashdeep as it writes one, by hand (hashdeep is not on the build machine): the
// header, the columns, where and how it was invoked, then size, checksums and the name.
std::string Hashdeep(const std::string& columns, const std::string& invokedFrom,
                     const std::string& command, const std::vector<std::string>& lines,
                     const std::string& end = "\n") {
    std::string text = "%%%% HASHDEEP-1.0" + end + "%%%% " + columns + end;
    text += "## Invoked from: " + invokedFrom + end + "## $ " + command + end + "##" + end;
    for (const std::string& line : lines) text += line + end;
    return text;
}

struct HashdeepCase {
    const char* name;
    std::string text;
    std::vector<std::string> paths;  // none: refused
    std::string what;                // refused: a part of the message
};

class HashdeepListTest : public ::testing::TestWithParam<HashdeepCase> {};

TEST_P(HashdeepListTest, TakesTheSha256ColumnInsideTheFolderItWasMadeOf) {
    const HashdeepCase& c = GetParam();
    ChecksumList list;
    ChecksumListProblem problem;
    const bool parsed = ParseChecksumList(c.text, list, problem);
    if (c.paths.empty()) {
        ASSERT_FALSE(parsed);
        EXPECT_NE(problem.what.find(c.what), std::string::npos) << problem.what;
        return;
    }
    ASSERT_TRUE(parsed) << problem.line << ": " << problem.what;
    ASSERT_EQ(list.Count(), c.paths.size());
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
        EXPECT_EQ(list.Path(i), Native(c.paths[i]));
        EXPECT_TRUE(list.digests[i] == DigestOfA());
    }
}

const std::string kMd5 = "0cc175b9c0f1b6a831c399e269772661";

INSTANTIATE_TEST_SUITE_P(
    Files, HashdeepListTest,
    ::testing::Values(
        HashdeepCase{
            "AbsolutePathsInsideTheFolderOfItsCommand",
            Hashdeep("size,sha256,filename", "/home/ann", "hashdeep -c sha256 -r /home/ann/photos",
                     {"1," + kHex + ",/home/ann/photos/a",
                      "1," + kHex + ",/home/ann/photos/sub/b, c"}),
            {"a", "sub/b, c"},
            ""},
        HashdeepCase{"FolderGivenRelative",
                     Hashdeep("size,sha256,filename", "/home/ann", "hashdeep -c sha256 -r photos/",
                              {"1," + kHex + ",/home/ann/photos/a"}),
                     {"a"},
                     ""},
        HashdeepCase{"FolderWithASpace",
                     Hashdeep("size,sha256,filename", "/", "hashdeep -c sha256 -r /data/my photos",
                              {"1," + kHex + ",/data/my photos/a"}),
                     {"a"},
                     ""},
        HashdeepCase{"RelativePaths",
                     Hashdeep("size,sha256,filename", "/home/ann",
                              "hashdeep -c sha256 -l -r photos", {"1," + kHex + ",photos/a"}),
                     {"a"},
                     ""},
        HashdeepCase{"RelativePathsMadeInside",
                     Hashdeep("size,sha256,filename", "/home/ann/photos", "hashdeep -l -r .",
                              {"1," + kHex + ",./a"}),
                     {"a"},
                     ""},
        HashdeepCase{"Md5BesideSha256",
                     Hashdeep("size,md5,sha256,filename", "/home/ann", "hashdeep -r /home/ann/p",
                              {"1," + kMd5 + "," + kHex + ",/home/ann/p/a"}),
                     {"a"},
                     ""},
        HashdeepCase{
            "OfWindows",
            Hashdeep("size,sha256,filename", "C:\\Users\\ann", "hashdeep64.exe -c sha256 -r photos",
                     {"1," + kHex + ",C:\\Users\\ann\\photos\\sub\\a"}, "\r\n"),
            {"sub/a"},
            ""},
        HashdeepCase{
            "Md5Only",
            Hashdeep("size,md5,filename", "/", "hashdeep -c md5 -r /p", {"1," + kMd5 + ",/p/a"}),
            {},
            "a list of md5 checksums, and none of SHA-256"},
        HashdeepCase{"OutsideTheFolderItWasMadeOf",
                     Hashdeep("size,sha256,filename", "/", "hashdeep -c sha256 -r /p",
                              {"1," + kHex + ",/p/a", "1," + kHex + ",/q/b"}),
                     {},
                     "a path outside /p/, the folder the list was made of"},
        HashdeepCase{
            "AbsoluteWithoutItsFolder",
            Hashdeep("size,sha256,filename", "/", "hashdeep -c sha256 x", {"1," + kHex + ",/p/a"}),
            {},
            "an absolute path"},
        // Each tail of the command line is a folder it may name: a line of a million spaces
        // must not try a million tails of a million bytes.
        HashdeepCase{
            "CommandOfManySpaces",
            Hashdeep("size,sha256,filename", "/", "hashdeep" + std::string(1000000, ' ') + "x",
                     {"1," + kHex + ",/p/a"}),
            {},
            "an absolute path"},
        HashdeepCase{
            "FieldMissing",
            Hashdeep("size,md5,sha256,filename", "/", "hashdeep -l -r p", {"1," + kHex + ",p/a"}),
            {},
            "fewer fields"},
        HashdeepCase{
            "NotSha256",
            Hashdeep("size,sha256,filename", "/", "hashdeep -l -r p", {"1," + kMd5 + ",p/a"}),
            {},
            "not 64 hex digits"}),
    [](const ::testing::TestParamInfo<HashdeepCase>& info) {
        return std::string(info.param.name);
    });

// The tag form of sha256sum --tag, written and read back, names escaped as in the other form.
TEST(ChecksumList, WritesTheTagFormAsSha256sumTagDoes) {
    std::string out;
    AppendChecksumLine(out, DigestOfA(), Native("d/a b"), ChecksumLineForm::Tagged);
    EXPECT_EQ(out, "SHA256 (d/a b) = " + kHex + "\n");
    if (kPathSeparator != '\\') {
        out.clear();
        AppendChecksumLine(out, DigestOfA(), "x\\y\nz", ChecksumLineForm::Tagged);
        EXPECT_EQ(out, "\\SHA256 (x\\\\y\\nz) = " + kHex + "\n");
        ChecksumList list;
        ChecksumListProblem problem;
        ASSERT_TRUE(ParseChecksumList(out, list, problem)) << problem.what;
        EXPECT_STREQ(list.Path(0), "x\\y\nz");
    }
}

// Many lines of one form: every file in its folder, each listed once and some twice.
std::string ManyLines(const std::string& start, const std::string& end, bool hashdeep) {
    std::string text = hashdeep ? "%%%% HASHDEEP-1.0" + end + "%%%% size,sha256,filename" + end +
                                      "## Invoked from: /" + end + "## $ hashdeep -r /t" + end
                                : "";
    for (int i = 0; i < 3000; ++i) {
        const std::string name =
            "folder " + std::to_string(i % 7) + start + "file " + std::to_string(i % 2900);
        text += hashdeep ? "1," + kHex + ",/t/" + name + end : kHex + "  " + name + end;
    }
    return text;
}

std::string Described(bool parsed, const ChecksumList& list, const ChecksumListProblem& problem) {
    std::string text = parsed ? "parsed" : std::to_string(problem.line) + ": " + problem.what;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        text += "\n" + std::to_string(list.lines[i]) + " " + list.Path(i);
    }
    return text;
}

// A list read in pieces of any size is read as its whole text is, its form told past its first
// 64 KiB and its faults at the same line.
TEST(ChecksumListReader, ReadsInPiecesWhatTheWholeTextHolds) {
    const std::string faulty = ManyLines("/", "\n", false) + std::string(64, '0') + "  x\n";
    const std::string texts[] = {
        ManyLines("/", "\n", false),
        ManyLines("/", std::string(1, '\0'), false),
        ManyLines("\\", "\r\n", false),
        ManyLines("/", "\n", true),
        faulty.substr(0, 150000) + "\nnot a line\n" + faulty.substr(150000),
    };
    for (const std::string& text : texts) {
        ChecksumList whole;
        ChecksumListProblem wholeProblem;
        const bool parsed = ParseChecksumList(text, whole, wholeProblem);
        ASSERT_GT(whole.Count(), 1000u) << Described(parsed, whole, wholeProblem);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, std::size_t{70000}}) {
            ChecksumList list;
            ChecksumListProblem problem;
            ChecksumListReader reader(list, problem);
            bool read = true;
            for (std::size_t at = 0; read && at < text.size(); at += piece) {
                read = reader.Feed(std::string_view(text).substr(at, piece));
            }
            read = read && reader.Finish();
            EXPECT_EQ(Described(read, list, problem), Described(parsed, whole, wholeProblem))
                << "in pieces of " << piece;
        }
    }
}

TEST(ChecksumList, KeepsTheOrderAndLinesOfItsEntries) {
    const std::string text = "# list\n" + kHex + "  b\n\n" + kHex + "  a/c\n" + kHex + "  a\n";
    ChecksumList list;
    ChecksumListProblem problem;
    ASSERT_TRUE(ParseChecksumList(text, list, problem));
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_STREQ(list.Path(0), "b");
    EXPECT_EQ(list.Path(1), Native("a/c"));
    EXPECT_STREQ(list.Path(2), "a");
    EXPECT_EQ(list.lines[0], 2);
    EXPECT_EQ(list.lines[1], 4);
    EXPECT_EQ(list.lines[2], 5);
}

}  // namespace
