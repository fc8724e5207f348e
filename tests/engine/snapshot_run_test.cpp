// Snapshot runs (every Base file hashed into a checksum line, in the run's file order) and
// against runs (a tree verified against a list, with the lines of a tree run).
#include "snapshot_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "checksum_list.h"
#include "fault_injection.h"
#include "file_system.h"
#include "run_helper.h"
#include "temp_tree.h"

namespace {

using Lines = std::vector<std::string>;
// What a snapshot run handed out; the sinks are called on the run's thread.
std::mutex sinkLock;
std::string listText;
Lines unreadable;

int CollectLine(const char* line, std::size_t length) {
    std::lock_guard<std::mutex> guard(sinkLock);
    listText.append(line, length);
    return 0;
}

void CollectUnreadable(const char* path, int error) {
    std::lock_guard<std::mutex> guard(sinkLock);
    unreadable.push_back(std::string(path) + ": " + std::to_string(error));
}

RunResult Snapshot(const std::string& path, bool keepGoing = false) {
    listText.clear();
    unreadable.clear();
    return Verify(path, "",
                  {.keepGoing = keepGoing,
                   .mode = RunMode::Snapshot,
                   .checksumLineSink = CollectLine,
                   .unreadableObserver = CollectUnreadable});
}

RunResult Against(const std::string& listed, const std::string& path, bool fromDevice = false,
                  bool keepGoing = false) {
    ChecksumList list;
    ChecksumListProblem problem;
    if (!ParseChecksumList(listed, list, problem)) {
        ADD_FAILURE() << problem.line << ": " << problem.what;
        return {};
    }
    return Verify("", path,
                  {.fromDevice = fromDevice,
                   .keepGoing = keepGoing,
                   .mode = RunMode::Against,
                   .list = &list});
}

// The paths of a list's lines, in order.
Lines ListedPaths(const std::string& text) {
    Lines paths;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        paths.push_back(text.substr(at + 66, end - at - 66));
        at = end + 1;
    }
    return paths;
}

// The files below `root` in the order a run collects them: the root's, then folder by folder,
// breadth first, each folder's in the order the system lists them.
Lines FilesInRunOrder(const std::string& root) {
    Lines files;
    Lines folders{""};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i];
        for (const auto& item : std::filesystem::directory_iterator(root + "/" + folder)) {
            std::string rel = folder;
            if (!rel.empty()) rel += '/';
            rel += item.path().filename().string();
            (item.is_directory() ? folders : files).push_back(rel);
        }
    }
    return files;
}

class SnapshotRun : public ::testing::Test {
  protected:
    void TearDown() override { verifyState().mode.store(RunMode::Compare); }
    TempTree tree;
};

TEST_F(SnapshotRun, RecordsEveryFileInTheRunsFileOrderButNoFolder) {
    WriteSide(tree, "t",
              {{"top", "abc"},
               {"docs/a", "1"},
               {"docs/2001/b", "2"},
               {"empty/", ""},
               {"only/folders/", ""},
               {"music/c", "3"}});
    const RunResult r = Snapshot(tree.Path("t"));
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    EXPECT_EQ(r.lines.size(), 2u);  // begin and closing line
    EXPECT_EQ(r.baseFolderCount, 6);
    EXPECT_EQ(r.baseFileCount, 4);
    EXPECT_EQ(r.filesVerified, 4);
    EXPECT_EQ(r.badFiles, 0);
    EXPECT_EQ(r.bytesCompared, 6.0);
    // The run's file order: the root's files, then folder by folder, breadth first.
    const Lines expected = FilesInRunOrder(tree.Path("t"));
    EXPECT_EQ(ListedPaths(listText), expected);
    EXPECT_EQ(expected.front(), "top");
    EXPECT_EQ(expected.back(), "docs/2001/b");
    EXPECT_NE(
        listText.find("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  top\n"),
        std::string::npos);
}

TEST_F(SnapshotRun, UnreadableFilesAreNamedAndTheOthersStillRecorded) {
    verifyState().runThreads.store(1);  // the files are opened in the run's order
    WriteSide(tree, "t", {{"a", "1"}, {"z", "2"}});
    const Lines order = FilesInRunOrder(tree.Path("t"));
    platform::InjectFault(platform::FaultCall::Open, 1, EIO);  // the first file's opening fails
    const RunResult r = Snapshot(tree.Path("t"));
    platform::ClearFault();
    verifyState().runThreads.store(0);
    ASSERT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.totalErrors, 1);
    EXPECT_EQ(ListedPaths(listText), (Lines{order[1]}));
    EXPECT_EQ(unreadable, (Lines{tree.Path("t") + platform::kPathSeparator + order[0] + ": " +
                                 std::to_string(EIO)}));
}

