// A tree's snapshot with its records read back, and two such trees compared as a run of two
// folders compares the trees: the findings, their order and the counters.
#include "listed_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system.h"
#include "list_records.h"
#include "listed_tree_compare.h"

using platform::kPathSeparator;

namespace {

// Lets the tests write paths with '/' everywhere. Where that is the platform's separator, the path
// comes back unchanged.
std::string Native(std::string path) {
    for (char& c : path) c = c == '/' ? kPathSeparator : c;
    return path;
}

// A SHA-256 digest is 64 hex digits, so one repeated digit stands for a file's content: the same
// digit means equal files, another digit changed ones.
std::string Hex(char digit) { return std::string(64, digit); }

// A snapshot's text: "F name digit" lines are files, "D name" folders, "U name reason"
// unreadable files, "L name reason" folders not listed; the whole-list record ends it.
std::string Snapshot(const std::vector<std::string>& items, bool whole = true) {
    std::string text;
    for (const std::string& item : items) {
        const char kind = item[0];
        std::string rest = item.substr(2);
        // Splits at the first space: "F a.txt 1" gives the name "a.txt" and the digit '1'. Names
        // in F, U and L items therefore cannot contain a space, while a reason such as "Permission
        // denied" can.
        const std::size_t space = rest.find(' ');
        if (kind == 'F') {
            // Written in the form of sha256sum, with two spaces before the name and '/' left as it
            // is, so the reader has to turn it into the native separator.
            text += Hex(rest[space + 1]) + "  " + rest.substr(0, space) + "\n";
        } else if (kind == 'D') {
            AppendListRecord(text, {ListRecordKind::Folder, Native(rest), {}});
        } else {
            AppendListRecord(text, {kind == 'U' ? ListRecordKind::UnreadableFile
                                                : ListRecordKind::UnlistedFolder,
                                    Native(rest.substr(0, space)), rest.substr(space + 1)});
        }
    }
    if (whole) AppendListRecord(text, {ListRecordKind::Whole, {}, {}});
    return text;
}

// Reads `text` in pieces of `piece` bytes, as a pipe hands it over.
bool Read(const std::string& text, ListedTree& tree, std::size_t piece = 7) {
    ChecksumListProblem problem;
    ListedTreeReader reader(tree, problem);
    // With 7 bytes a piece, a file's line of more than 64 characters is spread over some ten
    // calls, so the reader has to carry an unfinished line from one call to the next. The last
    // piece may be shorter, as substr stops at the end.
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!reader.Feed(std::string_view(text).substr(at, piece))) return false;
    }
    // Success is known only here, since a list may still prove wrong once its input ends.
    return reader.Finish();
}

TEST(ListRecord, NamesWithEscapedBytesReadBack) {
    // A backslash, newline, tab and carriage return would each break a record of one line if
    // written raw, so they must be escaped and come back unchanged.
    const std::string name = Native("a\\b/line\nfeed/tab\there/cr\r");
    for (const ListRecordKind kind :
         {ListRecordKind::Folder, ListRecordKind::UnreadableFile, ListRecordKind::UnlistedFolder}) {
        // A folder's record has no reason, while the other two kinds must bring theirs back, here
        // with a tab inside it.
        const ListRecord record{kind, name, kind == ListRecordKind::Folder ? "" : "why\tnot"};
        std::string line;
        AppendListRecord(line, record);
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
        EXPECT_EQ(line[0], '#') << "a comment line to sha256sum";
        ListRecord back;
        // The parser takes the line without its newline, so the last character is cut off first.
        ASSERT_TRUE(ParseListRecord(std::string_view(line).substr(0, line.size() - 1), back));
        EXPECT_EQ(back.kind, kind);
        EXPECT_EQ(back.path, name);
        EXPECT_EQ(back.reason, record.reason);
    }
}

TEST(ListRecord, CommentsOfOtherFormsAreNoRecords) {
    ListRecord record;
    // Near misses of the real form: no space after the '#', a folder without a name, an unreadable
    // file without a reason, and an escape that is not known. They must be passed over as plain
    // comments.
    for (const char* line : {"# a comment", "#folder: x", "# folder: ", "# unreadable file: x",
                             "# folder: bad\\escape", "## $ hashdeep -r x"}) {
        EXPECT_FALSE(ParseListRecord(line, record)) << line;
    }
}

