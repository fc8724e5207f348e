// The results store and its view: the rows a run's events make, the counts, the filters, the
// order by each column and a view that follows a run as its rows come.
#include "results_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "run_start.h"
#include "temp_tree.h"

namespace {

using results::ResultCategory;
using results::ResultColumn;
using results::ResultFilter;
using results::ResultRow;
using results::ResultsStore;
using results::ResultsView;

// The category's number is the position of its bit, so masks can be joined with | and turned round
// with ~ to mean every category but one.
unsigned Only(ResultCategory category) { return 1u << static_cast<int>(category); }

// A full path with '/' between its names, as the tests write them; on Windows the store joins
// a root and its entry with '\\'.
std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Reads through Row in the view's own order, so comparing the result checks the filter and the
// sort at once.
std::vector<std::string> Paths(const ResultsView& view) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < view.Size(); ++i) paths.push_back(view.Row(i).path);
    return paths;
}

// A run on a fixture with a missing and an extra folder and file, a file that differs and one
// whose size differs: every row as the view shows it.
TEST(ResultsStore, TheRowsOfARunOnAFixtureWithEveryKind) {
    TempTree base, copy;
    base.Folder("gone");
    base.File("lost.txt", "l");
    copy.Folder("new");
    copy.File("added.txt", "a");
    // Both files are 5000 bytes long, so only their data can tell them apart; it first differs at
    // 1234, the offset the expected row names.
    base.PatternFile("same-size.bin", 5000, -1);
    copy.PatternFile("same-size.bin", 5000, 1234);
    // The five bytes of the copy equal the first five of base, so the row's reason must come from
    // the sizes, 10 against 5.
    base.File("shorter.txt", "0123456789");
    copy.File("shorter.txt", "01234");

    ResultsStore store;
    // The store is the run's sink and takes its events directly. The fixture holds six problems
    // and each needs its row, so the run has to go on after the first.
    const RunRequest request{.basePath = base.root().c_str(),
                             .verifyPath = copy.root().c_str(),
                             .keepGoing = true,
                             .threads = 1,
                             .sink = &store};
    ASSERT_TRUE(StartRun(request));
    // The rows are read only once the run has ended; before that the list could still be growing.
    ASSERT_TRUE(AwaitRunEnd(std::chrono::minutes(2)));

    ResultsView view(store);
    // Sorting by path makes the expected list independent of the order in which the run reports
    // its problems; false asks for the ascending order.
    view.SortBy(ResultColumn::Path, false);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < view.Size(); ++i) {
        const ResultRow row = view.Row(i);
        // Notes are left out, so the list below holds whatever the run remarks on besides its
        // problems.
        if (row.category == ResultCategory::Notes) continue;
        std::vector<std::string> cells{results::CategoryName(row.category)};
        // The category's name comes first, then the columns in the order of their numbers, which
        // makes seven cells for a row.
        for (int c = 0; c < results::kResultColumns; ++c) {
            cells.push_back(results::ColumnText(row, static_cast<ResultColumn>(c)));
        }
        rows.push_back(cells);
        // Each item's full paths are those of the trees that hold it.
        const bool inBase =
            row.kind != std::string("Extra file") && row.kind != std::string("Extra folder");
        const bool inVerify =
            row.kind != std::string("Missing file") && row.kind != std::string("Missing folder");
        // The side that lacks an item must show an empty path, not one where the item would be:
        // "gone" has a base path and no verify path.
        EXPECT_EQ(Slashed(row.basePath), inBase ? base.Path(row.path) : "") << row.path;
        EXPECT_EQ(Slashed(row.verifyPath), inVerify ? copy.Path(row.path) : "") << row.path;
    }
    // In ascending path order. Only the two bad files carry sizes and a reason; for the other
    // kinds those cells stay empty.
    std::vector<std::vector<std::string>> expected{
        {"Extra", "Extra file", "added.txt", "", "", "", ""},
        {"Missing", "Missing folder", "gone", "", "", "", ""},
        {"Missing", "Missing file", "lost.txt", "", "", "", ""},
        {"Extra", "Extra folder", "new", "", "", "", ""},
        {"Bad", "Bad file", "same-size.bin", "", "5000", "5000", "first difference at byte 1234"},
        {"Bad", "Bad file", "shorter.txt", "", "10", "5", "sizes differ"},
    };
    EXPECT_EQ(rows, expected);

    // Indexed by the category's number. The three counts of 2 add up to the six rows above.
    const auto counts = store.Counts();
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Bad)], 2u);
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Missing)], 2u);
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Extra)], 2u);
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Unreadable)], 0u);
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Moved)], 0u);
    EXPECT_TRUE(store.Ended());
    // The begin and closing lines are kept beside the rows: neither appears in the list compared
    // above.
    EXPECT_NE(store.BeginLine(), "");
    EXPECT_NE(store.ClosingLine(), "");
}

