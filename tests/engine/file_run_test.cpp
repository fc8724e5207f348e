// Runs of one path against another: classification, the file-to-file mode, the closing lines.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "file_compare.h"
#include "run_helper.h"
#include "run_summary.h"
#include "temp_tree.h"

namespace {

using Lines = std::vector<std::string>;

struct PathCase {
    const char* name;
    const char* base;  // relative to the fixture, "" for an empty path
    const char* verify;
    bool quick;
    RunOutcome outcome;
    // The marker {V} stands for the Verify Path, which is not known until the temporary tree
    // exists; the test body puts it in.
    Lines lines;  // the report after the begin line
    // In the table, a run refused before comparing has -1 for the first two, which tells "not
    // counted" from "none found", and 0 for the last two.
    int badFiles, totalErrors, filesVerified, baseFileCount;
};

// Fixture: same, same-copy (equal), late (differs at byte 15,001), other (differs at 1),
// a folder and a dangling link; false when the link could not be made.
bool MakeFixture(TempTree& tree) {
    tree.PatternFile("same", 70000);
    tree.PatternFile("same-copy", 70000);
    tree.PatternFile("late", 70000, 15000);
    tree.PatternFile("other", 70000, 0);
    tree.Folder("folder");
    tree.Folder("folder2");
    // The link is made last, so the other entries are in place even where links are not possible,
    // and the cases that do not need it can still run.
    return tree.Link("dangling", "nowhere");
}

class FileRunTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileRunTest, ReportsAndCountsAsAFrontEndSeesIt) {
    const PathCase& c = GetParam();
    TempTree tree;
    // Only the case that names the link is skipped; a failed link does not matter to the others.
    if (!MakeFixture(tree) && std::string(c.verify) == "dangling") {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    // An empty name stays an empty string, so EmptyBase hands the run a truly empty path and not
    // one built under the tree's root.
    auto path = [&](const char* rel) { return *rel == '\0' ? std::string() : tree.Path(rel); };
    // The report names the Verify Path as given.
    Lines expected{"Begin Verify - (TIME) ....."};
    // The line is taken by value because the parameters belong to the test suite: the marker is
    // replaced in the copy, and the table keeps it.
    for (std::string line : c.lines) {
        const std::size_t at = line.find("{V}");
        if (at != std::string::npos) line.replace(at, 3, path(c.verify));
        expected.push_back(line);
    }
    const RunResult r = Verify(path(c.base), path(c.verify), {.quick = c.quick});
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(r.badFiles, c.badFiles);
    EXPECT_EQ(r.totalErrors, c.totalErrors);
    EXPECT_EQ(r.filesVerified, c.filesVerified);
    EXPECT_EQ(r.baseFileCount, c.baseFileCount);
    // None of these cases gets as far as comparing folders, not even those that name one, so the
    // missing and extra counters stay at -1 in completed and refused runs alike.
    EXPECT_EQ(r.missingFolders, -1);
    EXPECT_EQ(r.extraFolders, -1);
    EXPECT_EQ(r.missingFiles, -1);
    EXPECT_EQ(r.extraFiles, -1);
    EXPECT_EQ(r.baseFolderCount, 0);
    EXPECT_EQ(r.foldersVerified, 0);
    // The report itself is checked here, as its line ends are not part of the strings in r.lines.
    EXPECT_EQ(r.report.substr(r.report.size() - 2), "\r\n");
}

const RunOutcome kDone = RunOutcome::Completed;
const char kComplete[] = "VERIFICATION COMPLETE - (TIME) .....";
// This note comes just before the closing line of a completed quick run, so a report without bad
// files is not taken for a full comparison.
const char kQuickNote[] =
    "NOTE: QUICK CHECK: ONLY THE SIZES AND THE FIRST 10000 BYTES OF EACH FILE WERE COMPARED .....";
const char kBad[] = "BAD FILE: {V}";

// The pair same and late appears twice: its difference at byte 15,001 is a bad file in a full run,
// but lies past the first 10,000 bytes and goes unseen in a quick one. With both paths missing the
// Base Path is the one reported, and a file against a folder gives the same line in either order.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FileRunTest,
    ::testing::Values(
        PathCase{"Identical", "same", "same-copy", false, kDone, {kComplete}, 0, 0, 1, 1},
        PathCase{"Different", "same", "other", false, kDone, {kBad, kComplete}, 1, 1, 1, 1},
        PathCase{"LateDifference", "same", "late", false, kDone, {kBad, kComplete}, 1, 1, 1, 1},
        PathCase{"QuickHidesALateDifference",
                 "same",
                 "late",
                 true,
                 kDone,
                 {kQuickNote, kComplete},
                 0,
                 0,
                 1,
                 1},
        PathCase{"MissingBase",
                 "missing",
                 "same",
                 false,
                 RunOutcome::BasePathUnreadable,
                 {"UNABLE TO OPEN Base Path ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"EmptyBase",
                 "",
                 "same",
                 false,
                 RunOutcome::BasePathUnreadable,
                 {"UNABLE TO OPEN Base Path ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"BothMissing",
                 "missing",
                 "missing2",
                 false,
                 RunOutcome::BasePathUnreadable,
                 {"UNABLE TO OPEN Base Path ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"MissingVerify",
                 "same",
                 "missing",
                 false,
                 RunOutcome::VerifyPathUnreadable,
                 {"UNABLE TO OPEN Verify Path ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"FileAgainstFolder",
                 "same",
                 "folder",
                 false,
                 RunOutcome::KindMismatch,
                 {"UNABLE TO VERIFY a File against a Disk or Folder ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"FolderAgainstFile",
                 "folder",
                 "same",
                 false,
                 RunOutcome::KindMismatch,
                 {"UNABLE TO VERIFY a File against a Disk or Folder ....."},
                 -1,
                 -1,
                 0,
                 0},
        PathCase{"UnopenableVerify",
                 "same",
                 "dangling",
                 false,
                 RunOutcome::VerifyPathUnreadable,
                 {"UNABLE TO OPEN Verify Path ....."},
                 -1,
                 -1,
                 0,
                 0}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A socket bound at `path`, left in place when the descriptor is closed.
bool MakeSocket(const std::string& path) {
    // Zeroing the whole address also provides the terminator after the path, since copy() below
    // does not write one.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too, because one byte must remain for the terminating
    // zero. With an array of 108 bytes, 107 characters is the longest path that fits.
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The descriptor is closed whether or not bind succeeded. Closing does not remove the name
    // that bind made in the file system, and that name is what the test needs.
    close(fd);
    return bound;
}

TEST(FileRun, CharacterDevicesFifosAndSocketsGivenAsPathsAreNeverIdentical) {
    // They hold no fixed bytes: /dev/null against /dev/zero must not pass, nor a FIFO be read.
    TempTree tree;
    tree.PatternFile("file", 100);
    // Fatal checks, because the table below is meaningless if the FIFO or the socket does not
    // exist.
    ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0644), 0);
    ASSERT_TRUE(MakeSocket(tree.Path("socket")));
    const std::string file = tree.Path("file"), fifo = tree.Path("fifo"),
                      sock = tree.Path("socket"), missing = tree.Path("missing");
    const char* const kBase = "UNABLE TO OPEN Base Path .....";
    const char* const kVerify = "UNABLE TO OPEN Verify Path .....";
    struct Refusal {
        std::string base, verify;
        const char* line;
        const char* kind;  // what the refused path is; "" when it does not exist
    };
    // The pairs cover each kind on the Base side and on the Verify side. A socket given as both
    // paths is still refused, so naming the same path twice does not make it identical.
    const Refusal refusals[] = {
        {"/dev/null", "/dev/zero", kBase, "a character device"},
        {"/dev/zero", file, kBase, "a character device"},
        {file, "/dev/null", kVerify, "a character device"},
        {fifo, file, kBase, "a FIFO"},
        {file, fifo, kVerify, "a FIFO"},
        {sock, sock, kBase, "a socket"},
        {file, sock, kVerify, "a socket"},
        {"/dev/null", missing, kBase, "a character device"},  // the Base Path is told first
        {missing, "/dev/null", kBase, ""},
        {fifo, tree.root(), kBase, "a FIFO"},  // refused before any file-against-folder test
    };
    for (const Refusal& c : refusals) {
        // The rows share the same checks, so the trace names the pair in a failure message.
        SCOPED_TRACE(c.base + " against " + c.verify);
        std::vector<SeenLine> seen;
        const RunResult r = Verify(c.base, c.verify, {}, &seen);
        EXPECT_EQ(r.lines, (Lines{"Begin Verify - (TIME) .....", c.line}));
        // This has to be fatal: back() on an empty vector is undefined. The last line seen is the
        // refusal, which carries the kind of the path refused.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().refusedKind, c.kind);
        EXPECT_EQ(r.badFiles, -1);
        EXPECT_EQ(r.baseFileCount, 0);
        // Zero bytes show that the refusal came before any content was compared.
        EXPECT_EQ(r.bytesCompared, 0.0);
    }
}
#endif

TEST(FileRun, TotalBytesIsTheBaseSizeCappedInQuickMode) {
    TempTree tree;
    tree.PatternFile("a", 70000);
    tree.PatternFile("b", 70000);
    RunResult r = Verify(tree.Path("a"), tree.Path("b"));
    EXPECT_EQ(r.totalBytes, 70000.0);
    // The estimate exceeds the bytes to compare by 200,000 here, so workEstimate and totalBytes
    // are not interchangeable.
    EXPECT_EQ(r.workEstimate, 270000.0);
    EXPECT_EQ(r.bytesCompared, 70000.0);
    r = Verify(tree.Path("a"), tree.Path("b"), {.quick = true});
    // The smaller of 70,000 and the quick limit of 10,000 is taken, and the bytes compared reach
    // exactly that total, as they did in the full run.
    EXPECT_EQ(r.totalBytes, 10000.0);
    EXPECT_EQ(r.bytesCompared, 10000.0);
}

TEST(FileRun, AStopDuringTheComparisonEndsWithoutAVerdict) {
    TempTree tree;
    tree.PatternFile("a", 400000);
    tree.PatternFile("b", 400000);
    // The stop is raised from inside the run by a hook, so it arrives at a fixed point without a
    // second thread or any timing. The byte count below confirms this: exactly one full block was
    // compared.
    verifyState().beforeStopTest = [] { verifyState().stopRequested.store(1); };
    const RunResult r = Verify(tree.Path("a"), tree.Path("b"));
    // The hook lives in the shared record and would stop later runs as well if it stayed set.
    verifyState().beforeStopTest = nullptr;
    EXPECT_EQ(r.outcome, RunOutcome::StoppedByUser);
    EXPECT_EQ(r.lines,
              (Lines{"Begin Verify - (TIME) .....", "VERIFICATION TERMINATED BY USER ....."}));
    // The file was begun but not finished, so it counts in comparingFiles and not in
    // filesVerified. Bad files stand at 0, while the error total stays at -1 because the run did
    // not complete.
    EXPECT_EQ(r.filesVerified, 0);
    EXPECT_EQ(r.badFiles, 0);
    EXPECT_EQ(r.totalErrors, -1);
    EXPECT_EQ(r.comparingFiles, 1);
    EXPECT_EQ(r.bytesCompared, static_cast<double>(kFullBlockBytes));
}

TEST(FileRun, AStopAfterADifferenceKeepsTheBadFileLine) {
    TempTree tree;
    tree.PatternFile("a", 400000);
    // Offset 5 is in the first block, the one compared before the stop takes effect. The
    // difference is therefore reported and counted, yet the run still closes as terminated and
    // leaves the error total at -1.
    tree.PatternFile("b", 400000, 5);
    verifyState().beforeStopTest = [] { verifyState().stopRequested.store(1); };
    const RunResult r = Verify(tree.Path("a"), tree.Path("b"));
    verifyState().beforeStopTest = nullptr;
    EXPECT_EQ(r.lines, (Lines{"Begin Verify - (TIME) .....", "BAD FILE: " + tree.Path("b"),
                              "VERIFICATION TERMINATED BY USER ....."}));
    EXPECT_EQ(r.badFiles, 1);
    EXPECT_EQ(r.totalErrors, -1);
}

}  // namespace

namespace {

// The summary line of the run just ended, as the command line prints it.
std::string SummaryLine() {
    // The formatter is given no run, just a buffer, so the line describes whatever run ended last;
    // call this before starting another. The returned string is a copy that outlives the buffer.
    char line[kSummaryLineCapacity];
    FormatSummaryLine(line);
    return line;
}

TEST(FileRun, TheSummaryOfATwoFileRunLeavesOutTheFolderCountersAndThatOfAFolderRunDoesNot) {
    TempTree tree;
    tree.File("base/a", "a");
    tree.File("verify/a", "a");
    tree.File("base/d/b", "b");
    tree.File("verify/d/b", "b");
    // The result is not needed, as the summary is formed from the state the run leaves behind.
    Verify(tree.Path("base/a"), tree.Path("verify/a"));
    // rfind with position 0 can match at the start alone, so this tests the beginning of the line
    // and leaves the later counters open.
    EXPECT_EQ(SummaryLine().rfind("base folders -, folders verified -, ", 0), 0u) << SummaryLine();
    Verify(tree.Path("base"), tree.Path("verify"));
    // The one folder counted is d: the base folder itself is not included.
    EXPECT_EQ(SummaryLine().rfind("base folders 1, folders verified 1, ", 0), 0u) << SummaryLine();
    // A run that ends before it has compared anything is no two-file run either.
    Verify(tree.Path("missing"), tree.Path("verify/a"));
    // Zeros, not dashes, and not the 1 and 1 of the folder run before: the refused run started its
    // counters afresh and was not marked as a two-file run, although its Verify Path is a file.
    EXPECT_EQ(SummaryLine().rfind("base folders 0, folders verified 0, ", 0), 0u) << SummaryLine();
}

}  // namespace
