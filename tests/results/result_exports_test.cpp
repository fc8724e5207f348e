// The exports of the results window: CSV that a spreadsheet reads without running a formula
// (read back here by Python's csv module), and an HTML report whose texts are escaped.
#include "result_exports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

TEST_F(ExportsTest, TheHtmlReportEscapesEveryTextAndNeedsNothingFromOutside) {
    std::ostringstream out;
    ASSERT_TRUE(results::WriteHtml(out, store, view));
    const std::string html = out.str();
    EXPECT_NE(html.find("Begin Verify &lt;now&gt;"), std::string::npos);
    EXPECT_NE(html.find("VERIFICATION COMPLETE &amp; done"), std::string::npos);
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

}  // namespace
