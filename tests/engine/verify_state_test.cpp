// The report log's reserve rule, the begin line, the safe copy and the time stamp.
#include "verify_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "path_text.h"
#include "report_lines.h"
#include "run_start.h"
#include "verification_run.h"

namespace {

std::string Report() {
    char text[kReportCapacity];
    CopyReport(text);
    return text;
}

// Replaces the report with `length` characters of filler and clears the overflow flag.
void FillReport(int length) {
    VerifyState& s = verifyState();
    ClearRunRecord();
    std::lock_guard<std::mutex> guard(s.reportLock);
    std::memset(s.reportText, 'x', static_cast<std::size_t>(length));
    s.reportText[length] = '\0';
    s.reportLength = length;
}

// The closing line of an outcome, as the run writes it.
std::string ClosingLine(RunOutcome outcome) {
    char line[kLineCapacity];
    FormatClosingLine(outcome, line, sizeof line);
    return line;
}

TEST(ClosingLines, TheLimitLinesNameTheLargestCountAndFitTheReserve) {
    const struct {
        RunOutcome outcome;
        const char* line;
    } cases[] = {
        {RunOutcome::BaseTooManyFolders,
         "UNABLE TO VERIFY - Base Path HOLDS MORE THAN 2147483647 FOLDERS ....."},
        {RunOutcome::VerifyTooManyFolders,
         "UNABLE TO VERIFY - Verify Path HOLDS MORE THAN 2147483647 FOLDERS ....."},
        {RunOutcome::BaseTooManyFiles,
         "UNABLE TO VERIFY - Base Path HOLDS MORE THAN 2147483647 FILES ....."},
        {RunOutcome::VerifyTooManyFiles,
         "UNABLE TO VERIFY - Verify Path HOLDS MORE THAN 2147483647 FILES ....."},
        {RunOutcome::OutOfMemory, "UNABLE TO VERIFY - NOT ENOUGH MEMORY ....."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClosingLine(c.outcome), c.line);
        EXPECT_LE(std::strlen(c.line), report::kLongestClosingLine);
    }
    EXPECT_EQ(ClosingLine(RunOutcome::VerifyTooManyFolders).size(), report::kLongestClosingLine);
}

// A line as the run hands it over, and as the report holds it.
constexpr char kLine[] = "MISSING FILE: /media/copy/Docs/2001/a.doc";
const std::string kReportedLine = std::string(kLine) + "\r\n";
const std::string kOverflowLine = std::string(report::kOverflow) + "\r\n";

TEST(AppendReport, At9799CharactersALineIsStillAppendedWhole) {
    FillReport(9799);
    AppendReport(kLine, {});
    EXPECT_EQ(Report().size(), 9799u + kReportedLine.size());
    EXPECT_EQ(verifyState().reportOverflow.load(), 0);
}

TEST(AppendReport, At9800CharactersTheOverflowLineReplacesTheListingOnce) {
    FillReport(9800);
    AppendReport(kLine, {});
    AppendReport(kLine, {});
    AppendReport(kLine, {});
    const std::string text = Report();
    EXPECT_EQ(text.size(), 9800u + kOverflowLine.size());
    EXPECT_EQ(text.substr(9800), kOverflowLine);
    EXPECT_EQ(verifyState().reportOverflow.load(), 1);
}

TEST(AppendReport, TheResetAllowsTheOverflowLineAgainInTheNextRun) {
    FillReport(9800);
    AppendReport(kLine, {});
    FillReport(9800);
    AppendReport(kLine, {});
    EXPECT_EQ(Report().substr(9800), kOverflowLine);
}

TEST(AppendReport, ALineThatWouldCrowdOutTheClosingLineIsTreatedAsOverflow) {
    // A problem line with a long path at 9,700 characters would leave no room for the
    // overflow and closing lines; it is dropped in favour of the overflow line.
    FillReport(9700);
    const std::string longLine = "BAD FILE: " + std::string(400, 'p');
    AppendReport(longLine.c_str(), {});
    const std::string text = Report();
    EXPECT_EQ(text.substr(9700), kOverflowLine);
    const std::string closing = ClosingLine(RunOutcome::VerifyTooManyFolders);
    AppendClosingLine(closing.c_str(), {});
    EXPECT_EQ(Report().substr(9700 + kOverflowLine.size()), closing + "\r\n");
}

TEST(AppendReport, TheReportNeverExceedsItsCapacityAndEndsWithTheClosingLine) {
    FillReport(0);
    const std::string line = "EXTRA FILE: " + std::string(700, 'e');
    for (int i = 0; i < 40; ++i) AppendReport(line.c_str(), {});
    const std::string closing = ClosingLine(RunOutcome::VerifyTooManyFolders);
    AppendClosingLine(closing.c_str(), {});
    const std::string text = Report();
    EXPECT_LE(text.size(), static_cast<std::size_t>(kReportCapacity - 1));
    EXPECT_EQ(text.substr(text.size() - closing.size() - 2), closing + "\r\n");
}

TEST(TakeChangedReport, CopiesOnlyWhatEachAppendMarkedChangedAndClearsTheFlag) {
    FillReport(0);
    VerifyState& s = verifyState();
    char text[kReportCapacity];
    s.reportChanged.store(0);
    EXPECT_FALSE(TakeChangedReport(text));
    AppendReport(kLine, {});
    ASSERT_TRUE(TakeChangedReport(text));
    EXPECT_EQ(std::string(text), kReportedLine);
    EXPECT_EQ(s.reportChanged.load(), 0);
    EXPECT_FALSE(TakeChangedReport(text));
    AppendClosingLine(kLine, {});
    ASSERT_TRUE(TakeChangedReport(text));
    EXPECT_EQ(std::string(text), kReportedLine + kReportedLine);
}

// The observer gets each line as the run hands it over; the report ends it in CR LF.
std::vector<std::string> observed;
void Observe(const char* line, const LineFacts& /*facts*/) { observed.push_back(line); }

TEST(AppendReport, TheObserverSeesTheLineWithoutTheReportsLineEnd) {
    FillReport(0);
    observed.clear();
    verifyState().lineObserver = Observe;
    AppendReport(kLine, {});
    AppendClosingLine(kLine, {});
    verifyState().lineObserver = nullptr;
    EXPECT_EQ(observed, (std::vector<std::string>{kLine, kLine}));
    EXPECT_EQ(Report(), kReportedLine + kReportedLine);
}

TEST(WriteBeginLine, ReplacesTheWholeReport) {
    FillReport(500);
    std::strcpy(verifyState().timestampText, "(Sat Jun 23 03:07:09 PM)");
    WriteBeginLine();
    EXPECT_EQ(Report(), "Begin Verify - (Sat Jun 23 03:07:09 PM) .....\r\n");
}

struct StampCase {
    const char* name;
    int weekday, month, day, hour, minute, second;
    const char* expected;
};

class FormatTimestampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(FormatTimestampTest, UsesTwoDigitDaysAndTheTwelveHourClock) {
    const StampCase& c = GetParam();
    std::tm local{};
    local.tm_wday = c.weekday;
    local.tm_mon = c.month;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    char out[kTimestampCapacity];
    FormatTimestampFor(local, out);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(std::strlen(out), 24u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTimestampTest,
    ::testing::Values(StampCase{"AfterMidnight", 0, 5, 3, 0, 15, 0, "(Sun Jun 03 12:15:00 AM)"},
                      StampCase{"BeforeNoon", 0, 5, 3, 11, 59, 59, "(Sun Jun 03 11:59:59 AM)"},
                      StampCase{"AfterNoon", 6, 5, 23, 12, 15, 0, "(Sat Jun 23 12:15:00 PM)"},
                      StampCase{"Afternoon", 6, 5, 23, 13, 5, 9, "(Sat Jun 23 01:05:09 PM)"},
                      StampCase{"LastSecond", 6, 11, 31, 23, 59, 59, "(Sat Dec 31 11:59:59 PM)"},
                      StampCase{"SingleDigitDay", 0, 5, 3, 9, 4, 5, "(Sun Jun 03 09:04:05 AM)"}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

}  // namespace
