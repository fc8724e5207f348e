// The dialog's logic as every front end drives it: the order in which it sets the controls, the
// colour rules, the locking of the inputs, the rules of taking a path and the settings' names,
// through a host that records each request instead of showing it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog_host.h"
#include "dialog_run.h"
#include "path_rules.h"
#include "settings_names.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

using dialog::FieldColour;

class RecordingHost : public dialog::DialogHost {
  public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> settings;

    void SetControlText(int number, const char* text) override {
        calls.push_back("text " + std::to_string(number) + " '" + text + "'");
    }
    void EnableControl(int number, bool enable) override {
        calls.push_back("enable " + std::to_string(number) + (enable ? " on" : " off"));
    }
    void SetProgressPosition(int position) override {
        calls.push_back("bar " + std::to_string(position));
    }
    void StartProgressTimer() override { calls.push_back("timer on"); }
    void StopProgressTimer() override { calls.push_back("timer off"); }
    void ShowFieldColours() override { calls.push_back("colours"); }
    bool ReadSetting(const char* name, std::string* value) override {
        const auto found = settings.find(name);
        if (found == settings.end()) return false;
        *value = found->second;
        return true;
    }
    void WriteSetting(const char* name, const char* value) override { settings[name] = value; }
    std::string ReportSpoolPath() override { return "/nonexistent/spool.txt"; }
};

class DialogLogicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VerifyState& s = verifyState();
        s.basePath[0] = '\0';
        s.verifyPath[0] = '\0';
        s.running.store(0);
        s.stopRequested.store(0);
        dialog::EnableInputs(host_, true);
        host_.calls.clear();
    }
    RecordingHost host_;
};

TEST_F(DialogLogicTest, ResetClearsTheRecordBeforeTheFieldsInTheirOrder) {
    VerifyState& s = verifyState();
    s.missingFiles.store(3);
    s.totalErrors.store(3);
    s.comparingFiles.store(1);
    dialog::ResetRunState(host_);
    EXPECT_EQ(s.missingFiles.load(), -1);
    EXPECT_EQ(s.totalErrors.load(), -1);
    EXPECT_EQ(s.comparingFiles.load(), 0);
    const std::vector<std::string> expected = {"text 1029 ''", "text 1018 ''", "text 1010 ''",
                                               "text 1017 ''", "text 1006 ''", "text 1011 ''",
                                               "text 1012 ''", "text 1007 ''", "text 1008 ''",
                                               "text 1015 ''", "text 1019 ''", "colours"};
    EXPECT_EQ(host_.calls, expected);
}

TEST_F(DialogLogicTest, LockedInputsLetNoPathChange) {
    dialog::EnableInputs(host_, false);
    const std::vector<std::string> locked = {"enable 1000 off", "enable 1002 off",
                                             "enable 1004 off", "enable 1020 off",
                                             "enable 1021 off"};
    EXPECT_EQ(host_.calls, locked);
    EXPECT_FALSE(dialog::InputsEnabled());
    host_.calls.clear();
    EXPECT_EQ(dialog::OfferPath(host_, dialog::PathTarget::Base, "/"), dialog::PathCheck::Locked);
    EXPECT_TRUE(host_.calls.empty());  // not even the display is cleared
    EXPECT_STREQ(verifyState().basePath, "");
}

TEST_F(DialogLogicTest, TheTickThatFindsTheRunEndedShowsItsLastFiguresFirst) {
    VerifyState& s = verifyState();
    dialog::ResetRunState(host_);
    dialog::EnableInputs(host_, false);
    s.startTime.store(0);  // long ago: the elapsed time is large but never read back here
    s.bytesCompared.store(0.0);
    s.baseFolderCount.store(2);
    s.foldersVerified.store(2);
    s.missingFolders.store(0);
    s.baseFileCount.store(3);
    s.filesVerified.store(3);
    s.missingFiles.store(1);
    s.badFiles.store(0);  // extraFolders and extraFiles stay -1: their fields are not written
    s.reportChanged.store(0);
    host_.calls.clear();
    dialog::OnProgressTimer(host_);
    ASSERT_GE(host_.calls.size(), 1u);
    EXPECT_EQ(host_.calls.front().rfind("text 1029 '", 0), 0u) << host_.calls.front();
    const std::vector<std::string> rest(host_.calls.begin() + 1, host_.calls.end());
    const std::vector<std::string> expected = {
        "text 1018 '2'",  "text 1010 '2'",  "text 1011 '0'",  "text 1017 '3'",
        "text 1006 '3'",  "text 1007 '1'",  "text 1015 '0'",  "timer off",
        "bar 0",          "text 1031 ''",   "enable 1000 on", "enable 1002 on",
        "enable 1004 on", "enable 1020 on", "enable 1021 on", "colours"};
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(s.etaShown.load(), 0);
    EXPECT_TRUE(dialog::InputsEnabled());
}