// A file whose path is longer than the platform names ends a snapshot; with --keep-going it is
// named on a line of its own, counted as unreadable, and the other files are still recorded.
TEST_F(SnapshotRun, WithKeepGoingAPathTooLongIsNamedAndTheOthersStillRecorded) {
    WriteSide(tree, "t", {{"a", "1"}});
    std::string deep = tree.Path("t");
    std::string relative;
    while (deep.size() + 201 <= std::size_t{platform::kMaxPathBytes}) {
        relative += (relative.empty() ? "" : "/") + std::string(200, 'd');
        deep += "/" + std::string(200, 'd');
    }
    const std::string tooLong = relative + "/" + std::string(220, 'f');
    try {
        tree.File("t/" + tooLong, "x");
    } catch (const std::runtime_error&) {
        if (platform::kPathSeparator == '/') throw;
        GTEST_SKIP() << "the file system below cannot hold a path this long";
    }
    ASSERT_EQ(Snapshot(tree.Path("t")).outcome, RunOutcome::BasePathTooLong);
    const RunResult r = Snapshot(tree.Path("t"), true);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
    std::string shown = tree.Path("t") + "/" + tooLong;
    for (char& c : shown) c = c == '\\' ? '/' : c;
    EXPECT_EQ(ProblemLines(r), (Lines{"PATH TOO LONG: " + shown}));
    EXPECT_EQ(ListedPaths(listText), (Lines{"a"}));
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.unreadableFiles, 1);
    EXPECT_EQ(r.totalErrors, 1);
}

// The format has no line for an entry without data: it is counted in a note, not a fault.
TEST_F(SnapshotRun, EntriesWithoutDataAreLeftOutInOneNote) {
    WriteSide(tree, "t", {{"a", "1"}, {"sub/z", "2"}});
    if (!tree.Link("t/dangling", "nowhere") || !tree.Fifo("t/sub/fifo")) {
        GTEST_SKIP() << "links or FIFOs cannot be made here";
    }
    const RunResult r = Snapshot(tree.Path("t"));
    ASSERT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.badFiles, 0);
    EXPECT_EQ(r.totalErrors, 0);
    Lines listed = ListedPaths(listText);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Lines{"a", "sub/z"}));
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(r.lines, (Lines{"Begin Snapshot - (TIME) .....",
                              "NOTE: 2 ENTRIES OF Path HOLD NO DATA, NOT RECORDED .....",
                              "SNAPSHOT COMPLETE - (TIME) ....."}));
}

TEST_F(SnapshotRun, APathThatIsNotAFolderIsNotSnapshot) {
    tree.File("file", "x");
    EXPECT_EQ(Snapshot(tree.Path("file")).outcome, RunOutcome::KindMismatch);
    EXPECT_EQ(Snapshot(tree.Path("missing")).outcome, RunOutcome::BasePathUnreadable);
    EXPECT_EQ(listText, "");
}

TEST_F(SnapshotRun, AStopWritesNoLineForTheFileItCutShort) {
    verifyState().runThreads.store(1);
    WriteSide(tree, "t", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    static int tests;
    tests = 0;
    // Stop tests of a snapshot of three small files: one per folder entry (none here), then
    // one before each file's turn and one after its hash, before its line is written. Stop
    // after the second file's hash: it is counted, but its line is not written.
    verifyState().beforeStopTest = [] {
        if (++tests == 4) verifyState().stopRequested.store(1);
    };
    const RunResult r = Snapshot(tree.Path("t"));
    verifyState().beforeStopTest = nullptr;
    verifyState().runThreads.store(0);
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(ListedPaths(listText).size(), 1u);
    EXPECT_EQ(r.filesVerified, 2);
}

// A tree of folders with files at every depth, for the runs that hash while it is listed.
TreeData FilesInFolders() {
    TreeData items;
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::to_string(i);
        items.push_back({"f" + name, name});
        items.push_back({"d" + std::to_string(i % 5) + "/e" + std::to_string(i % 3) + "/g" + name,
                         std::string(static_cast<std::size_t>(i) * 1000, 'x')});
    }
    return items;
}

