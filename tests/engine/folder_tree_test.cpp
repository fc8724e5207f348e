// Folder tree runs: problem lines, counters, stops at their test points, limits and the
// file-system cases of POSIX (case-sensitive names, links, special files, control bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare_pool.h"
#include "file_compare.h"
#include "report_lines.h"
#include "run_helper.h"
#include "temp_tree.h"

using platform::kMaxPathBytes;
using platform::kPathSeparator;

namespace {

using Lines = std::vector<std::string>;

// True when the file system can hold the side's names: each a name the platform allows, and,
// where names that differ by case alone are one entry, no two such names ("a" and "A").
bool SideFits(const TreeData& items, bool namesKeepCase) {
    // The map lives for the whole side, not for one path, so a clash is found between any two
    // entries. Each folder on the way to an entry is checked too: "docs/a" records "docs" and
    // "docs/a", and a later "DOCS/b" folds its first name to "docs", finds the spelling "docs"
    // there and makes the side unfit.
    std::map<std::string, std::string> spellings;  // a folded path and its first spelling
    for (const auto& [path, contents] : items) {
        if (!TempTree::CanName(path)) return false;
        // Where names keep their case there can be no clash, but the loop still runs on, because
        // every path has to pass CanName.
        if (namesKeepCase) continue;
        std::string folded;
        // The index runs one past the last byte so that the end of the path closes a name just as
        // a '/' does. Stopping at path.size() - 1 would check the folders of "docs/a" but not the
        // file itself.
        for (std::size_t i = 0; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') {
                // emplace leaves an existing entry as it is and returns it, so at->second is the
                // first spelling seen. Meeting the same spelling again is normal, since "A/" and
                // "A/x/" share the prefix "A"; a second spelling of the same folded prefix is the
                // clash.
                const auto [at, added] = spellings.emplace(folded, path.substr(0, i));
                if (!added && at->second != path.substr(0, i)) return false;
            }
            if (i < path.size()) {
                // The cast to unsigned char is required: tolower is undefined for negative values,
                // and the bytes of UTF-8 names are negative where char is signed. The '/' is
                // appended too, so the key of a nested name keeps its folders apart.
                folded += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
            }
        }
    }
    return true;
}

// The problem lines of a run (begin and closing lines removed), sorted, with the Verify root
// shown as V: the order across folders follows the OS's listing order, checked elsewhere.
Lines Problems(const RunResult& r, const std::string& verifyRoot) {
    Lines problems = ProblemLines(r, verifyRoot);
    // Expected lists have to be written in this byte order: BAD, EXTRA, LINK, MISSING, NOTE, then
    // by path, with digits before capitals and capitals before small letters. "V/Docs/2001/b.doc"
    // therefore stands before "V/Docs/a.doc", and "V/AB" before "V/ab".
    std::sort(problems.begin(), problems.end());
    return problems;
}

// The tables fill this by position, so a new member in the middle would shift every row. A value
// of -1 stands for a count whose phase the run did not reach, which is different from 0, reached
// with nothing found. In the tables of completed runs totalErrors is the sum of the other five,
// and NOTE lines add nothing to it.
struct Counters {
    int missingFolders, extraFolders, missingFiles, extraFiles, badFiles, totalErrors;
};

// The checks are EXPECTs, so one wrong counter does not hide the others: a failure shows the whole
// pattern, for instance a file counted as bad instead of as missing and extra.
void ExpectCounters(const RunResult& r, const Counters& c) {
    EXPECT_EQ(r.missingFolders, c.missingFolders);
    EXPECT_EQ(r.extraFolders, c.extraFolders);
    EXPECT_EQ(r.missingFiles, c.missingFiles);
    EXPECT_EQ(r.extraFiles, c.extraFiles);
    EXPECT_EQ(r.badFiles, c.badFiles);
    EXPECT_EQ(r.totalErrors, c.totalErrors);
}

// In the sides a path that ends in '/' is a folder and any other path is a file with the given
// contents; folders named only inside a file's path exist as well, so {"New/Deep/n2", "2"} also
// yields New and New/Deep. The problems are compared as a whole list, so they must be sorted,
// written with V for the Verify root, and include the notes.
struct TreeCase {
    const char* name;
    TreeData base;
    TreeData verify;
    Lines problems;
    Counters counters;
};

class FolderTreeTest : public ::testing::TestWithParam<TreeCase> {};

// Each case is one full run over two fresh trees. The sorted problem lines and the counters are
// checked separately, because a problem could be counted without being listed, or listed twice and
// counted once.
TEST_P(FolderTreeTest, ReportsEveryProblemOnceAndCountsIt) {
    const TreeCase& c = GetParam();
    TempTree tree;
    // Asked of the file system at run time, not of the platform at compile time: the cases with
    // twins such as "a.txt" and "A.TXT" would otherwise write one file over the other and fail for
    // a reason that has nothing to do with the run.
    const bool keepCase = tree.NamesKeepCase();
    if (!SideFits(c.base, keepCase) || !SideFits(c.verify, keepCase)) {
        GTEST_SKIP() << "this file system cannot hold the fixture's names";
    }
    WriteSide(tree, "base", c.base);
    WriteSide(tree, "verify", c.verify);
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    // An ASSERT, since the lines and counters below have their expected values only for a run that
    // reached its end; the report is printed to show where it stopped.
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    EXPECT_EQ(r.lines.front(), "Begin Verify - (TIME) .....");
    EXPECT_EQ(r.lines.back(), "VERIFICATION COMPLETE - (TIME) .....");
    EXPECT_EQ(Problems(r, tree.Path("verify")), c.problems);
    ExpectCounters(r, c.counters);
    // Missing entries count as verified too. When Docs is missing with everything below it, the
    // Base side holds three folders and three files, and both counts still reach 3 although only
    // Music and top.txt have a counterpart.
    EXPECT_EQ(r.foldersVerified, r.baseFolderCount);
    EXPECT_EQ(r.filesVerified, r.baseFileCount);
    // A completed run leaves this flag at 0; a run stopped during the comparison leaves it at 1,
    // as the stop tests below check.
    EXPECT_EQ(r.comparingFiles, 0);
}

// Three folders and three files, spread so that a folder holds both a file and another folder.
// Other tests rely on these counts and on Docs being removable as a whole, so an added entry
// changes their expected numbers.
const TreeData kDocs = {{"Docs/", ""},       {"Docs/2001/", ""},
                        {"Docs/a.doc", "a"}, {"Docs/2001/b.doc", "b"},
                        {"top.txt", "top"},  {"Music/", ""}};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only. Names outside ASCII are spelled as byte escapes, and a hex escape takes in every hex digit