TEST_F(DialogLogicTest, FieldColours) {
    VerifyState& s = verifyState();
    dialog::ResetRunState(host_);
    for (int number : dialog::kColouredFields) {
        EXPECT_EQ(dialog::FieldColourOf(number), FieldColour::Default) << number;
    }
    s.scanningFolders.store(1);
    s.elapsedShown.store(1);
    s.missingFolders.store(0);
    s.badFiles.store(2);
    s.totalErrors.store(0);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kBaseFoldersField), FieldColour::Active);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kElapsedTimeField), FieldColour::Active);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kMissingFoldersField), FieldColour::Ok);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kBadFilesField), FieldColour::Error);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kReportBox), FieldColour::Ok);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kExtraFilesField), FieldColour::Default);
    EXPECT_EQ(dialog::FieldColourOf(dialog::kBasePathField), FieldColour::Default);
    const dialog::Rgb red = dialog::RgbOf(FieldColour::Error);
    const dialog::Rgb green = dialog::RgbOf(FieldColour::Ok);
    const dialog::Rgb white = dialog::RgbOf(FieldColour::Active);
    EXPECT_EQ((std::vector<int>{red.red, red.green, red.blue}), (std::vector<int>{250, 100, 100}));
    EXPECT_EQ((std::vector<int>{green.red, green.green, green.blue}),
              (std::vector<int>{100, 250, 100}));
    EXPECT_EQ((std::vector<int>{white.red, white.green, white.blue}),
              (std::vector<int>{255, 255, 255}));
    dialog::ResetRunState(host_);
}

struct OfferCase {
    const char* name;
    std::string offered;  // "@" stands for the fixture's root
    dialog::PathCheck check;
    std::string taken;  // what the record holds afterwards
};

class OfferPathTest : public DialogLogicTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferPathTest, TakesAPathThroughTheChecks) {
    TempTree tree;
    tree.File("data/a.bin", "a");
    auto resolve = [&tree](std::string text) {
        if (!text.empty() && text[0] == '@') text = tree.root() + text.substr(1);
        return text;
    };
    std::strcpy(verifyState().verifyPath, "/before");
    const OfferCase& c = GetParam();
    const std::string offered = c.offered == "@long"
                                    ? tree.root() + "/" + std::string(kPathCapacity, 'x')
                                    : resolve(c.offered);
    EXPECT_EQ(dialog::OfferPath(host_, dialog::PathTarget::Verify, offered.c_str()), c.check);
    EXPECT_EQ(std::string(verifyState().verifyPath), resolve(c.taken));
    ASSERT_FALSE(host_.calls.empty());
    EXPECT_EQ(host_.calls.front(), "text 1029 ''");  // the display is cleared either way
    const std::string shown = "text 1003 '" + resolve(c.taken) + "'";
    EXPECT_EQ(host_.calls.back() == shown, c.check == dialog::PathCheck::Fits);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, OfferPathTest,
    ::testing::Values(
        OfferCase{"AFolder", "@/data", dialog::PathCheck::Fits, "@/data"},
        OfferCase{"AFile", "@/data/a.bin", dialog::PathCheck::Fits, "@/data/a.bin"},
        OfferCase{"OneTrailingSeparatorGoes", "@/data/", dialog::PathCheck::Fits, "@/data"},
        OfferCase{"TheRoot", "/", dialog::PathCheck::Fits, "/"},
        OfferCase{"Empty", "", dialog::PathCheck::Empty, "/before"},
        OfferCase{"NothingThere", "@/gone", dialog::PathCheck::Unreachable, "/before"},
        OfferCase{"TooLong", "@long", dialog::PathCheck::TooLong, "/before"}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

TEST_F(DialogLogicTest, ThePickerConfirmsAsAFileDialogDoes) {
    using dialog::Confirmation;
    EXPECT_EQ(dialog::ConfirmationOf(true, false, false), Confirmation::PickFolder);
    EXPECT_EQ(dialog::ConfirmationOf(true, true, false), Confirmation::PickFile);
    EXPECT_EQ(dialog::ConfirmationOf(true, true, true), Confirmation::EnterFolder);
    EXPECT_EQ(dialog::ConfirmationOf(false, true, false), Confirmation::Nothing);
    EXPECT_STREQ(dialog::PickerTitle(dialog::PathTarget::Base), "Select Base Path");
    EXPECT_STREQ(dialog::PickerTitle(dialog::PathTarget::Verify), "Select Verify Path");
}

TEST_F(DialogLogicTest, SettingsAreReadAtStartAndWrittenAtTheClose) {
    RecordingHost first;  // a first start: both values are created, empty
    dialog::InitDialog(first);
    EXPECT_EQ(first.settings, (std::map<std::string, std::string>{{"F1", ""}, {"F2", ""}}));

    host_.settings[dialog::kBasePathSetting] = "/media/usb";
    host_.settings[dialog::kVerifyPathSetting] = std::string(kPathCapacity, 'x');  // ignored
    dialog::InitDialog(host_);
    EXPECT_STREQ(verifyState().basePath, "/media/usb");
    EXPECT_STREQ(verifyState().verifyPath, "");
    const std::vector<std::string> shown = {"text 1001 '/media/usb'", "text 1003 ''", "colours"};
    EXPECT_EQ(host_.calls, shown);

    std::strcpy(verifyState().verifyPath, "/backup");
    dialog::OnClose(host_);
    EXPECT_EQ(verifyState().stopRequested.load(), 1);
    EXPECT_EQ(host_.settings["F1"], "/media/usb");
    EXPECT_EQ(host_.settings["F2"], "/backup");
    EXPECT_STREQ(dialog::kSettingsOrganisation, "Halvik Software");
    EXPECT_STREQ(dialog::kSettingsGroup, "Qorin");
}

}  // namespace