// On several threads the files are hashed while the tree is still listed, and taken in order.
TEST_F(SnapshotRun, OnSeveralThreadsAnUnreadableFileKeepsTheOthersInTheRunsOrder) {
    verifyState().runThreads.store(4);
    WriteSide(tree, "t", FilesInFolders());
    const Lines order = FilesInRunOrder(tree.Path("t"));
    platform::InjectFault(platform::FaultCall::Open, 30, EIO);  // one file, whichever opens 30th
    const RunResult r = Snapshot(tree.Path("t"));
    platform::ClearFault();
    verifyState().runThreads.store(0);
    ASSERT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.filesVerified, 80);
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.unreadableFiles, 1);
    ASSERT_EQ(unreadable.size(), 1u);
    const std::string prefix = tree.Path("t") + platform::kPathSeparator;
    const std::string failed =
        unreadable[0].substr(prefix.size(), unreadable[0].rfind(": ") - prefix.size());
    EXPECT_EQ(unreadable[0], prefix + failed + ": " + std::to_string(EIO));
    Lines expected = order;
    expected.erase(std::find(expected.begin(), expected.end(), failed));
    EXPECT_EQ(ListedPaths(listText), expected);
}

// A stop while the tree is listed ends the run before any line, however far the hashing got.
TEST_F(SnapshotRun, OnSeveralThreadsAStopWhileListingWritesNoLine) {
    verifyState().runThreads.store(4);
    WriteSide(tree, "t", FilesInFolders());
    static std::atomic<int> tests;
    tests.store(0);
    // The first stop tests come from the listing of the root's folders (and from the hashing
    // of its files between their blocks); every folder is listed before any line is written.
    verifyState().beforeStopTest = [] {
        if (tests.fetch_add(1) == 2) verifyState().stopRequested.store(1);
    };
    const RunResult r = Snapshot(tree.Path("t"));
    verifyState().beforeStopTest = nullptr;
    verifyState().runThreads.store(0);
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(listText, "");
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(r.filesVerified, 0);
}

// A folder that cannot be listed ends the run before any line, though the files of the folders
// listed before it were being hashed.
TEST_F(SnapshotRun, OnSeveralThreadsAFolderThatCannotBeListedWritesNoLine) {
    verifyState().runThreads.store(4);
    WriteSide(tree, "t", FilesInFolders());
    platform::InjectFault(platform::FaultCall::List, 0, 0);
    Snapshot(tree.Path("t"));
    const long calls = platform::FaultCallCount(platform::FaultCall::List);
    platform::InjectFault(platform::FaultCall::List, calls - 2, EIO);  // late in the listing
    const RunResult r = Snapshot(tree.Path("t"));
    platform::ClearFault();
    verifyState().runThreads.store(0);
    EXPECT_EQ(r.outcome, RunOutcome::BasePathUnreadable);
    EXPECT_EQ(listText, "");
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(r.unreadableFolders, 1);
}

// An against run of a snapshot of `base` over `copy` gives exactly the lines and counters of
// a tree run of base against copy.
struct AgainstCase {
    const char* name;
    TreeData base;
    TreeData copy;
    Lines problems;
};

class AgainstRunTest : public ::testing::TestWithParam<AgainstCase> {
  protected:
    void TearDown() override {
        verifyState().mode.store(RunMode::Compare);
        verifyState().runThreads.store(0);
    }
};

