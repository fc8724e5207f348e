// The exports of the results window: CSV that a spreadsheet reads without running a formula
// (read back here by Python's csv module), JSON Lines that are the command line's own records,
// and an HTML report whose texts are escaped.
#include "result_exports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "file_system.h"
#include "json_records.h"
#include "run_start.h"
#include "sink_pair.h"
#include "temp_tree.h"

namespace {

using results::CsvField;
using results::ResultsStore;
using results::ResultsView;

TEST(CsvField, QuotesWhatNeedsItAndTurnsFormulasIntoText) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain/path.txt", "plain/path.txt"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

class ExportsTest : public testing::Test {
  protected:
    void SetUp() override {
        store.Begin({.text = "Begin Verify <now>", .basePath = "/b", .verifyPath = "/v"});
        store.Problem(
            {.kind = LineKind::MissingFile, .root = "/b", .relative = "=cmd|'/c calc'!A1"});
        store.Problem({.kind = LineKind::BadFile,
                       .root = "/v",
                       .relative = "docs/a,b \"c\".txt",
                       .baseEntry = "docs/a,b \"c\".txt",
                       .verifyEntry = "docs/a,b \"c\".txt",
                       .reason = BadReason::Differs,
                       .baseSize = 10,
                       .verifySize = 10,
                       .firstDifference = 3});
        store.Problem({.kind = LineKind::ExtraFile, .root = "/v", .relative = "docs/<script>x"});
        store.End({.outcome = RunOutcome::Completed, .text = "VERIFICATION COMPLETE & done"});
        view.Rebuild();
    }
    ResultsStore store;
    ResultsView view{store};
};

TEST_F(ExportsTest, PythonsCsvReadsEveryFieldBackAndNoFormula) {
    if (std::system("python3 -c pass") != 0) GTEST_SKIP() << "python3 is not on this machine";
    TempTree tree;
    const std::string csv = tree.Path("rows.csv");
    {
        std::ofstream out(csv, std::ios::binary);
        ASSERT_TRUE(results::WriteCsv(out, view));
    }
    const std::string script = tree.Path("read.py");
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    for row in csv.reader(f):\n"
                             "        print('|'.join(row))\n";
    const std::string shown = tree.Path("shown.txt");
    ASSERT_EQ(std::system(("python3 " + script + " " + csv + " > " + shown).c_str()), 0);
    std::ifstream in(shown);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Kind|Path|Verify entry|Base size|Verify size|Why\n"
              "Missing file|'=cmd|'/c calc'!A1||||\n"
              "Bad file|docs/a,b \"c\".txt||10|10|first difference at byte 3\n"
              "Extra file|docs/<script>x||||\n");
    std::ifstream raw(csv, std::ios::binary);
    std::string start(3, '\0');
    raw.read(start.data(), 3);
    EXPECT_EQ(start, "\xEF\xBB\xBF");
}