// Events made by hand: the kinds a fixture cannot make everywhere, and those the window does
// not know, which it shows by their generic kind with their line.
class ResultsStoreEvents : public testing::Test {
  protected:
    // The tests address rows by index, so the order here matters: 0 missing, 1 case, 2 unknown, 3
    // bad, 4 extra, 5 note. A new event belongs at the end, or those indexes shift.
    void SetUp() override {
        // One root ends with a separator and the other does not, so both ways of joining a root
        // and an entry are met.
        store.Begin({.text = "begin", .basePath = "/b", .verifyPath = "/v/"});
        store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = "a/z.txt"});
        store.Problem({.kind = LineKind::CaseDiffers,
                       .text = "CASE DIFFERS: /b/Docs",
                       .root = "/b",
                       .relative = "Docs",
                       .baseEntry = "Docs",
                       .verifyEntry = "DOCS"});
        // Only a text is given, so the row's path is empty, which puts it first when sorting by
        // path.
        store.Problem({.kind = static_cast<LineKind>(99), .text = "SOMETHING NEW: /b/q"});
        store.Problem({.kind = LineKind::BadFile,
                       .root = "/b",
                       .relative = "b.bin",
                       .baseEntry = "b.bin",
                       .verifyEntry = "b.bin",
                       .reason = BadReason::Differs,
                       .baseSize = 300,
                       .verifySize = 20,
                       .firstDifference = 7});
        store.Problem({.kind = LineKind::ExtraFile, .root = "/v/", .relative = "A/y.txt"});
        // Sent before the note on purpose of position: if it made a row, the note would move from
        // index 5 to 6.
        store.Problem({.kind = LineKind::SameFile, .root = "/b", .relative = "twice"});
        store.Note({.kind = NoteKind::LinkLoop, .text = "LINK LOOP: /b/up", .path = "/b/up"});
    }
    ResultsStore store;
};

TEST_F(ResultsStoreEvents, NamesThatDifferShowBothEntriesAndUnknownKindsTheirLine) {
    ASSERT_EQ(store.Size(), 6u);  // the pair of one and the same file is no row
    // Each full path is built from its own side's root and entry, so the two differ in the
    // spelling of the name as well as in the root.
    const ResultRow caseRow = store.Row(1);
    EXPECT_EQ(std::string(caseRow.kind), "Case differs");
    EXPECT_EQ(caseRow.path, "Docs");
    EXPECT_EQ(caseRow.otherEntry, "DOCS");
    EXPECT_EQ(Slashed(caseRow.basePath), "/b/Docs");
    EXPECT_EQ(Slashed(caseRow.verifyPath), "/v/DOCS");  // the root's own separator kept once
    const ResultRow unknown = store.Row(2);
    EXPECT_EQ(std::string(unknown.kind), "Problem");
    EXPECT_EQ(unknown.why, "SOMETHING NEW: /b/q");
    EXPECT_EQ(store.Row(3).otherEntry, "");  // spelled alike on both sides
    // A note brings one whole path instead of a root and an entry, and the row shows it unchanged.
    const ResultRow note = store.Row(5);
    EXPECT_EQ(note.category, ResultCategory::Notes);
    EXPECT_EQ(note.path, "/b/up");
    EXPECT_EQ(note.why, "LINK LOOP: /b/up");
}