TEST_P(AgainstRunTest, GivesTheLinesOfATreeRun) {
    const AgainstCase& c = GetParam();
    TempTree tree;
    if (std::string(c.name) == "CaseTwinOnlyInTheCopy" && !tree.NamesKeepCase()) {
        GTEST_SKIP() << "names that differ by case alone are one name here";
    }
    WriteSide(tree, "base", c.base);
    WriteSide(tree, "copy", c.copy);
    ASSERT_EQ(Snapshot(tree.Path("base")).outcome, RunOutcome::Completed);
    const std::string list = listText;
    const RunResult treeRun = Verify(tree.Path("base"), tree.Path("copy"));
    // On one thread every file is hashed in its pair's turn; on several, while the copy is
    // listed, and again in its turn when its pair is not the listed entry of its own path.
    for (const auto& [fromDevice, threads] :
         {std::pair{false, 0}, {true, 0}, {false, 1}, {false, 4}}) {
        verifyState().runThreads.store(threads);
        const RunResult r = Against(list, tree.Path("copy"), fromDevice);
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
        EXPECT_EQ(r.lines.back(), "VERIFICATION COMPLETE - (TIME) .....");
        EXPECT_EQ(ProblemLines(r, tree.Path("copy")), c.problems);
        EXPECT_EQ(ProblemLines(treeRun, tree.Path("copy")), c.problems);
        EXPECT_EQ(r.missingFolders, treeRun.missingFolders);
        EXPECT_EQ(r.extraFolders, treeRun.extraFolders);
        EXPECT_EQ(r.missingFiles, treeRun.missingFiles);
        EXPECT_EQ(r.extraFiles, treeRun.extraFiles);
        EXPECT_EQ(r.badFiles, treeRun.badFiles);
        EXPECT_EQ(r.totalErrors, treeRun.totalErrors);
        EXPECT_EQ(r.baseFileCount, treeRun.baseFileCount);
        EXPECT_EQ(r.filesVerified, treeRun.filesVerified);
    }
}

// One file or folder in each place, so that the order of the lines does not depend on the
// order in which the system lists a folder.
const TreeData kTree = {{"top", "top"}, {"docs/a", "a"}, {"docs/2001/b", "b"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, AgainstRunTest,
    ::testing::Values(
        AgainstCase{"Identical", kTree, kTree, {}},
        AgainstCase{"ChangedByte",
                    kTree,
                    {{"top", "top"}, {"docs/a", "a"}, {"docs/2001/b", "B"}},
                    {"BAD FILE: V/docs/2001/b"}},
        AgainstCase{"SameSizeLastByte",
                    {{"f", std::string(70000, 'x') + "a"}},
                    {{"f", std::string(70000, 'x') + "b"}},
                    {"BAD FILE: V/f"}},
        AgainstCase{"MissingFile",
                    kTree,
                    {{"top", "top"}, {"docs/2001/b", "b"}},
                    {"MISSING FILE: V/docs/a"}},
        AgainstCase{"ExtraFile",
                    kTree,
                    {{"top", "top"}, {"docs/a", "a"}, {"docs/2001/b", "b"}, {"docs/2001/new", "n"}},
                    {"EXTRA FILE: V/docs/2001/new"}},
        AgainstCase{"ExtraFolder",
                    kTree,
                    {{"top", "top"}, {"docs/a", "a"}, {"docs/2001/b", "b"}, {"docs/2001/x/y", "y"}},
                    {"EXTRA FOLDER: V/docs/2001/x", "EXTRA FILE: V/docs/2001/x/y"}},
        AgainstCase{"MissingFolders",
                    kTree,
                    {{"top", "top"}},
                    {"MISSING FOLDER: V/docs", "MISSING FOLDER: V/docs/2001",
                     "MISSING FILE: V/docs/a", "MISSING FILE: V/docs/2001/b"}},
        AgainstCase{"CaseOnlyRename",
                    kTree,
                    {{"top", "top"}, {"DOCS/A", "a"}, {"DOCS/2001/b", "b"}},
                    {"NOTE: NAME DIFFERS IN CASE: V/DOCS", "NOTE: NAME DIFFERS IN CASE: V/DOCS/A"}},
        AgainstCase{"CaseOnlyRenameAndChange",
                    kTree,
                    {{"top", "top"}, {"DOCS/A", "x"}, {"DOCS/2001/b", "b"}},
                    {"NOTE: NAME DIFFERS IN CASE: V/DOCS", "NOTE: NAME DIFFERS IN CASE: V/DOCS/A",
                     "BAD FILE: V/DOCS/A"}},
        AgainstCase{
            "CaseTwinOnlyInTheCopy", {{"a", "1"}}, {{"a", "1"}, {"A", "2"}}, {"EXTRA FILE: V/A"}},
        AgainstCase{"FileWhereTheCopyHasAFolder",
                    {{"x", "file"}},
                    {{"x/in", "i"}},
                    {"EXTRA FOLDER: V/x", "MISSING FILE: V/x", "EXTRA FILE: V/x/in"}}),
    [](const ::testing::TestParamInfo<AgainstCase>& info) { return std::string(info.param.name); });

class AgainstRun : public SnapshotRun {};

TEST_F(AgainstRun, FoldersWithoutFilesAreNeitherRecordedNorExtra) {
    WriteSide(tree, "t", {{"a", "1"}, {"empty/", ""}, {"deep/er/", ""}});
    ASSERT_EQ(Snapshot(tree.Path("t")).outcome, RunOutcome::Completed);
    const RunResult r = Against(listText, tree.Path("t"));
    EXPECT_EQ(r.lines.size(), 2u) << r.report;
    EXPECT_EQ(r.extraFolders, 0);
    EXPECT_EQ(r.totalErrors, 0);
}

TEST_F(AgainstRun, AFileThatCannotBeReadIsBad) {
    WriteSide(tree, "t", {{"a", "1"}});
    ASSERT_EQ(Snapshot(tree.Path("t")).outcome, RunOutcome::Completed);
    std::filesystem::remove(tree.Path("t/a"));
    if (!tree.Link("t/a", "nowhere")) GTEST_SKIP() << "symbolic links cannot be made here";
    const RunResult r = Against(listText, tree.Path("t"));
    EXPECT_EQ(ProblemLines(r, tree.Path("t")), (Lines{"BAD FILE: V/a"}));
}

// On several threads the listed files are hashed while the copy is still listed.
TEST_F(AgainstRun, OnSeveralThreadsAFileThatCannotBeReadIsBadWithItsReason) {
    WriteSide(tree, "t", FilesInFolders());
    ASSERT_EQ(Snapshot(tree.Path("t")).outcome, RunOutcome::Completed);
    verifyState().runThreads.store(4);
    platform::InjectFault(platform::FaultCall::Open, 30, EIO);  // one file, whichever opens 30th
    const RunResult r = Against(listText, tree.Path("t"));
    platform::ClearFault();
    verifyState().runThreads.store(0);
    ASSERT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(r.filesVerified, 80);
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.unreadableFiles, 1);
    const Lines problems = ProblemLines(r, tree.Path("t"));
    ASSERT_EQ(problems.size(), 1u) << r.report;
    EXPECT_EQ(problems[0].rfind("BAD FILE: V/", 0), 0u) << problems[0];
}