// LibreOffice, where it is installed, opens the CSV with formulas evaluated (as a user may ask
// it to) and finds none: the row named "=cmd|..." stays text. Its own conversion to a flat
// OpenDocument sheet shows every cell that became a formula.
TEST_F(ExportsTest, LibreOfficeOpensTheCsvWithoutRunningAFormula) {
    if (std::system("soffice --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice is not installed: the CSV is not opened in it";
    }
    TempTree tree;
    const std::string csv = tree.Path("rows.csv");
    {
        std::ofstream out(csv, std::ios::binary);
        ASSERT_TRUE(results::WriteCsv(out, view));
    }
    const std::string command =
        "soffice --headless --norestore -env:UserInstallation=file://" + tree.Path("profile") +
        " --infilter=CSV:44,34,76,1,,0,false,true,false,false,false,-1,true --convert-to fods"
        " --outdir " +
        tree.Path("out") + " " + csv + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(tree.Path("out/rows.fods"));
    std::stringstream sheet;
    sheet << in.rdbuf();
    ASSERT_NE(sheet.str().find("docs/a,b &quot;c&quot;.txt"), std::string::npos) << sheet.str();
    EXPECT_NE(sheet.str().find("&apos;=cmd|&apos;/c calc&apos;!A1"), std::string::npos);
    EXPECT_EQ(sheet.str().find("table:formula"), std::string::npos);
}

TEST_F(ExportsTest, TheHtmlReportEscapesEveryTextAndNeedsNothingFromOutside) {
    std::ostringstream out;
    ASSERT_TRUE(results::WriteHtml(out, store, view));
    const std::string html = out.str();
    EXPECT_NE(html.find("Begin Verify &lt;now&gt;"), std::string::npos);
    EXPECT_NE(html.find("VERIFICATION COMPLETE &amp; done"), std::string::npos);
    EXPECT_NE(html.find("Base Path: /b<br>\nVerify Path: /v</p>"), std::string::npos);
    EXPECT_NE(html.find("docs/&lt;script&gt;x"), std::string::npos);
    EXPECT_EQ(html.find("<script>x"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("Missing: 1"), std::string::npos);
    // No script, style sheet or picture from elsewhere.
    for (const char* outside : {"src=", "href=", "@import", "url("}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
    // The picture: a bar for "docs", with its two problems.
    EXPECT_NE(html.find(">docs</text>\n<rect"), std::string::npos);
    EXPECT_NE(html.find("\" y=\"17\">2</text>"), std::string::npos);
}

// The records of each event as the run sends it, as qorin-verify --json makes them; a pair of
// one and the same file is no row of the store, so none here either.
class RecordSink final : public RunSink {
  public:
    SinkAnswer Begin(const BeginEvent& event) override { return Take(results::BeginRecord(event)); }
    SinkAnswer Problem(const ProblemEvent& event) override {
        if (event.kind == LineKind::SameFile) return SinkAnswer::Continue;
        return Take(results::ProblemRecord(event));
    }
    SinkAnswer Note(const NoteEvent& event) override { return Take(results::NoteRecord(event)); }
    void End(const EndEvent& event) override { Take(results::EndRecord(event)); }

    std::vector<std::string> lines;

  private:
    SinkAnswer Take(const results::JsonRecord& record) {
        std::lock_guard<std::mutex> guard(lock_);
        lines.push_back(results::RecordLine(record));
        return SinkAnswer::Continue;
    }
    std::mutex lock_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + '\n');
    return lines;
}

// A run with a problem of every kind a fixture makes, and notes: the export of every row gives
// the very lines the run's events gave, and a view's filter keeps only its rows.
TEST(JsonLinesExport, EveryRowIsTheRecordTheCommandLineWritesForIt) {
    TempTree base, copy;
    base.Folder("gone/deeper");
    copy.Folder("new");
    base.File("lost.txt", "lost");
    copy.File("added.txt", "added");
    base.PatternFile("differs.bin", 5000, -1);
    copy.PatternFile("differs.bin", 5000, 4321);
    base.File("shorter.txt", "0123456789");
    copy.File("shorter.txt", "01234");
    base.File("old/place.txt", "moved along");
    copy.File("new/place.txt", "moved along");
    base.File("Case.txt", "c");
    copy.File("case.txt", "c");

    RecordSink records;
    results::ResultsStore store;
    SinkPair sinks(records, store);
    const RunRequest request{.basePath = base.root().c_str(),
                             .verifyPath = copy.root().c_str(),
                             .keepGoing = true,
                             .allowMoves = true,
                             .threads = 1,
                             .sink = &sinks};
    ASSERT_TRUE(StartRun(request));
    ASSERT_TRUE(AwaitRunEnd(std::chrono::minutes(2)));

    ResultsView view(store);
    view.Rebuild();
    std::ostringstream out;
    ASSERT_TRUE(results::WriteJsonLines(out, store, view));
    EXPECT_EQ(Lines(out.str()), records.lines);
    for (const char* type : {"\"missing_folder\"", "\"extra_file\"", "\"bad_file\"",
                             "\"first_difference\":4321", "\"moved\"", "\"note\""}) {
        EXPECT_NE(out.str().find(type), std::string::npos) << type;
    }

    view.SetFilter(
        {.categories = 1u << static_cast<int>(results::ResultCategory::Bad), .text = ""});
    std::ostringstream bad;
    ASSERT_TRUE(results::WriteJsonLines(bad, store, view));
    const std::vector<std::string> lines = Lines(bad.str());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), records.lines.front());
    EXPECT_EQ(lines.back(), records.lines.back());
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_NE(lines[i].find("\"type\":\"bad_file\""), std::string::npos) << lines[i];
    }
}

// Events a fixture cannot make everywhere (a file that could not be read, a folder that could
// not be listed, a run against a list that could not open its tree): each comes back whole.
TEST(JsonLinesExport, FailuresAndARunAgainstAListComeBackWhole) {
    // The run joins a root and an entry with the system's separator.
    const std::string a = std::string("/v") + platform::kPathSeparator + "a";
    const std::string d = std::string("/v") + platform::kPathSeparator + "d";
    const BeginEvent begin{.text = "Begin Verify",
                           .mode = RunMode::Against,
                           .basePath = "",
                           .verifyPath = "/v",
                           .listName = "sums.txt"};
    const ProblemEvent problems[] = {
        {.kind = LineKind::BadFile,
         .text = "BAD FILE: /v/a",
         .root = "/v",
         .relative = "a",
         .path = a.c_str(),
         .baseEntry = "a",
         .verifyEntry = "a",
         .reason = BadReason::Unreadable,
         .failure = {.error = 13, .path = "/v/a", .text = "Permission denied"}},
        {.kind = LineKind::CannotListFolder,
         .text = "CANNOT LIST FOLDER: /v/d",
         .root = "/v",
         .relative = "d",
         .path = d.c_str(),
         .verifyEntry = "d",
         .failure = {.error = 5, .path = "/v/d", .text = "Input/output error"}},
    };
    const EndEvent end{.outcome = RunOutcome::VerifyPathUnreadable,
                       .text = "UNABLE TO OPEN",
                       .failure = {.error = 2, .path = "/v", .text = "No such file"}};
    results::ResultsStore store;
    store.Begin(begin);
    std::string expected = results::RecordLine(results::BeginRecord(begin));
    for (const ProblemEvent& problem : problems) {
        store.Problem(problem);
        expected += results::RecordLine(results::ProblemRecord(problem));
    }
    store.End(end);
    expected += results::RecordLine(results::EndRecord(end));
    ResultsView view(store);
    view.Rebuild();
    std::ostringstream out;
    ASSERT_TRUE(results::WriteJsonLines(out, store, view));
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