TEST(ResultsStore, AMovedFileShowsWhereBaseHeldItAndWhereTheCopyHoldsIt) {
    ResultsStore store;
    store.Begin({.text = "begin", .basePath = "/b", .verifyPath = "/v"});
    // Everything the event calls root, path and fromPath lies under /v. The row must still show
    // the base entry as its path and join it to the basePath given to Begin, which yields
    // /b/old/a.txt.
    store.Problem({.kind = LineKind::MovedFile,
                   .text = "MOVED FILE: /v/new/a.txt (was /v/old/a.txt)",
                   .root = "/v",
                   .relative = "new/a.txt",
                   .path = "/v/new/a.txt",
                   .fromPath = "/v/old/a.txt",
                   .baseEntry = "old/a.txt",
                   .verifyEntry = "new/a.txt"});
    const ResultRow row = store.Row(0);
    EXPECT_EQ(row.category, ResultCategory::Moved);
    EXPECT_EQ(std::string(row.kind), "Moved file");
    EXPECT_EQ(row.path, "old/a.txt");
    EXPECT_EQ(row.otherEntry, "new/a.txt");
    EXPECT_EQ(Slashed(row.basePath), "/b/old/a.txt");
    EXPECT_EQ(Slashed(row.verifyPath), "/v/new/a.txt");
    EXPECT_EQ(store.Counts()[static_cast<int>(ResultCategory::Moved)], 1u);
}

// A pair of identical data whose metadata differs is a row of the Metadata category, with the
// values that differ, Base first; it is neither a note nor a bad file.
TEST(ResultsStore, AMetadataDifferenceIsInTheMetadataCategoryWithBothValues) {
    ResultsStore store;
    store.Begin({.text = "begin", .basePath = "/b", .verifyPath = "/v"});
    // Each entry is a name, the Base value and the Verify value. The event points at this array
    // and gives its length separately, so metadataCount must match it.
    const MetadataValue values[] = {{"mode", "0644", "0600"}, {"owner", "0(root)", "1000(ann)"}};
    store.Problem({.kind = LineKind::MetadataDiffers,
                   .text = "METADATA DIFFERS: /v/d/f (mode 0644 0600; owner 0(root) 1000(ann))",
                   .root = "/v",
                   .relative = "d/f",
                   .path = "/v/d/f",
                   .baseEntry = "d/f",
                   .verifyEntry = "d/f",
                   .metadataLetters = ".f...po....",
                   .metadata = values,
                   .metadataCount = 2});
    ASSERT_EQ(store.Size(), 1u);
    const ResultRow row = store.Row(0);
    EXPECT_EQ(row.category, ResultCategory::Metadata);
    EXPECT_EQ(std::string(row.kind), "Metadata differs");
    EXPECT_EQ(row.path, "d/f");
    EXPECT_EQ(row.otherEntry, "");
    // Each difference reads as name, Base value, Verify value, and "; " stands between two of
    // them.
    EXPECT_EQ(row.why, "mode 0644 0600; owner 0(root) 1000(ann)");
    EXPECT_EQ(Slashed(row.basePath), "/b/d/f");
    EXPECT_EQ(Slashed(row.verifyPath), "/v/d/f");
    const auto counts = store.Counts();
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Metadata)], 1u);
    EXPECT_EQ(counts[static_cast<int>(ResultCategory::Notes)], 0u);
    ResultsView view(store);
    // The filter takes effect at once: the paths are read next without a Refresh.
    view.SetFilter({.categories = Only(ResultCategory::Metadata), .text = {}});
    EXPECT_EQ(Paths(view), std::vector<std::string>{"d/f"});
}

TEST_F(ResultsStoreEvents, FiltersByCategoryAndByPathInAnyCase) {
    ResultsView view(store);
    struct Case {
        unsigned categories;
        std::string text;
        std::vector<std::string> paths;
    };
    // A row must pass both tests: "txt" finds nothing among the bad files because the only one is
    // b.bin. An empty text excludes no row, while a mask of 0 excludes them all. Paths are in
    // order of arrival, as no sort is set.
    const std::vector<Case> cases{
        {Only(ResultCategory::Missing), "", {"a/z.txt"}},
        {Only(ResultCategory::Missing) | Only(ResultCategory::Extra), "", {"a/z.txt", "A/y.txt"}},
        {ResultFilter{}.categories, "a/", {"a/z.txt", "A/y.txt"}},
        {ResultFilter{}.categories, "docs", {"Docs"}},  // the Verify entry matches as well
        {Only(ResultCategory::Bad), "txt", {}},
        {0, "", {}},
    };
    // One view serves all cases, so each filter must replace the last one rather than narrow it:
    // the second case shows more rows than the first.
    for (const Case& c : cases) {
        view.SetFilter({.categories = c.categories, .text = c.text});
        EXPECT_EQ(Paths(view), c.paths) << c.categories << " " << c.text;
    }
}