// that follows: the text after one must start with another character, as the 't' after \xa9 does,
// or the literal has to be split. A name that is a file on one side and a folder on the other is
// two problems, one missing and one extra, not a bad file.
INSTANTIATE_TEST_SUITE_P(
    Trees, FolderTreeTest,
    ::testing::Values(
        TreeCase{"Identical", kDocs, kDocs, {}, {0, 0, 0, 0, 0, 0}},
        TreeCase{"TwoEmptyRoots", {}, {}, {}, {0, 0, 0, 0, 0, 0}},
        TreeCase{"MissingFolderWithEverythingBelow",
                 kDocs,
                 {{"top.txt", "top"}, {"Music/", ""}},
                 {"MISSING FILE: V/Docs/2001/b.doc", "MISSING FILE: V/Docs/a.doc",
                  "MISSING FOLDER: V/Docs", "MISSING FOLDER: V/Docs/2001"},
                 {2, 0, 2, 0, 0, 4}},
        TreeCase{"ExtraFolderWithEverythingBelow",
                 {{"top.txt", "top"}},
                 {{"top.txt", "top"}, {"New/", ""}, {"New/n1", "1"}, {"New/Deep/n2", "2"}},
                 {"EXTRA FILE: V/New/Deep/n2", "EXTRA FILE: V/New/n1", "EXTRA FOLDER: V/New",
                  "EXTRA FOLDER: V/New/Deep"},
                 {0, 2, 0, 2, 0, 4}},
        TreeCase{"ChangedTruncatedAndExtendedFiles",
                 {{"same", "abc"}, {"changed", "abc"}, {"short", "abcdef"}, {"long", "abc"}},
                 {{"same", "abc"}, {"changed", "abd"}, {"short", "abc"}, {"long", "abcdef"}},
                 {"BAD FILE: V/changed", "BAD FILE: V/long", "BAD FILE: V/short"},
                 {0, 0, 0, 0, 3, 3}},
        TreeCase{"FileWhereTheOtherSideHasAFolder",
                 {{"x", "file"}},
                 {{"x/", ""}},
                 {"EXTRA FOLDER: V/x", "MISSING FILE: V/x"},
                 {0, 1, 1, 0, 0, 2}},
        TreeCase{
            "CaseOnlyDifferencesMatchAndCompare",
            {{"Docs/", ""}, {"Docs/Report.TXT", "same bytes"}, {"readme", "r"}},
            {{"DOCS/", ""}, {"DOCS/report.txt", "same bytes"}, {"README", "r"}},
            {"NOTE: NAME DIFFERS IN CASE: V/DOCS", "NOTE: NAME DIFFERS IN CASE: V/DOCS/report.txt",
             "NOTE: NAME DIFFERS IN CASE: V/README"},
            {0, 0, 0, 0, 0, 0}},
        TreeCase{"CaseTwinsOnBothSidesPairWithTheirOwnCopies",
                 {{"xt_CONNMARK.h", "upper"}, {"xt_connmark.h", "lower"}},
                 {{"xt_connmark.h", "lower"}, {"xt_CONNMARK.h", "upper"}},
                 {},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"ACaseTwinInTheBaseOnlyIsMissing",
                 {{"a.txt", "one"}, {"A.TXT", "two"}},
                 {{"a.txt", "one"}},
                 {"MISSING FILE: V/A.TXT"},
                 {0, 0, 1, 0, 0, 1}},
        TreeCase{"ACaseTwinInTheVerifyOnlyIsExtra",
                 {{"a.txt", "one"}},
                 {{"a.txt", "one"}, {"A.TXT", "two"}},
                 {"EXTRA FILE: V/A.TXT"},
                 {0, 0, 0, 1, 0, 1}},
        TreeCase{"TwinsInOtherSpellingsPairOneToOne",
                 {{"Ab", "x"}, {"aB", "x"}},
                 {{"ab", "x"}, {"AB", "x"}},
                 {"NOTE: NAME DIFFERS IN CASE: V/AB", "NOTE: NAME DIFFERS IN CASE: V/ab"},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{
            "ABadCaseOnlyRenameNamesTheCopysSpelling",
            {{"Dir/Sub/F", "old"}},
            {{"dir/sub/f", "new"}},
            {"BAD FILE: V/dir/sub/f", "NOTE: NAME DIFFERS IN CASE: V/dir",
             "NOTE: NAME DIFFERS IN CASE: V/dir/sub", "NOTE: NAME DIFFERS IN CASE: V/dir/sub/f"},
            {0, 0, 0, 0, 1, 1}},
        TreeCase{"TwinFoldersOnBothSides",
                 {{"docs/a", "lower"}, {"DOCS/a", "upper"}, {"DOCS/b", "b"}},
                 {{"DOCS/b", "b"}, {"DOCS/a", "upper"}, {"docs/a", "lower"}},
                 {},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"ATwinFolderInTheBaseOnlyIsMissingWithItsFiles",
                 {{"docs/a", "lower"}, {"DOCS/a", "upper"}},
                 {{"docs/a", "lower"}},
                 {"MISSING FILE: V/DOCS/a", "MISSING FOLDER: V/DOCS"},
                 {1, 0, 1, 0, 0, 2}},
        TreeCase{"AFileAgainstAFolderOfTheSameNameInAnotherCase",
                 {{"x", "file"}, {"X/", ""}},
                 {{"X", "file"}, {"x/", ""}},
                 {"NOTE: NAME DIFFERS IN CASE: V/X", "NOTE: NAME DIFFERS IN CASE: V/x"},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"AFileAgainstOnlyAFolderInAnotherCase",
                 {{"x", "file"}},
                 {{"X/", ""}},
                 {"EXTRA FOLDER: V/X", "MISSING FILE: V/x"},
                 {0, 1, 1, 0, 0, 2}},
#ifdef _WIN32
        // Windows pairs names as its file system does: été is ÉTÉ, Файл is ФАЙЛ.
        TreeCase{"AccentedLettersPairAsTheFileSystemSeesThem",
                 {{"\xc3\xa9t\xc3\xa9", "e"}},
                 {{"\xc3\x89T\xc3\x89", "e"}},
                 {"NOTE: NAME DIFFERS IN CASE: V/\xc3\x89T\xc3\x89"},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"CyrillicLettersPairAsTheFileSystemSeesThem",
                 {{"\xd0\xb4/\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb.txt", "old"}},
                 {{"\xd0\x94/\xd0\xa4\xd0\x90\xd0\x99\xd0\x9b.txt", "new"}},
                 {"BAD FILE: V/\xd0\x94/\xd0\xa4\xd0\x90\xd0\x99\xd0\x9b.txt",
                  "NOTE: NAME DIFFERS IN CASE: V/\xd0\x94",
                  "NOTE: NAME DIFFERS IN CASE: V/\xd0\x94/\xd0\xa4\xd0\x90\xd0\x99\xd0\x9b.txt"},
                 {0, 0, 0, 0, 1, 1}},
#else
        TreeCase{"AccentedLettersDoNotFoldCase",
                 {{"\xc3\xa9t\xc3\xa9", "e"}},
                 {{"\xc3\x89T\xc3\x89", "e"}},
                 {"EXTRA FILE: V/\xc3\x89T\xc3\x89", "MISSING FILE: V/\xc3\xa9t\xc3\xa9",
                  "NOTE: MOVED FILE: V/\xc3\x89T\xc3\x89 FROM V/\xc3\xa9t\xc3\xa9"},
                 {0, 0, 1, 1, 0, 2}},
#endif
        // Names in two Unicode forms pair, noted once for a folder, with its files compared.
        TreeCase{"UnicodeFormsPairAndAreNoted",
                 {{"Caf\xc3\xa9/", ""},
                  {"Caf\xc3\xa9/r\xc3\xa9sum\xc3\xa9", "same"},
                  {"\xc3\xa9t\xc3\xa9", "old"}},
                 {{"Cafe\xcc\x81/", ""},
                  {"Cafe\xcc\x81/re\xcc\x81sume\xcc\x81", "same"},
                  {"e\xcc\x81te\xcc\x81", "new"}},
                 {"BAD FILE: V/e\xcc\x81te\xcc\x81",
                  "NOTE: NAME DIFFERS IN UNICODE FORM: V/Cafe\xcc\x81",
                  "NOTE: NAME DIFFERS IN UNICODE FORM: V/Cafe\xcc\x81/re\xcc\x81sume\xcc\x81",
                  "NOTE: NAME DIFFERS IN UNICODE FORM: V/e\xcc\x81te\xcc\x81"},
                 {0, 0, 0, 0, 1, 1}},
        TreeCase{"CaseAndFormBothNoted",
                 {{"Caf\xc3\xa9", "x"}},
                 {{"cafe\xcc\x81", "x"}},
                 {"NOTE: NAME DIFFERS IN CASE: V/cafe\xcc\x81",
                  "NOTE: NAME DIFFERS IN UNICODE FORM: V/cafe\xcc\x81"},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"FormTwinsOnBothSidesPairWithTheirOwnCopies",
                 {{"caf\xc3\xa9", "composed"}, {"cafe\xcc\x81", "decomposed"}},
                 {{"cafe\xcc\x81", "decomposed"}, {"caf\xc3\xa9", "composed"}},
                 {},
                 {0, 0, 0, 0, 0, 0}},
        TreeCase{"EmptyBaseAgainstFiles",
                 {},
                 {{"a", "1"}, {"b", "2"}},
                 {"EXTRA FILE: V/a", "EXTRA FILE: V/b"},
                 {0, 0, 0, 2, 0, 2}},
        TreeCase{"ControlBytesInNamesStayOnOneLine",
                 {{"two\nlines", "x"}, {"esc\x1b[2Jape", "y"}},
                 {},
                 {"MISSING FILE: V/esc\\x1b[2Jape", "MISSING FILE: V/two\\x0alines"},
                 {0, 0, 2, 0, 0, 2}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Each test gets a new object, so its tree starts empty. The state reached through verifyState()
// is shared by the whole process and does not start afresh with the fixture.
class FolderTreeRun : public ::testing::Test {
  protected:
    // The hook would otherwise fire inside the runs of later tests and stop them or remove paths
    // there. TearDown also runs after a failed ASSERT or a skip, which a line at the end of each
    // test would not.
    void TearDown() override { verifyState().beforeStopTest = nullptr; }
    TempTree tree;
};

TEST_F(FolderTreeRun, ReportLinesFollowThePhaseOrder) {
    // One entry per folder, so the listing order of the OS cannot change the order of lines.
    // gone/f moved to new/g: its note follows the lines of the pair.
    WriteSide(tree, "base", {{"gone/", ""}, {"gone/f", "1"}, {"bad", "1"}});
    // Both sides have the same contents in gone/f and new/g, which is what makes the pair a move,
    // while "bad" differs at equal length. The lines are compared unsorted here: folder lines
    // first, missing before extra, then the files in the order bad, missing, extra.
    WriteSide(tree, "verify", {{"new/", ""}, {"new/g", "1"}, {"bad", "2"}});
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    const std::string v = tree.Path("verify");
    EXPECT_EQ(r.lines, (Lines{"Begin Verify - (TIME) .....", "MISSING FOLDER: " + v + "/gone",
                              "EXTRA FOLDER: " + v + "/new", "BAD FILE: " + v + "/bad",
                              "MISSING FILE: " + v + "/gone/f", "EXTRA FILE: " + v + "/new/g",
                              "NOTE: MOVED FILE: " + v + "/new/g FROM " + v + "/gone/f",
                              "VERIFICATION COMPLETE - (TIME) ....."}));
}

TEST_F(FolderTreeRun, TheSameFolderOnBothSidesIsEqual) {
    WriteSide(tree, "base", kDocs);
    // One path is passed twice, so each file is compared with itself. The 3 files and 3 folders of
    // kDocs show that the run still counts every entry.
    const RunResult r = Verify(tree.Path("base"), tree.Path("base"));
    ExpectCounters(r, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.filesVerified, 3);
    EXPECT_EQ(r.baseFolderCount, 3);
}

TEST_F(FolderTreeRun, TotalBytesAndWorkEstimateCountTheBaseSideOnly) {
    // The Base side holds 3000 + 25000 = 28000 bytes. The 90000 bytes that exist only in the
    // Verify tree must appear in none of the three totals below.
    WriteSide(tree, "base", {{"a", std::string(3000, 'a')}, {"d/b", std::string(25000, 'b')}});
    WriteSide(tree, "verify",
              {{"a", std::string(3000, 'a')},
               {"d/b", std::string(25000, 'b')},
               {"extra", std::string(90000, 'x')}});
    RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.totalBytes, 28000.0);
    // The 28000 bytes come on top of a fixed part of 400000, giving 428000. All of these are whole
    // numbers that a double holds exactly, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(r.workEstimate, 2 * 200000.0 + 28000.0);
    EXPECT_EQ(r.bytesCompared, 28000.0);
    // Quick mode caps what one file adds at 10000 bytes: "a" still adds its 3000, "d/b" only 10000
    // of its 25000, which makes 13000.
    r = Verify(tree.Path("base"), tree.Path("verify"), {.quick = true});
    EXPECT_EQ(r.totalBytes, 13000.0);
}

TEST_F(FolderTreeRun, ABaseFolderThatCannotBeListedEndsTheRun) {
    verifyState().runThreads.store(1);  // every stop test on the run's own thread, in order
    // The folder vanishes after it was collected and before it is listed: this works as root,
    // where permissions would not stop the listing.
    WriteSide(tree, "base", {{"A/", ""}, {"B/", ""}});
    WriteSide(tree, "verify", {{"A/", ""}, {"B/", ""}});
    // A lambda without captures can reach the path only if it is static. It is assigned in a
    // statement of its own because a static initializer runs once per process, and a repeated test
    // has a new tree with a new path.
    static std::string doomed;
    doomed = tree.Path("base/B");
    // The hook runs at every stop test, so it removes the folder again and again. That is
    // harmless: std::filesystem::remove returns false for a path that is already gone. It removes
    // a folder only when that folder is empty, so B must stay without entries.
    verifyState().beforeStopTest = [] { std::filesystem::remove(doomed); };
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::BasePathUnreadable);
    // The Base Path opened: the line names the folder's side, after a hint at keep-going.
    EXPECT_EQ(r.lines.back(), "UNABLE TO LIST A FOLDER OF Base Path .....");
    EXPECT_EQ(r.lines[r.lines.size() - 2], report::kKeepGoingHint);
    // The run ended while it was still collecting folders: the scanning flag is left set, and each
    // counter keeps its -1 because no comparison began.
    EXPECT_EQ(r.scanningFolders, 1);
    ExpectCounters(r, {-1, -1, -1, -1, -1, -1});
}

TEST_F(FolderTreeRun, AVerifyFolderThatCannotBeListedEndsTheRun) {
    verifyState().runThreads.store(1);  // every stop test on the run's own thread, in order
    WriteSide(tree, "base", {{"A/", ""}});
    WriteSide(tree, "verify", {{"A/", ""}, {"B/", ""}});
    static std::string doomed;
    doomed = tree.Path("verify/B");
    static int calls;
    // Reset here because the static outlives the test. On one thread the Base tree, with its
    // single folder, accounts for the first call, so the second falls in the Verify tree; another
    // folder in the Base side would move it.
    calls = 0;
    verifyState().beforeStopTest = [] {
        if (++calls == 2) std::filesystem::remove(doomed);  // the first Verify entry is in
    };
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::VerifyPathUnreadable);
    EXPECT_EQ(r.lines.back(), "UNABLE TO LIST A FOLDER OF Verify Path .....");
    EXPECT_EQ(r.lines[r.lines.size() - 2], report::kKeepGoingHint);
    // The Base tree had been collected in full before the Verify tree failed, so its count of 1
    // remains in the result.
    EXPECT_EQ(r.baseFolderCount, 1);
}

TEST_F(FolderTreeRun, AnEmptyVerifyRootIsNotUnreadable) {
    WriteSide(tree, "base", {{"f", "1"}});
    // A folder with no entries lists successfully with nothing in it. This has to stay apart from
    // a failed listing: the run completes and counts f as missing.
    tree.Folder("verify");
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.missingFiles, 1);
}

