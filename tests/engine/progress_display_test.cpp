// The progress step and the minutes-and-seconds form shared by the front ends.
#include "progress_display.h"

#include <gtest/gtest.h>

namespace {

struct StepCase {
    const char* name;
    ProgressInput in;
    bool barChanged;
    int bar;
    bool etaChanged;
    int remaining;
};

class ProgressStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressStepTest, GivesTheBarAndTheRemainingTime) {
    const StepCase& c = GetParam();
    const ProgressStep step = ComputeProgressStep(c.in);
    EXPECT_EQ(step.barChanged, c.barChanged);
    if (c.barChanged) {
        EXPECT_EQ(step.barPosition, c.bar);
    }
    EXPECT_EQ(step.etaChanged, c.etaChanged);
    if (c.etaChanged) {
        EXPECT_EQ(step.remainingSeconds, c.remaining);
    }
}

// Fields: elapsed, lastEtaSecond, filesVerified, bytesCompared, bytesComparedAgain,
// workEstimate, compareStartOffset.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressStepTest,
    ::testing::Values(
        StepCase{"FirstSecond", {0, 0, 3, 400000, 400000, 2000000, 0}, false, 0, false, 0},
        StepCase{"NothingComparedYet", {7, 0, 0, 0, 0, 2000000, 0}, false, 0, false, 0},
        StepCase{"SameSecondAsTheLastEstimate",
                 {30, 30, 3, 400000, 400000, 2000000, 10},
                 false,
                 0,
                 false,
                 0},
        StepCase{"HalfWay", {30, 0, 3, 400000, 400000, 2000000, 10}, true, 500, true, 20},
        StepCase{"ExactlyTwoPercent", {5, 0, 0, 40000, 40000, 2000000, 0}, true, 20, false, 0},
        StepCase{"JustAboveTwoPercent", {5, 0, 0, 41000, 41000, 2000000, 0}, true, 20, true, 238},
        StepCase{"ReciprocalFirst", {29, 0, 0, 29000, 29000, 1000000, 0}, true, 29, true, 970},
        StepCase{"ComparedMoreThanForeseen",
                 {50, 0, 2, 900000, 900000, 1000000, 0},
                 true,
                 1000,
                 true,
                 0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(FormatMinutesSeconds, HasNoUpperLimitOnMinutes) {
    char out[16];
    const std::pair<int, const char*> cases[] = {{0, "0:00"},   {59, "0:59"},   {60, "1:00"},
                                                 {238, "3:58"}, {970, "16:10"}, {3725, "62:05"}};
    for (const auto& [seconds, expected] : cases) {
        FormatMinutesSeconds(seconds, out);
        EXPECT_STREQ(out, expected);
    }
}

}  // namespace