TEST_F(AgainstRun, ListedFoldersComeShallowestFirst) {
    // The list names a deep file first; its folders are still missing from the top down.
    const std::string hex(64, '0');
    const std::string list = hex + "  x/y/z/f\n" + hex + "  w/g\n";
    WriteSide(tree, "t", {});
    const RunResult r = Against(list, tree.Path("t"));
    EXPECT_EQ(ProblemLines(r, tree.Path("t")),
              (Lines{"MISSING FOLDER: V/x", "MISSING FOLDER: V/w", "MISSING FOLDER: V/x/y",
                     "MISSING FOLDER: V/x/y/z", "MISSING FILE: V/x/y/z/f", "MISSING FILE: V/w/g"}));
    EXPECT_EQ(r.baseFolderCount, 4);
    EXPECT_EQ(r.missingFolders, 4);
}

TEST_F(AgainstRun, APathThePlatformCannotNameInTheCopyEndsTheRun) {
    // 21 names of 200 bytes: beyond the 4,095 bytes of a path under any root.
    std::string path(200, 'n');
    for (int i = 1; i < 21; ++i) path.append("/").append(200, 'n');
    const std::string hex(64, '0');
    const std::string list = hex + "  " + std::string(300, 'm') + "\n" + hex + "  " + path + "\n";
    WriteSide(tree, "t", {});
    const RunResult r = Against(list, tree.Path("t"));
    EXPECT_EQ(r.outcome, RunOutcome::BasePathTooLong);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1], "PATH TOO LONG: " + tree.Path("t") + "/" + path);
    EXPECT_EQ(r.lines[2], "UNABLE TO VERIFY - A PATH IN Base Path IS TOO LONG .....");

    // With --keep-going the path is named, counted as unreadable, and the run goes on.
    const RunResult going = Against(list, tree.Path("t"), false, true);
    EXPECT_EQ(going.outcome, RunOutcome::Completed);
    EXPECT_EQ(ProblemLines(going, tree.Path("t")),
              (Lines{"PATH TOO LONG: V/" + path, "MISSING FILE: V/" + std::string(300, 'm')}));
    EXPECT_EQ(going.unreadableFiles, 1);
    EXPECT_EQ(going.missingFiles, 1);
    EXPECT_EQ(going.totalErrors, 2);
}

}  // namespace