// Stops at exact test points: the probe requests the stop at its n-th call. The probe may be
// called from the comparing threads too.
int stopAtCall;
// The counter is atomic because several threads may raise it at once, while stopAtCall is a plain
// int: it is written before the run starts and only read during it. Both must be set before each
// run that uses the probe, or the count goes on from the previous test.
std::atomic<int> stopCalls;
void StopAtNthTest() {
    // Each increment returns a different value, so exactly one call matches and makes the request,
    // even when threads arrive together.
    if (++stopCalls == stopAtCall) verifyState().stopRequested.store(1);
}

TEST_F(FolderTreeRun, AStopInPhaseOneLeavesThePartialFolderCount) {
    verifyState().runThreads.store(1);  // every stop test on the run's own thread, in order
    WriteSide(tree, "base", {{"A/", ""}, {"B/", ""}, {"C/", ""}, {"A/x/", ""}});
    WriteSide(tree, "verify", {{"A/", ""}});
    stopCalls = 0;
    // The Base tree has four folders, A, B, C and A/x. The stop at the second test point leaves
    // the count at 2, whichever two the system delivered first.
    stopAtCall = 2;
    verifyState().beforeStopTest = StopAtNthTest;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(r.lines,
              (Lines{"Begin Verify - (TIME) .....", "VERIFICATION TERMINATED BY USER ....."}));
    EXPECT_EQ(r.baseFolderCount, 2);
    EXPECT_EQ(r.scanningFolders, 1);
    ExpectCounters(r, {-1, -1, -1, -1, -1, -1});
}