TEST(ListedTree, ReadsFilesFoldersUnreadableAndTheEnd) {
    ListedTree tree;
    ASSERT_TRUE(Read(Snapshot({"F a.txt 1", "U sub/locked.bin Permission denied", "F sub/b 2",
                               "D sub", "D empty", "L gone Input/output error"}),
                     tree));
    EXPECT_TRUE(tree.whole);
    // The unreadable file counts among the files and keeps its place in the list, so it is found
    // at index 1, between the two readable ones.
    ASSERT_EQ(tree.files.Count(), 3u);
    EXPECT_STREQ(tree.files.Path(1), Native("sub/locked.bin").c_str());
    EXPECT_TRUE(tree.Unreadable(Native("sub/locked.bin").c_str()));
    EXPECT_EQ(tree.unreadable.at(Native("sub/locked.bin")), "Permission denied");
    EXPECT_FALSE(tree.Unreadable("a.txt"));
    // Folders stay in the order of the list, not sorted, and "gone" is not among them, as it is
    // kept only as unlisted.
    EXPECT_EQ(tree.folders, (std::vector<std::string>{"sub", "empty"}));
    ASSERT_EQ(tree.unlisted.size(), 1u);
    EXPECT_EQ(tree.unlisted[0].second, "Input/output error");
}

TEST(ListedTree, ATreeWithoutFilesIsAListAndACutListIsNotWhole) {
    ListedTree empty;
    ASSERT_TRUE(Read(Snapshot({}), empty));
    EXPECT_TRUE(empty.whole);
    EXPECT_EQ(empty.files.Count(), 0u);

    const std::string text = Snapshot({"F a 1", "F b 2"});
    ListedTree cut;
    // Cut right before the end record, the list has only complete lines and reads without error.
    // The missing record alone tells that it is not whole.
    ASSERT_TRUE(Read(text.substr(0, text.find("# whole")), cut));
    EXPECT_FALSE(cut.whole);
}

TEST(ListedTree, NothingMayFollowTheEnd) {
    ListedTree tree;
    // The added line would be valid anywhere earlier, so what makes the read fail is its place
    // after the end record.
    EXPECT_FALSE(Read(Snapshot({"F a 1"}) + Hex('2') + "  b\n", tree));
}

// The findings of a comparison as lines: "KIND base -> copy (reason)".
std::vector<std::string> Lines(const ListedTreeComparison& c) {
    // Indexed by the numeric value of the finding's kind, so the names must stay in the order of
    // that enum.
    static const char* const kNames[] = {
        "CANNOT LIST", "MISSING FOLDER", "EXTRA FOLDER", "NAME DIFFERS", "BAD",
        "UNREADABLE",  "MISSING FILE",   "EXTRA FILE",   "MOVED"};
    std::vector<std::string> lines;
    for (const ListedFinding& f : c.findings) {
        std::string line = kNames[static_cast<int>(f.kind)];
        // A side that has no such entry is null: a missing file has no copy, an extra one no base,
        // and a pair has both.
        if (f.base != nullptr) line += std::string(" ") + f.base;
        if (f.copy != nullptr) line += std::string(" -> ") + f.copy;
        if (f.reason != nullptr)
            line += std::string(" (") + (f.baseFailed ? "base: " : "") + f.reason + ")";
        // Turns separators back to '/', so the same expected lines hold on each platform.
        for (char& ch : line) ch = ch == kPathSeparator ? '/' : ch;
        lines.push_back(line);
    }
    return lines;
}

// Keeps both trees next to the result, so they live for as long as a test reads its findings.
struct Compared {
    ListedTree base, copy;
    ListedTreeComparison result;
};

void Compare(Compared& c, const std::vector<std::string>& base,
             const std::vector<std::string>& copy, bool caseSensitive = false,
             bool allowMoves = false) {
    // ASSERT needs a function that returns void, which is why the outcome goes into `c` instead of
    // being returned.
    ASSERT_TRUE(Read(Snapshot(base), c.base));
    ASSERT_TRUE(Read(Snapshot(copy), c.copy));
    CompareListedTrees(c.base, c.copy, caseSensitive, allowMoves, c.result);
}

TEST(ListedTreeCompare, FindsWhatARunFindsInItsOrder) {
    Compared c;
    Compare(c, {"F f1 1", "F sub/f2 2", "F gone/x/g 3", "D sub", "D gone", "D empty", "D gone/x"},
            {"F extra 4", "F f1 1", "F sub/f2 9", "F new/n 5", "D sub", "D new", "D emptyb"});
    // Folders come before files. Within each, pairs that differ come first, then what is missing,
    // then what is extra. "gone/x" after "empty" shows that folders keep the order of the list.
    EXPECT_EQ(Lines(c.result),
              (std::vector<std::string>{
                  "MISSING FOLDER gone", "MISSING FOLDER empty", "MISSING FOLDER gone/x",
                  "EXTRA FOLDER -> new", "EXTRA FOLDER -> emptyb", "BAD sub/f2 -> sub/f2",
                  "MISSING FILE gone/x/g", "EXTRA FILE -> extra", "EXTRA FILE -> new/n"}));
    const ListedTreeComparison& r = c.result;
    EXPECT_EQ(r.baseFolders, 4);
    EXPECT_EQ(r.missingFolders, 3);
    EXPECT_EQ(r.extraFolders, 2);
    // The three files are accounted for as one identical (f1), one bad (sub/f2, digit 2 against 9)
    // and one missing (gone/x/g).
    EXPECT_EQ(r.baseFiles, 3);
    EXPECT_EQ(r.missingFiles, 1);
    EXPECT_EQ(r.extraFiles, 2);
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.unreadableFiles, 0);
}

