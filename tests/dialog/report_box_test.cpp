// The report box: its size rule, its line ends, the begin line and the safe copy.
#include "report_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "path_text.h"
#include "report_lines.h"
#include "run_start.h"
#include "verification_run.h"
#include "verify_state.h"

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
    FormatClosingLine(RunRequest{}, nullptr, outcome, line, sizeof line);
    return line;
}

// A line as the run hands it over, and as the report holds it.
constexpr char kLine[] = "MISSING FILE: /media/copy/Docs/2001/a.doc";
const std::string kReportedLine = std::string(kLine) + "\r\n";
const std::string kOverflowLine = std::string(report::kOverflow) + "\r\n";

TEST(ReportBox, At9799CharactersALineIsStillAppendedWhole) {
    dialog::ReportBox box(nullptr);
    FillReport(9799);
    box.Problem({.text = kLine});
    EXPECT_EQ(Report().size(), 9799u + kReportedLine.size());
    EXPECT_EQ(verifyState().reportOverflow.load(), 0);
}

TEST(ReportBox, At9800CharactersTheOverflowLineReplacesTheListingOnce) {
    dialog::ReportBox box(nullptr);
    FillReport(9800);
    box.Problem({.text = kLine});
    box.Problem({.text = kLine});
    box.Problem({.text = kLine});
    const std::string text = Report();
    EXPECT_EQ(text.size(), 9800u + kOverflowLine.size());
    EXPECT_EQ(text.substr(9800), kOverflowLine);
    EXPECT_EQ(verifyState().reportOverflow.load(), 1);
}

TEST(ReportBox, TheResetAllowsTheOverflowLineAgainInTheNextRun) {
    dialog::ReportBox box(nullptr);
    FillReport(9800);
    box.Problem({.text = kLine});
    FillReport(9800);
    box.Problem({.text = kLine});
    EXPECT_EQ(Report().substr(9800), kOverflowLine);
}

TEST(ReportBox, ALineThatWouldCrowdOutTheClosingLineIsTreatedAsOverflow) {
    dialog::ReportBox box(nullptr);
    // A problem line with a long path at 9,700 characters would leave no room for the
    // overflow and closing lines; it is dropped in favour of the overflow line.
    FillReport(9700);
    const std::string longLine = "BAD FILE: " + std::string(400, 'p');
    box.Problem({.text = longLine.c_str()});
    const std::string text = Report();
    EXPECT_EQ(text.substr(9700), kOverflowLine);
    const std::string closing = ClosingLine(RunOutcome::VerifyTooManyFolders);
    box.End({.outcome = RunOutcome::VerifyTooManyFolders, .text = closing.c_str()});
    EXPECT_EQ(Report().substr(9700 + kOverflowLine.size()), closing + "\r\n");
}

TEST(ReportBox, TheReportNeverExceedsItsCapacityAndEndsWithTheClosingLine) {
    dialog::ReportBox box(nullptr);
    FillReport(0);
    const std::string line = "EXTRA FILE: " + std::string(700, 'e');
    for (int i = 0; i < 40; ++i) box.Problem({.text = line.c_str()});
    const std::string closing = ClosingLine(RunOutcome::VerifyTooManyFolders);
    box.End({.outcome = RunOutcome::VerifyTooManyFolders, .text = closing.c_str()});
    const std::string text = Report();
    EXPECT_LE(text.size(), static_cast<std::size_t>(kReportCapacity - 1));
    EXPECT_EQ(text.substr(text.size() - closing.size() - 2), closing + "\r\n");
}

TEST(ReportBox, CopiesOnlyWhatEachAppendMarkedChangedAndClearsTheFlag) {
    dialog::ReportBox box(nullptr);
    FillReport(0);
    VerifyState& s = verifyState();
    char text[kReportCapacity];
    s.reportChanged.store(0);
    EXPECT_FALSE(TakeChangedReport(text));
    box.Problem({.text = kLine});
    ASSERT_TRUE(TakeChangedReport(text));
    EXPECT_EQ(std::string(text), kReportedLine);
    EXPECT_EQ(s.reportChanged.load(), 0);
    EXPECT_FALSE(TakeChangedReport(text));
    box.End({.outcome = RunOutcome::Completed, .text = kLine});
    ASSERT_TRUE(TakeChangedReport(text));
    EXPECT_EQ(std::string(text), kReportedLine + kReportedLine);
}

// A sink that keeps each line as the run hands it over, and passes it on to the box.
class Keeper final : public RunSink {
  public:
    SinkAnswer Begin(const BeginEvent& event) override { return box.Begin(event); }
    SinkAnswer Problem(const ProblemEvent& event) override {
        kept.push_back(event.text);
        return box.Problem(event);
    }
    SinkAnswer Note(const NoteEvent& event) override { return box.Note(event); }
    void End(const EndEvent& event) override {
        kept.push_back(event.text);
        box.End(event);
    }
    dialog::ReportBox box{nullptr};
    std::vector<std::string> kept;
};

TEST(ReportBox, TheEventsCarryTheLineWithoutTheReportsLineEnd) {
    FillReport(0);
    Keeper keeper;
    const RunRequest request{.sink = &keeper};
    SendProblem(request, {.kind = LineKind::MissingFile, .text = kLine});
    SendEnd(request, {.outcome = RunOutcome::Completed, .text = kLine});
    EXPECT_EQ(keeper.kept, (std::vector<std::string>{kLine, kLine}));
    EXPECT_EQ(Report(), kReportedLine + kReportedLine);
}

TEST(ReportBox, TheBeginLineReplacesTheWholeReport) {
    FillReport(500);
    std::strcpy(verifyState().timestampText, "(Sat Jun 23 03:07:09 PM)");
    dialog::ReportBox box(nullptr);
    SendBeginLine({.sink = &box});
    EXPECT_EQ(Report(), "Begin Verify - (Sat Jun 23 03:07:09 PM) .....\r\n");
}

}  // namespace