TEST_F(FolderTreeRun, AStopBeforeTheFirstFileLeavesNothingCompared) {
    verifyState().runThreads.store(1);  // every stop test on the run's own thread, in order
    // Phases 3 and 4 have no test point: a stop made there is seen before the first file.
    WriteSide(tree, "base", {{"a", "1"}, {"b", "2"}});
    WriteSide(tree, "verify", {{"extra/", ""}});
    stopCalls = 0;
    stopAtCall = 2;  // the first call follows the Verify folder; the second is in phase 5
    verifyState().beforeStopTest = StopAtNthTest;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(r.filesVerified, 0);
    // The folder phases are finished, so the extra folder is counted. Missing and bad files have
    // started at 0, while extra files and the total were not reached and stay at -1.
    ExpectCounters(r, {0, 1, 0, -1, 0, -1});
    // The comparison had begun, with the two Base files already counted, but no file was taken up:
    // a front end would see the comparing phase at 0 of 2.
    EXPECT_EQ(r.comparingFiles, 1);
    EXPECT_EQ(r.baseFileCount, 2);
}

// Requests the stop at the first test point after a block has been compared.
void StopOnceABlockIsCompared() {
    // Several threads may pass this test at once and later calls pass it again; storing 1 a second
    // time changes nothing, so no counter is needed here.
    if (verifyState().bytesCompared.load() > 0) verifyState().stopRequested.store(1);
}

TEST_F(FolderTreeRun, AStopInsideTheLastComparisonWritesNoExtraLines) {
    // Compared on the run's own thread, so the stop lands at one exact test point.
    verifyState().runThreads.store(1);
    // The file has to be longer than one full block, so that a test point lies between two blocks
    // of the same file. The two copies are equal, so any BAD FILE line would come from taking the
    // interrupted comparison for a difference.
    WriteSide(tree, "base", {{"big", PatternBytes(400000)}});
    WriteSide(tree, "verify", {{"big", PatternBytes(400000)}, {"extra", "x"}});
    verifyState().beforeStopTest = StopOnceABlockIsCompared;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(r.lines,
              (Lines{"Begin Verify - (TIME) .....", "VERIFICATION TERMINATED BY USER ....."}));
    // The file under way counts as verified although only its first block was read, so the stop is
    // seen inside the file and not before it. The counters show that the search for extra files
    // was not started: "extra" is neither listed nor counted.
    EXPECT_EQ(r.filesVerified, 1);
    EXPECT_EQ(r.bytesCompared, static_cast<double>(kFullBlockBytes));
    ExpectCounters(r, {0, 0, 0, -1, 0, -1});
}

TEST_F(FolderTreeRun, AStopWhileThreadsCompareAheadEndsWithinABlockPerThread) {
    // Forty equal files of 600000 bytes give every thread work that is far from done when the
    // first block completes. Since all pairs are equal, a problem line could only come from the
    // stop itself.
    TreeData files;
    for (int i = 0; i < 40; ++i)
        files.emplace_back(std::string("f").append(std::to_string(i)), PatternBytes(600000));
    WriteSide(tree, "base", files);
    WriteSide(tree, "verify", files);
    verifyState().beforeStopTest = StopOnceABlockIsCompared;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(r.lines,
              (Lines{"Begin Verify - (TIME) .....", "VERIFICATION TERMINATED BY USER ....."}));
    // Threads may have read parts of many files by now, but the count follows the files in report
    // order, so work done ahead does not raise it beyond the first file.
    EXPECT_LE(r.filesVerified, 1);
    ExpectCounters(r, {0, 0, 0, -1, 0, -1});
    // Every comparing thread reads at most its block under way and one more.
    EXPECT_LE(r.bytesCompared, 2.0 * kMaxRunThreads * kFullBlockBytes);
}

TEST_F(FolderTreeRun, AFullReportKeepsCountingAndEndsWithTheClosingLine) {
    TreeData many;
    for (int i = 0; i < 400; ++i) {
        char name[64];
        // Each name is 24 + 4 + 4 = 32 bytes and fits the buffer with its end mark. The long names
        // matter: 400 lines of this length must overfill the report, or the notice checked below
        // would not appear.
        std::snprintf(name, sizeof name, "a-file-with-a-long-name-%04d.dat", i);
        many.emplace_back(name, "x");
    }
    WriteSide(tree, "base", many);
    WriteSide(tree, "verify", {});
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.missingFiles, 400);
    EXPECT_EQ(r.totalErrors, 400);
    // The notice is written once, where the listing stops, and not for each line left out. The
    // closing line still follows it, so the report has to keep room for both, and the counters go
    // on to 400.
    EXPECT_EQ(
        std::count(r.lines.begin(), r.lines.end(), "EXCESS ERRORS - LISTING TURNED OFF ....."), 1);
    EXPECT_EQ(r.lines.back(), "VERIFICATION COMPLETE - (TIME) .....");
    EXPECT_LT(r.report.size(), static_cast<std::size_t>(kReportCapacity));
}

TEST_F(FolderTreeRun, SpecialFilesAreComparedByKindWithoutBeingRead) {
    WriteSide(tree, "base", {{"plain", "x"}});
    WriteSide(tree, "verify", {{"plain", "x"}});
    // A FIFO is used because opening one for reading waits until something opens it for writing. A
    // run that tried to read "pipe" would hang here instead of failing. Two FIFOs of the same name
    // are equal by their kind alone.
    if (!tree.Fifo("base/pipe") || !tree.Fifo("verify/pipe") || !tree.Fifo("base/pipe-vs-file")) {
        GTEST_SKIP() << "this platform has no FIFOs";
    }
    // The same name is a FIFO in the Base tree and a regular file here, so the kinds differ and
    // the pair is bad without any byte being compared.
    tree.File("verify/pipe-vs-file", "data");
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(Problems(r, tree.Path("verify")), (Lines{"BAD FILE: V/pipe-vs-file"}));
}