TEST(ListedTreeCompare, IdenticalTreesFindNothing) {
    Compared c;
    // The copy lists its files in the opposite order, so they must be paired by name and not by
    // position.
    Compare(c, {"F a 1", "F d/b 2", "D d", "D d/empty"}, {"F d/b 2", "F a 1", "D d", "D d/empty"});
    EXPECT_TRUE(c.result.findings.empty());
    EXPECT_EQ(c.result.baseFiles, 2);
    EXPECT_EQ(c.result.baseFolders, 2);
}

TEST(ListedTreeCompare, AnUnreadableFileIsUnreadableOnEitherSideNeverIdenticalOrMissing) {
    Compared c;
    Compare(c, {"F same 1", "U mine.bin Permission denied", "F theirs.bin 2", "U lone Gone"},
            {"U same Input/output error", "F mine.bin 1", "U theirs.bin Input/output error"});
    // "base: " marks the side that could not be read. "lone" is unreadable in the base but absent
    // from the copy, so it is reported as missing.
    EXPECT_EQ(Lines(c.result),
              (std::vector<std::string>{"UNREADABLE same -> same (Input/output error)",
                                        "UNREADABLE mine.bin -> mine.bin (base: Permission denied)",
                                        "UNREADABLE theirs.bin -> theirs.bin (Input/output error)",
                                        "MISSING FILE lone"}));
    EXPECT_EQ(c.result.unreadableFiles, 3);
    // An unreadable pair counts as bad too: no two digests are found to differ here, yet all three
    // pairs are in this counter.
    EXPECT_EQ(c.result.badFiles, 3);
    EXPECT_EQ(c.result.missingFiles, 1);
}

TEST(ListedTreeCompare, AFolderNotListedLeavesItAndAllBelowItOutOfBoth) {
    Compared c;
    Compare(c, {"F a 1", "F locked/x 2", "F locked/deep/y 3", "D locked", "D locked/deep"},
            {"F a 1", "L locked Permission denied"});
    EXPECT_EQ(Lines(c.result),
              (std::vector<std::string>{"CANNOT LIST -> locked (Permission denied)"}));
    EXPECT_EQ(c.result.unreadableFolders, 1);
    // Only "a" is left to compare: locked/x and locked/deep/y drop out of the base's counts
    // together with both folders, rather than being reported missing.
    EXPECT_EQ(c.result.baseFiles, 1);
    EXPECT_EQ(c.result.baseFolders, 0);
}

TEST(ListedTreeCompare, NamesPairAcrossCaseUnlessCaseSensitive) {
    Compared loose;
    Compare(loose, {"F Docs/a.txt 1", "D Docs"}, {"F DOCS/A.TXT 1", "D DOCS"});
    EXPECT_EQ(Lines(loose.result), (std::vector<std::string>{"NAME DIFFERS Docs -> DOCS",
                                                             "NAME DIFFERS Docs/a.txt -> "
                                                             "DOCS/A.TXT"}));
    Compared strict;
    Compare(strict, {"F Docs/a.txt 1", "D Docs"}, {"F DOCS/A.TXT 1", "D DOCS"}, true);
    // With case taken into account nothing pairs by name. The two files share the digit 1, so they
    // are also noted as moved, even though moves are not allowed in this run.
    EXPECT_EQ(Lines(strict.result),
              (std::vector<std::string>{"MISSING FOLDER Docs", "EXTRA FOLDER -> DOCS",
                                        "MISSING FILE Docs/a.txt", "EXTRA FILE -> DOCS/A.TXT",
                                        "MOVED Docs/a.txt -> DOCS/A.TXT"}));
}

TEST(ListedTreeCompare, AMovedFileIsNotedAndCountedAsMovedWithMovesAllowed) {
    Compared c;
    Compare(c, {"F old/a 7", "D old"}, {"F new/a 7", "D new"}, false, true);
    EXPECT_EQ(
        Lines(c.result),
        (std::vector<std::string>{"MISSING FOLDER old", "EXTRA FOLDER -> new", "MISSING FILE old/a",
                                  "EXTRA FILE -> new/a", "MOVED old/a -> new/a"}));
    // Allowing moves changes the counters and not the findings: the missing and extra lines are
    // still there, but the pair counts once as moved and no longer on either side.
    EXPECT_EQ(c.result.movedFiles, 1);
    EXPECT_EQ(c.result.missingFiles, 0);
    EXPECT_EQ(c.result.extraFiles, 0);
}

}  // namespace
