// The closing lines that fit the report's reserve, and the time stamp.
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

// The closing line of an outcome, as the run writes it.
std::string ClosingLine(RunOutcome outcome) {
    char line[kLineCapacity];
    FormatClosingLine(RunRequest{}, nullptr, outcome, line, sizeof line);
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