// What the listing saw of each file (a regular file or not) stays with that file through folders
// listed in any order, on one thread and on the pool: a FIFO is never taken for a regular file.
TEST_F(FolderTreeRun, SpecialFilesAmongRegularFilesInManyFoldersKeepTheirKind) {
    TreeData files;
    // Six folders of 20 files surround the special ones with 120 regular files. If the kind noted
    // for one file slipped to its neighbour or to another folder, a regular file would be judged
    // as a FIFO or the other way round.
    for (int folder = 0; folder < 6; ++folder) {
        for (int i = 0; i < 20; ++i) {
            files.emplace_back(std::string("d")
                                   .append(std::to_string(folder))
                                   .append("/f")
                                   .append(std::to_string(i)),
                               "x");
        }
    }
    WriteSide(tree, "base", files);
    WriteSide(tree, "verify", files);
    // The three placements test different things: d2 has a FIFO on both sides and must give no
    // line, d4 has it only in the Base tree and d5 only in the Verify tree, so each side's own
    // record of kinds is used once.
    if (!tree.Fifo("base/d2/pipe") || !tree.Fifo("verify/d2/pipe") ||
        !tree.Fifo("base/d4/pipe-vs-file") || !tree.Fifo("verify/d5/file-vs-pipe")) {
        GTEST_SKIP() << "this platform has no FIFOs";
    }
    tree.File("verify/d4/pipe-vs-file", "data");
    tree.File("base/d5/file-vs-pipe", "data");
    for (const int threads : {1, 4}) {
        verifyState().runThreads.store(threads);
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        EXPECT_EQ(Problems(r, tree.Path("verify")),
                  (Lines{"BAD FILE: V/d4/pipe-vs-file", "BAD FILE: V/d5/file-vs-pipe"}))
            << threads << " threads";
        EXPECT_EQ(r.unreadableFiles, 0) << threads << " threads";
    }
    // The thread count is shared state that outlasts this loop, so it is put back to 0 afterwards.
    verifyState().runThreads.store(0);
}

TEST_F(FolderTreeRun, LinksAreFollowedAndADanglingLinkIsABadFile) {
    WriteSide(tree, "base", {{"real/f", "1"}, {"data", "d"}, {"dangling", "d"}});
    WriteSide(tree, "verify", {{"elsewhere/f", "1"}, {"target", "d"}});
    // A target is read from the folder that holds the link, so "elsewhere" means verify/elsewhere.
    // Only the first link is checked for success: if it can be made, the ones after it can too.
    if (!tree.Link("verify/real", "elsewhere"))
        GTEST_SKIP() << "symbolic links cannot be made here";
    tree.Link("verify/data", "target");
    tree.Link("verify/dangling", "nowhere");
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    // Files reached through a link are compared by contents, so real/f and data are equal and give
    // no line. The targets are entries of the Verify tree in their own right and are reported as
    // extra under their own names.
    EXPECT_EQ(Problems(r, tree.Path("verify")),
              (Lines{"BAD FILE: V/dangling", "EXTRA FILE: V/elsewhere/f", "EXTRA FILE: V/target",
                     "EXTRA FOLDER: V/elsewhere"}));
}

TEST_F(FolderTreeRun, DanglingLinksAreEqualWhenTheirTargetTextIsTheSame) {
    WriteSide(tree, "base", {{"file-vs-link", "d"}});
    WriteSide(tree, "verify", {{"link-vs-file", "d"}});
    struct Pair {
        const char* name;
        const char* baseTarget;  // null: the side holds the plain file written above
        const char* verifyTarget;
    };
    // Three pairs have equal target text and pass. "longer" differs from its partner only by a
    // last character, which would escape a comparison that stopped at the shorter text. The last
    // two put a link against a regular file, once on each side.
    const Pair pairs[] = {
        {"same", "nowhere", "nowhere"},
        {"same-path", "../missing/dir/x", "../missing/dir/x"},
        {"loop", "loop", "loop"},  // a link to itself leads nowhere as well
        {"other", "nowhere", "elsewhere"},
        {"longer", "nowhere", "nowhere2"},
        {"file-vs-link", nullptr, "nowhere"},
        {"link-vs-file", "nowhere", nullptr},
    };
    for (const Pair& p : pairs) {
        // A null target skips the link, since the plain file with that name is already in place;
        // making a link there would fail and wrongly skip the whole test.
        const bool made =
            (p.baseTarget == nullptr || tree.Link(std::string("base/") + p.name, p.baseTarget)) &&
            (p.verifyTarget == nullptr ||
             tree.Link(std::string("verify/") + p.name, p.verifyTarget));
        if (!made) GTEST_SKIP() << "symbolic links cannot be made here";
    }
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    // Five pairs have a dangling link on both sides, but the note counts 3: it covers only those
    // judged equal, because the other two already have a BAD FILE line.
    EXPECT_EQ(Problems(r, tree.Path("verify")),
              (Lines{"BAD FILE: V/file-vs-link", "BAD FILE: V/link-vs-file", "BAD FILE: V/longer",
                     "BAD FILE: V/other",
                     "NOTE: 3 LINKS LEAD NOWHERE IN Base Path AND Verify Path, ONLY THEIR "
                     "TARGETS COMPARED ....."}));
    EXPECT_EQ(r.filesVerified, 7);
}

// A relative path of folders with names of up to 200 bytes, `length` bytes long in all.
std::string LongFolders(std::size_t length) {
    std::string rel;
    // For 1496 the loop adds seven names of 200 bytes with six separators, 1406 in all; a
    // separator and 89 bytes then make 1496. The strict < keeps room for the separator added after
    // the loop. With <=, a length of 401 would already be used up after two names, and the
    // subtraction below would wrap around to a huge value.
    while (rel.size() + 201 < length) {
        if (!rel.empty()) rel += '/';
        rel.append(200, 'p');
    }
    if (!rel.empty()) rel += '/';
    rel.append(length - rel.size(), 'q');
    return rel;
}

TEST_F(FolderTreeRun, TheBaseTreeDecidesFirstWhenBothTreesCannotBeListed) {
    // The folder B of each tree vanishes once that tree has listed it among its root's folders,
    // before it is listed itself; the trees may be collected side by side, but the outcome is
    // decided in order, and only the Base folder that could not be listed is named.
    static std::string doomed[2];
    doomed[0] = tree.Path("base/B");
    doomed[1] = tree.Path("verify/B");
    verifyState().beforeStopTest = [] {
        // Each tree has two folders, so a count of 2 means both have been recorded and B is still
        // to be listed. The two conditions are separate because the trees can reach that point in
        // either order.
        if (verifyState().baseFolderCount.load() == 2) std::filesystem::remove(doomed[0]);
        if (verifyState().verifyFolderCount.load() == 2) std::filesystem::remove(doomed[1]);
    };
    for (const int threads : {0, 1}) {
        verifyState().runThreads.store(threads);
        // Written again in every pass, because the run before removed both B folders.
        WriteSide(tree, "base", {{"A/", ""}, {"B/", ""}});
        WriteSide(tree, "verify", {{"A/", ""}, {"B/", ""}});
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        // An ASSERT, since the next lines index up to 3. The exact size also proves that the
        // failure of the Verify tree left no line of its own.
        ASSERT_EQ(r.lines.size(), 4u) << threads;
        EXPECT_EQ(r.lines[1], "CANNOT LIST FOLDER: " + tree.Path("base/B")) << threads;
        EXPECT_EQ(r.lines[2], report::kKeepGoingHint) << threads;
        EXPECT_EQ(r.lines[3], "UNABLE TO LIST A FOLDER OF Base Path .....") << threads;
    }
}