TEST_F(ResultsStoreEvents, SortsByEachColumnBothWaysKeepingEqualRowsInTheirOrder) {
    ResultsView view(store);
    // Three rows remain, not five: the case difference and the unknown kind count as Notes too,
    // like the link loop.
    view.SetFilter({.categories = ~Only(ResultCategory::Notes), .text = ""});
    view.SortBy(ResultColumn::BaseSize, true);
    EXPECT_EQ(Paths(view)[0], "b.bin");
    EXPECT_EQ(Paths(view)[1], "a/z.txt");  // the unknown sizes after, in their order
    // Ascending, the rows without a size come first and the one with 20 bytes last, so an unknown
    // size ranks below a known one.
    view.SortBy(ResultColumn::VerifySize, false);
    EXPECT_EQ(Paths(view).back(), "b.bin");
    view.SortBy(ResultColumn::Path, false);
    EXPECT_EQ(Paths(view), (std::vector<std::string>{"A/y.txt", "a/z.txt", "b.bin"}));
    // The default filter lets all six rows back in, and the order by path set above still applies
    // to them.
    view.SetFilter({});
    // Capitals sort before small letters ('D' is 68, 'a' is 97), so Docs stands before a/z.txt; an
    // order blind to case would put it last.
    EXPECT_EQ(Paths(view),
              (std::vector<std::string>{"", "/b/up", "A/y.txt", "Docs", "a/z.txt", "b.bin"}));
    view.SortBy(ResultColumn::Kind, false);
    EXPECT_EQ(Paths(view)[0], "b.bin");  // "Bad file"
    // Among the rows with a reason, "LINK LOOP" precedes "SOMETHING NEW", and the bad file's
    // reason, which starts with a small letter, follows both.
    view.SortBy(ResultColumn::Why, false);
    EXPECT_EQ(Paths(view)[3], "/b/up");  // "LINK LOOP..." after the three without a reason
}

TEST_F(ResultsStoreEvents, AViewFollowsTheRunAndStartsAnewWithTheNext) {
    ResultsView view(store);
    view.Rebuild();
    // Nothing has arrived since Rebuild, so there is nothing to take over.
    EXPECT_EQ(view.Refresh(), ResultsView::Change::None);
    store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = "zz"});
    // Receives the index of the first new row: six rows were there, 0 to 5, so the new one is 6.
    std::size_t first = 0;
    EXPECT_EQ(view.Refresh(&first), ResultsView::Change::Appended);  // the order of arrival
    EXPECT_EQ(first, 6u);

    view.SortBy(ResultColumn::Path, false);
    store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = "zzz"});
    EXPECT_EQ(view.Refresh(), ResultsView::Change::Appended);  // sorts after every row
    // '0' is 48, just after '/' at 47 and before the letters, so this row lands in the middle and
    // moves those behind it; an append would not describe that.
    store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = "0"});
    EXPECT_EQ(view.Refresh(), ResultsView::Change::Reordered);
    EXPECT_EQ(view.Row(2).path, "0");  // after "" and "/b/up"
    EXPECT_EQ(view.Size(), 9u);

    // Begin drops the nine rows of the first run. The 20 that follow outnumber them, so a view
    // going by the row count alone would take this for 11 appended rows and keep stale ones.
    store.Begin({.text = "again", .basePath = "/b", .verifyPath = "/v"});
    for (int i = 0; i < 20; ++i) {
        store.Problem({.kind = LineKind::ExtraFile, .root = "/v", .relative = "n"});
    }
    EXPECT_EQ(view.Refresh(), ResultsView::Change::Reordered);
    EXPECT_EQ(view.Size(), 20u);
    // The first run had four missing files by now; the counts start from zero with the rows.
    EXPECT_EQ(store.Counts()[static_cast<int>(ResultCategory::Missing)], 0u);
}

}  // namespace