TEST_F(FolderTreeRun, APathTooLongInTheVerifyTreeIsNotReportedWhenTheBaseTreeEndsTheRun) {
    static std::string doomed;
    doomed = tree.Path("base/B");
    verifyState().beforeStopTest = [] {
        if (verifyState().baseFolderCount.load() == 2) std::filesystem::remove(doomed);
    };
    WriteSide(tree, "base", {{"A/", ""}, {"B/", ""}});
    try {
        // The root, a separator and this path come to one byte more than the limit, so the Verify
        // tree would end the run by itself if the Base tree did not fail first.
        tree.Folder("verify/" + LongFolders(kMaxPathBytes - tree.Path("verify").size()));
    } catch (const std::runtime_error&) {
        // Wine keeps a Windows path within the host's PATH_MAX, its prefix included.
        if (kPathSeparator == '/') throw;
        GTEST_SKIP() << "the file system below cannot hold a path this long";
    }
    for (const int threads : {0, 1}) {
        verifyState().runThreads.store(threads);
        // Puts back the folder that the previous pass removed; in the first pass it is already
        // there.
        tree.Folder("base/B");
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        EXPECT_EQ(
            r.lines,
            (Lines{"Begin Verify - (TIME) .....", "CANNOT LIST FOLDER: " + tree.Path("base/B"),
                   report::kKeepGoingHint, "UNABLE TO LIST A FOLDER OF Base Path ....."}))
            << threads;
    }
}

// ---- Trees beyond any fixed capacity. Under Wine every file or folder a test makes is a round
// trip to the Wine server, milliseconds on a busy machine: there the trees are smaller, still
// large enough to grow every list of the run many times over, and the full size runs on Linux.

#ifdef _WIN32
constexpr int kTreeFolders = 3, kFilesPerFolder = 500, kFoldersInOneFolder = 500;
#else
// This makes 60000 files on each side for the file test.
constexpr int kTreeFolders = 30, kFilesPerFolder = 2000, kFoldersInOneFolder = 6000;
#endif

TEST_F(FolderTreeRun, ManyFilesAgainstACopyWithOneMissing) {
    // A file in the middle of the tree, "15/1200" with the full sizes, so the gap is neither at
    // the start nor at the end of a list. Multiplying before dividing keeps the integer result
    // exact.
    const std::string missing =
        std::to_string(kTreeFolders / 2) + "/" + std::to_string(kFilesPerFolder * 3 / 5);
    for (const std::string side : {"base", "verify"}) {
        for (int folder = 0; folder < kTreeFolders; ++folder) {
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string rel = std::to_string(folder) + "/" + std::to_string(file);
                if (side == "verify" && rel == missing) continue;
                tree.File(side + "/" + rel, "");
            }
        }
    }
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    EXPECT_EQ(Problems(r, tree.Path("verify")), (Lines{"MISSING FILE: V/" + missing}));
    constexpr int kFiles = kTreeFolders * kFilesPerFolder;
    EXPECT_EQ(r.baseFileCount, kFiles);
    EXPECT_EQ(r.verifyFileCount, kFiles - 1);
    // The missing file is counted as verified as well, so this reaches the full Base count while
    // the Verify count is one lower.
    EXPECT_EQ(r.filesVerified, kFiles);
    ExpectCounters(r, {0, 0, 1, 0, 0, 1});
}

TEST_F(FolderTreeRun, ManyFoldersInOneFolderAgainstACopyWithOneExtra) {
    for (int i = 0; i < kFoldersInOneFolder; ++i) {
        tree.Folder("base/" + std::to_string(i));
        tree.Folder("verify/" + std::to_string(i));
    }
    // The extra folder lies one level down, inside the folder named last ("5999/new" with the full
    // size), so it is found only if the run descends into all of the many siblings.
    const std::string extra = std::to_string(kFoldersInOneFolder - 1) + "/new";
    tree.Folder("verify/" + extra);
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    EXPECT_EQ(Problems(r, tree.Path("verify")), (Lines{"EXTRA FOLDER: V/" + extra}));
    EXPECT_EQ(r.baseFolderCount, kFoldersInOneFolder);
    EXPECT_EQ(r.verifyFolderCount, kFoldersInOneFolder + 1);
    EXPECT_EQ(r.foldersVerified, kFoldersInOneFolder);
    ExpectCounters(r, {0, 1, 0, 0, 0, 1});
}

TEST_F(FolderTreeRun, AnEntryOfFifteenHundredCharactersIsComparedAndReportedWhole) {
    // The 4 bytes taken off are those of "/one" and "/two", which bring each entry to exactly
    // 1500.
    const std::string folders = LongFolders(1500 - 4);
    const std::string same = folders + "/one", changed = folders + "/two";
    ASSERT_EQ(same.size(), 1500u);
    WriteSide(tree, "base", {{same, "equal"}, {changed, "abc"}});
    WriteSide(tree, "verify", {{same, "equal"}, {changed, "abd"}});
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    EXPECT_EQ(Problems(r, tree.Path("verify")), (Lines{"BAD FILE: V/" + changed}));
    EXPECT_EQ(r.filesVerified, 2);
    // 5 bytes of "equal" and 3 of "abc". The changed file differs only in its last byte, so all of
    // it is compared.
    EXPECT_EQ(r.bytesCompared, 8.0);
}

// ---- Folder loops: a link to one of its own ancestors is listed, matched and counted, but
// not descended into.

struct LoopCase {
    const char* name;
    TreeData base, verify;
    std::vector<std::pair<std::string, std::string>> links;  // path, target
    Lines problems;                                          // notes included
    Counters counters;
    // A loop link counts as one folder here although nothing below it is listed: kLoopTree with
    // one loop gives x, x/y and x/y/up, which is 3.
    int baseFolderCount;
    // The peer whose verdict on the same trees the run's must match: diff -rq follows links
    // but ends at a loop, diff -rq --no-dereference sees a loop as a link.
    const char* peer = "diff -rq --no-dereference";
};

class FolderLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FolderLoopTest, ListsTheLoopWithoutDescendingAndNotesIt) {
    const LoopCase& c = GetParam();
    TempTree tree;
    WriteSide(tree, "base", c.base);
    WriteSide(tree, "verify", c.verify);
    for (const auto& [path, target] : c.links) {
        if (!tree.Link(path, target)) GTEST_SKIP() << "symbolic links cannot be made here";
    }
    // The shell returns 0 only when the peer found no difference. Its output is thrown away and
    // only the verdict is used. The peer does not depend on the thread count, so it runs once,
    // ahead of the loop.
    const bool peerIdentical = std::system((std::string(c.peer) + " " + tree.Path("base") + " " +
                                            tree.Path("verify") + " >/dev/null 2>&1")
                                               .c_str()) == 0;
    EXPECT_EQ(peerIdentical, c.counters.totalErrors == 0) << c.peer << " disagrees";
    for (const int threads : {0, 1}) {
        verifyState().runThreads.store(threads);
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
        Lines problems = Problems(r, tree.Path("verify"));
        for (std::string& line : problems) {
            // The notes also name paths in the Base tree, and only the Verify root has been
            // shortened so far. The replace call puts one character 'B' in place of the whole
            // root. The lines were sorted before this step; with a root that starts with '/', the
            // order still holds, because both '/' and 'B' come before 'V'.
            const std::size_t at = line.find(tree.Path("base"));
            if (at != std::string::npos) line.replace(at, tree.Path("base").size(), 1, 'B');
        }
        EXPECT_EQ(problems, c.problems);
        ExpectCounters(r, c.counters);
        EXPECT_EQ(r.baseFolderCount, c.baseFolderCount);
        // The notes come first, the Base tree's before the Verify tree's.
        const auto notes = std::count_if(r.lines.begin(), r.lines.end(), [](const auto& line) {
            return line.rfind("NOTE: LINK LOOP NOT FOLLOWED: ", 0) == 0;
        });
        for (int i = 1; i <= notes; ++i) {
            EXPECT_EQ(r.lines[static_cast<std::size_t>(i)].rfind("NOTE: ", 0), 0u) << r.report;
        }
    }
    verifyState().runThreads.store(0);
}

// From x/y, the target "../.." leads to the side's own root and ".." leads to x. Both are
// ancestors of the link, which is what makes them loops. The tree has two folders before any link
// is added.
const TreeData kLoopTree = {{"x/y/f", "1"}, {"top", "t"}};

// A differing loop is counted in badFiles, although it stands where a folder would. Entries below
// the real folder on the other side are left out of the counts: g and deeper give neither missing
// nor extra lines. A link to a folder that is not its ancestor, such as alias to x, is followed in
// the usual way, which is why that case needs the peer that follows links.
INSTANTIATE_TEST_SUITE_P(
    Loops, FolderLoopTest,
    ::testing::Values(
        LoopCase{
            "TheSameLoopOnBothSides",
            kLoopTree,
            kLoopTree,
            {{"base/x/y/up", "../.."}, {"verify/x/y/up", "../.."}},
            {"NOTE: LINK LOOP NOT FOLLOWED: B/x/y/up", "NOTE: LINK LOOP NOT FOLLOWED: V/x/y/up"},
            {0, 0, 0, 0, 0, 0},
            3},
        LoopCase{"ALinkToItsOwnFolder",
                 kLoopTree,
                 kLoopTree,
                 {{"base/self", "."}, {"verify/self", "."}},
                 {"NOTE: LINK LOOP NOT FOLLOWED: B/self", "NOTE: LINK LOOP NOT FOLLOWED: V/self"},
                 {0, 0, 0, 0, 0, 0},
                 3},
        LoopCase{
            "TwoLoopLinksInOneFolder",
            kLoopTree,
            kLoopTree,
            {{"base/x/y/up", "../.."},
             {"base/x/y/back", ".."},
             {"verify/x/y/up", "../.."},
             {"verify/x/y/back", ".."}},
            {"NOTE: LINK LOOP NOT FOLLOWED: B/x/y/back", "NOTE: LINK LOOP NOT FOLLOWED: B/x/y/up",
             "NOTE: LINK LOOP NOT FOLLOWED: V/x/y/back", "NOTE: LINK LOOP NOT FOLLOWED: V/x/y/up"},
            {0, 0, 0, 0, 0, 0},
            4},
        // A loop holds, followed, its ancestor's whole content: against a real folder, full
        // or empty, it is bad, and what lies below that folder is not listed again.
        LoopCase{"ALoopAgainstAFullFolder",
                 kLoopTree,
                 {{"x/y/f", "1"}, {"top", "t"}, {"x/y/up/x/y/f", "1"}, {"x/y/up/top", "t"}},
                 {{"base/x/y/up", "../.."}},
                 {"LINK LOOP DIFFERS: V/x/y/up", "NOTE: LINK LOOP NOT FOLLOWED: B/x/y/up"},
                 {0, 0, 0, 0, 1, 1},
                 3},
        LoopCase{"ALoopAgainstAnEmptyFolder",
                 kLoopTree,
                 {{"x/y/f", "1"}, {"top", "t"}, {"x/y/up/", ""}},
                 {{"base/x/y/up", "../.."}},
                 {"LINK LOOP DIFFERS: V/x/y/up", "NOTE: LINK LOOP NOT FOLLOWED: B/x/y/up"},
                 {0, 0, 0, 0, 1, 1},
                 3},
        LoopCase{"ARealFolderAgainstALoop",
                 {{"x/y/f", "1"}, {"top", "t"}, {"x/y/up/g", "2"}, {"x/y/up/deeper/", ""}},
                 kLoopTree,
                 {{"verify/x/y/up", "../.."}},
                 {"LINK LOOP DIFFERS: V/x/y/up", "NOTE: LINK LOOP NOT FOLLOWED: V/x/y/up"},
                 {0, 0, 0, 0, 1, 1},
                 4},
        LoopCase{"ALoopAgainstALoopToAnotherPlace",
                 kLoopTree,
                 kLoopTree,
                 {{"base/x/y/up", "../.."}, {"verify/x/y/up", ".."}},
                 {"LINK LOOP DIFFERS: V/x/y/up", "NOTE: LINK LOOP NOT FOLLOWED: B/x/y/up",
                  "NOTE: LINK LOOP NOT FOLLOWED: V/x/y/up"},
                 {0, 0, 0, 0, 1, 1},
                 3},
        // Reached twice through links, without a loop: the same data under two names.
        LoopCase{"AFolderReachedTwiceIsListedBothTimes",
                 {{"x/y/f", "1"}, {"top", "t"}, {"alias/y/f", "1"}},
                 kLoopTree,
                 {{"verify/alias", "x"}},
                 {},
                 {0, 0, 0, 0, 0, 0},
                 4,
                 "diff -rq"}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Loops found by listings of different windows of folders, on many threads: each found against
// its own ancestors, whichever thread lists it, and the report the same as on one thread.
TEST(FolderLoopsInAWideTree, AreFoundAndReportedAsOnOneThread) {
    TempTree tree;
    constexpr int kWide = 300;  // several windows of folders on 16 threads
    for (int i = 0; i < kWide; ++i) {
        for (const char* side : {"base/", "verify/"}) {
            tree.File(std::string(side) + "w" + std::to_string(i) + "/s/f", "1");
        }
    }
    // The loops at w7 lead to the root of their own side in both trees and agree. At w250 the Base
    // link leads only to w250 and the Verify link to the root, so exactly one pair differs. The
    // two places are far apart so that different listings find them.
    for (const auto& [path, target] :
         std::vector<std::pair<std::string, std::string>>{{"base/w7/s/up", "../.."},
                                                          {"verify/w7/s/up", "../.."},
                                                          {"base/w250/s/back", ".."},
                                                          {"verify/w250/s/back", "../.."}}) {
        if (!tree.Link(path, target)) GTEST_SKIP() << "symbolic links cannot be made here";
    }
    Lines oneThread;
    for (const int threads : {1, 16}) {
        verifyState().runThreads.store(threads);
        const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
        // Put back right after the run, before the ASSERT that could leave the test early.
        verifyState().runThreads.store(0);
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
        Lines problems = ProblemLines(r, tree.Path("verify"));
        for (std::string& line : problems) {
            const std::size_t at = line.find(tree.Path("base"));
            if (at != std::string::npos) line.replace(at, tree.Path("base").size(), 1, 'B');
        }
        // The one-thread pass must come first, since it supplies the expected value for the other.
        // The lines are kept unsorted up to here, so the comparison also proves that their order
        // does not depend on the number of threads.
        if (threads == 1) oneThread = problems;
        EXPECT_EQ(problems, oneThread) << threads << " threads";
        std::sort(problems.begin(), problems.end());
        EXPECT_EQ(problems, (Lines{"LINK LOOP DIFFERS: V/w250/s/back",
                                   "NOTE: LINK LOOP NOT FOLLOWED: B/w250/s/back",
                                   "NOTE: LINK LOOP NOT FOLLOWED: B/w7/s/up",
                                   "NOTE: LINK LOOP NOT FOLLOWED: V/w250/s/back",
                                   "NOTE: LINK LOOP NOT FOLLOWED: V/w7/s/up"}));
        ExpectCounters(r, {0, 0, 0, 0, 1, 1});
        // Two folders, w and s, for each of the 300 branches, and the two loop links: 602.
        EXPECT_EQ(r.baseFolderCount, 2 * kWide + 2);
    }
}

// The outcome and the closing line depend on the side alone; a file and a folder of the same side
// end the run alike, though they are met in different phases.
struct TooLongCase {
    const char* name;
    bool onVerifySide;
    bool aFolder;
    RunOutcome outcome;
    const char* closing;
};

class PathTooLongTest : public ::testing::TestWithParam<TooLongCase> {};

TEST_P(PathTooLongTest, APathBeyondThePlatformsLimitEndsTheRunNamingIt) {
    const TooLongCase& c = GetParam();
    TempTree tree;
    const std::string side = c.onVerifySide ? "verify" : "base";
    tree.Folder("base");
    tree.Folder("verify");
    tree.File("base/f", "1");
    tree.File("verify/f", "1");
    // The root, a separator and the entry: one byte beyond the longest path the platform names.
    const std::size_t rootLength = tree.Path(side).size();
    // Worked with sample sizes: for a limit of 1000 and a root of 50, the folders take 1000 - 50 -
    // 1 - 6 = 943 bytes, and "/123456" brings the entry to 950. With the root and its separator
    // that is 1001. The folders alone end at 994 and fit, so only the last name goes over.
    const std::string entry = LongFolders(kMaxPathBytes - rootLength - 1 - 6) + "/" + "123456";
    ASSERT_EQ(rootLength + 1 + entry.size(), std::size_t{kMaxPathBytes} + 1);
    try {
        if (c.aFolder) {
            tree.Folder(side + "/" + entry);
        } else {
            // Its folders on both sides, so that the run reaches the file listing without a line.
            const std::string folders = entry.substr(0, entry.rfind('/'));
            tree.Folder("base/" + folders);
            tree.Folder("verify/" + folders);
            tree.File(side + "/" + entry, "x");
        }
    } catch (const std::runtime_error&) {
        // Wine keeps a Windows path within the host's PATH_MAX, its prefix included.
        if (kPathSeparator == '/') throw;
        GTEST_SKIP() << "the file system below cannot hold a path this long";
    }
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"));
    EXPECT_EQ(r.outcome, c.outcome);
    // Guards the index size() - 2 below.
    ASSERT_GE(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[r.lines.size() - 2], "PATH TOO LONG: " + tree.Path(side + "/" + entry));
    EXPECT_EQ(r.lines.back(), c.closing);
    // The run did not finish, so there is no total, even though a line was written about a
    // problem.
    EXPECT_EQ(r.totalErrors, -1);
}

// With --keep-going an entry beyond the platform's limit is named on a line of its own,
// counted as unreadable, and the run goes on: a changed file beside it is still reported.
TEST_P(PathTooLongTest, WithKeepGoingTheEntryIsNamedAndTheRunGoesOn) {
    const TooLongCase& c = GetParam();
    TempTree tree;
    const std::string side = c.onVerifySide ? "verify" : "base";
    // The two contents have the same length and differ in bytes, so this pair can be found bad
    // only by a comparison that takes place despite the entry that is too long.
    tree.File("base/changed", "old");
    tree.File("verify/changed", "new");
    const std::size_t rootLength = tree.Path(side).size();
    const std::string entry = LongFolders(kMaxPathBytes - rootLength - 1 - 6) + "/" + "123456";
    try {
        const std::string folders = entry.substr(0, entry.rfind('/'));
        tree.Folder("base/" + folders);
        tree.Folder("verify/" + folders);
        if (c.aFolder) {
            tree.Folder(side + "/" + entry);
        } else {
            tree.File(side + "/" + entry, "x");
        }
    } catch (const std::runtime_error&) {
        if (kPathSeparator == '/') throw;
        GTEST_SKIP() << "the file system below cannot hold a path this long";
    }
    std::vector<SeenLine> seen;
    const RunResult r = Verify(tree.Path("base"), tree.Path("verify"), {.keepGoing = true}, &seen);
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    std::vector<std::string> problems = ProblemLines(r);
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems,
              (std::vector<std::string>{"BAD FILE: " + tree.Path("verify/changed"),
                                        "PATH TOO LONG: " + tree.Path(side + "/" + entry)}))
        << r.report;
    // A file too long counts as unreadable and also as bad, giving 2 bad files together with
    // "changed". A folder counts only as unreadable, leaving 1 bad file. The total is 2 either
    // way: the unreadable file is not added a second time, the folder is added to the one bad
    // file.
    EXPECT_EQ(r.unreadableFiles, c.aFolder ? 0 : 1);
    EXPECT_EQ(r.unreadableFolders, c.aFolder ? 1 : 0);
    EXPECT_EQ(r.badFiles, c.aFolder ? 1 : 2);
    EXPECT_EQ(r.totalErrors, 2);
}

// The entry too long in the Verify tree alone, its counterpart in the shorter Base root fitting:
// neither it nor anything below it is missing.
TEST(PathTooLong, WithKeepGoingTheCounterpartOfAnEntryTooLongIsNeitherMissingNorCompared) {
    for (const bool aFolder : {false, true}) {
        TempTree tree;
        // The entry is measured for "verify", where it ends one byte over the limit. The root "b"
        // is five bytes shorter, so the same entry ends four bytes under it, and even with "/i"
        // added it still fits by two.
        const std::size_t rootLength = tree.Path("verify").size();
        const std::string entry = LongFolders(kMaxPathBytes - rootLength - 1 - 6) + "/" + "123456";
        try {
            for (const char* root : {"b", "verify"}) {
                // The root's name serves as the contents, "b" against "verify", so this pair
                // always differs.
                tree.File(std::string(root) + "/changed", root);
                tree.Folder(std::string(root) + "/" + entry.substr(0, entry.rfind('/')));
            }
            if (aFolder) {
                tree.File("b/" + entry + "/i", "x");  // fits: the Base root is shorter
                tree.Folder("verify/" + entry);
            } else {
                tree.File("b/" + entry, "x");
                tree.File("verify/" + entry, "x");
            }
        } catch (const std::runtime_error&) {
            if (kPathSeparator == '/') throw;
            GTEST_SKIP() << "the file system below cannot hold a path this long";
        }
        const RunResult r = Verify(tree.Path("b"), tree.Path("verify"), {.keepGoing = true});
        EXPECT_EQ(r.outcome, RunOutcome::Completed) << aFolder;
        std::vector<std::string> problems = ProblemLines(r);
        std::sort(problems.begin(), problems.end());
        EXPECT_EQ(problems,
                  (std::vector<std::string>{"BAD FILE: " + tree.Path("verify/changed"),
                                            "PATH TOO LONG: " + tree.Path("verify/" + entry)}))
            << aFolder << "\n"
            << r.report;
        // A completed run has no negative counters, so a sum of 0 means that each of the four is
        // 0.
        EXPECT_EQ(r.missingFiles + r.missingFolders + r.extraFiles + r.extraFolders, 0) << aFolder;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PathTooLongTest,
    ::testing::Values(TooLongCase{"BaseFile", false, false, RunOutcome::BasePathTooLong,
                                  "UNABLE TO VERIFY - A PATH IN Base Path IS TOO LONG ....."},
                      TooLongCase{"BaseFolder", false, true, RunOutcome::BasePathTooLong,
                                  "UNABLE TO VERIFY - A PATH IN Base Path IS TOO LONG ....."},
                      TooLongCase{"VerifyFile", true, false, RunOutcome::VerifyPathTooLong,
                                  "UNABLE TO VERIFY - A PATH IN Verify Path IS TOO LONG ....."},
                      TooLongCase{"VerifyFolder", true, true, RunOutcome::VerifyPathTooLong,
                                  "UNABLE TO VERIFY - A PATH IN Verify Path IS TOO LONG ....."}),
    [](const ::testing::TestParamInfo<TooLongCase>& info) { return std::string(info.param.name); });

}  // namespace
