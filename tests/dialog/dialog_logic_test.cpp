// The dialog's logic as every front end drives it: the order in which it sets the controls, the
// colour rules, the locking of the inputs, the rules of taking a path, the settings' names, the
// report a run leaves and the places of the controls in a larger dialog, through a host that
// records each request instead of showing it.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialog_host.h"
#include "dialog_layout.h"
#include "dialog_ledger.h"
#include "dialog_run.h"
#include "exit_question.h"
#include "fault_injection.h"
#include "ledger.h"
#include "metadata_compare.h"
#include "path_rules.h"
#include "report_lines.h"
#include "report_saving.h"
#include "report_spool.h"
#include "settings_names.h"
#include "temp_tree.h"
#include "verify_state.h"

namespace {

using dialog::FieldColour;
using platform::ClearFault;
using platform::FaultCall;
using platform::InjectFault;

class RecordingHost : public dialog::DialogHost {
  public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> settings;
    std::map<int, std::string> texts;  // the last text of each control
    std::string spoolPath = "/nonexistent/spool.txt";

    void SetControlText(int number, const char* text) override {
        calls.push_back("text " + std::to_string(number) + " '" + text + "'");
        texts[number] = text;
    }
    std::string ControlText(int number) override { return texts[number]; }
    void EnableControl(int number, bool enable) override {
        calls.push_back("enable " + std::to_string(number) + (enable ? " on" : " off"));
    }
    void SetProgressPosition(int position) override {
        calls.push_back("bar " + std::to_string(position));
    }
    void StartProgressTimer() override { calls.push_back("timer on"); }
    void StopProgressTimer() override { calls.push_back("timer off"); }
    void ShowFieldColours() override { calls.push_back("colours"); }
    void SetDefaultButton(int number) override {
        calls.push_back("default " + std::to_string(number));
    }
    bool answer = false;  // what Ask answers
    bool Ask(const char* question, const char* yes, const char* no) override {
        calls.push_back(std::string("ask '") + question + "' '" + yes + "' '" + no + "'");
        return answer;
    }
    bool ReadSetting(const char* name, std::string* value) override {
        const auto found = settings.find(name);
        if (found == settings.end()) return false;
        *value = found->second;
        return true;
    }
    void WriteSetting(const char* name, const char* value) override { settings[name] = value; }
    std::string ReportSpoolPath() override { return spoolPath; }
    std::string ledgerFolder;  // empty: the user has no data folder
    std::string LedgerFolder() override { return ledgerFolder; }
    void Warn(const char* text) override { calls.push_back(std::string("warn '") + text + "'"); }
    std::string destination;  // what the save dialog answers; empty: the user cancels
    bool AskSaveDestination(const char* title, const char* suggestedName,
                            std::string* chosen) override {
        calls.push_back(std::string("save as '") + title + "' '" + suggestedName + "'");
        *chosen = destination;
        return !destination.empty();
    }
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
    const std::vector<std::string> expected = {
        "text 1029 ''", "text 1018 ''", "text 1010 ''", "text 1017 ''", "text 1006 ''",
        "text 1011 ''", "text 1012 ''", "text 1007 ''", "text 1008 ''", "text 1015 ''",
        "text 1032 ''", "text 1019 ''", "bar 0",        "colours"};
    EXPECT_EQ(host_.calls, expected);
}

TEST_F(DialogLogicTest, LockedInputsLetNoPathChange) {
    dialog::EnableInputs(host_, false);
    const std::vector<std::string> locked = {
        "enable 1000 off", "enable 1001 off", "enable 1002 off", "enable 1003 off",
        "enable 1004 off", "enable 1020 off", "enable 1021 off", "enable 1023 off",
        "enable 1034 off", "enable 1035 off"};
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
    s.outcome.store(RunOutcome::Completed);  // the bar shows full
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
        "text 1018 '2'",  "text 1010 '2'",  "text 1011 '0'",  "text 1017 '3'",  "text 1006 '3'",
        "text 1007 '1'",  "text 1015 '0'",  "timer off",      "bar 1000",       "text 1031 ''",
        "enable 1000 on", "enable 1001 on", "enable 1002 on", "enable 1003 on", "enable 1004 on",
        "enable 1020 on", "enable 1021 on", "enable 1023 on", "enable 1034 on", "enable 1035 on",
        "default 1",      "colours"};
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(s.etaShown.load(), 0);
    EXPECT_TRUE(dialog::InputsEnabled());
}

// However the dialog is asked to end, idle it ends at once; during a run it asks, and only
// "Stop and exit" ends it, with the run asked to stop.
TEST_F(DialogLogicTest, EndingTheDialogDuringARunAsksFirst) {
    VerifyState& s = verifyState();
    const std::string question =
        "ask 'A verification is running. Stop it and exit?' 'Stop and exit' 'Go on'";
    const struct {
        bool running, answer, mayEnd;
        std::vector<std::string> calls;
        int stopRequested;
    } cases[] = {
        {false, false, true, {}, 0},
        {true, false, false, {question}, 0},
        {true, true, true, {question}, 1},
    };
    for (const auto& c : cases) {
        s.running.store(c.running ? 1 : 0);
        s.stopRequested.store(0);
        host_.answer = c.answer;
        host_.calls.clear();
        EXPECT_EQ(dialog::MayEndDialog(host_), c.mayEnd) << c.running << c.answer;
        EXPECT_EQ(host_.calls, c.calls);
        EXPECT_EQ(s.stopRequested.load(), c.stopRequested);
    }
    s.running.store(0);
}

// During a run a problem counter turns red as soon as it is above 0, but green only once its
// phase is done; Bad Files counts the files that differ, Unreadable the folders and files that
// could not be read.
TEST_F(DialogLogicTest, ProblemCountersAreGreenOnlyOnceTheirPhaseIsDone) {
    using dialog::FieldColourOf;
    VerifyState& s = verifyState();
    dialog::ResetRunState(host_);
    s.outcome.store(RunOutcome::Completed);
    s.running.store(1);
    s.matchingFolders.store(1);
    s.missingFolders.store(0);
    s.extraFolders.store(2);
    EXPECT_EQ(FieldColourOf(dialog::kMissingFoldersField), FieldColour::Default);
    EXPECT_EQ(FieldColourOf(dialog::kExtraFoldersField), FieldColour::Error);
    s.matchingFolders.store(0);
    s.listingFiles.store(1);  // the folders are matched
    EXPECT_EQ(FieldColourOf(dialog::kMissingFoldersField), FieldColour::Ok);
    s.listingFiles.store(0);
    s.comparingFiles.store(1);
    s.missingFiles.store(0);
    s.badFiles.store(1);
    s.unreadableFiles.store(1);  // the one bad file could not be read: none differs
    s.unreadableFolders.store(0);
    for (int number : {dialog::kMissingFilesField, dialog::kBadFilesField})
        EXPECT_EQ(FieldColourOf(number), FieldColour::Default) << number;
    EXPECT_EQ(FieldColourOf(dialog::kUnreadableField), FieldColour::Error);
    s.comparingFiles.store(0);
    s.running.store(0);  // the end of the run
    for (int number : {dialog::kMissingFilesField, dialog::kBadFilesField})
        EXPECT_EQ(FieldColourOf(number), FieldColour::Ok) << number;
    EXPECT_EQ(FieldColourOf(dialog::kUnreadableField), FieldColour::Error);
    host_.calls.clear();
    dialog::OnProgressTimer(host_);
    EXPECT_EQ(host_.texts[dialog::kBadFilesField], "0");
    EXPECT_EQ(host_.texts[dialog::kUnreadableField], "1");
    s.unreadableFolders.store(2);
    dialog::OnProgressTimer(host_);
    EXPECT_EQ(host_.texts[dialog::kUnreadableField], "3");
    dialog::ResetRunState(host_);
    EXPECT_EQ(host_.texts[dialog::kUnreadableField], "");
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
    EXPECT_EQ((std::vector<int>{red.red, red.green, red.blue}), (std::vector<int>{250, 100, 100}));
    EXPECT_EQ((std::vector<int>{green.red, green.green, green.blue}),
              (std::vector<int>{100, 250, 100}));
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
    tree.Folder("end ");
    auto resolve = [&tree](std::string text) {
        const std::size_t at = text.find('@');
        if (at != std::string::npos) text.replace(at, 1, tree.root());
        return text;
    };
    std::strcpy(verifyState().verifyPath, "/before");
    const OfferCase& c = GetParam();
    const std::string offered = c.offered == "@long"
                                    ? tree.root() + "/" + std::string(kPathCapacity, 'x')
                                    : resolve(c.offered);
    EXPECT_EQ(dialog::OfferPath(host_, dialog::PathTarget::Verify, offered.c_str()), c.check);
    EXPECT_EQ(std::string(verifyState().verifyPath), resolve(c.taken));
    // The field shows the path taken; the last run's display stays as it was either way.
    std::vector<std::string> shown;
    if (c.check == dialog::PathCheck::Fits) shown.push_back("text 1003 '" + resolve(c.taken) + "'");
    EXPECT_EQ(host_.calls, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, OfferPathTest,
    ::testing::Values(
        OfferCase{"AFolder", "@/data", dialog::PathCheck::Fits, "@/data"},
        OfferCase{"AFile", "@/data/a.bin", dialog::PathCheck::Fits, "@/data/a.bin"},
        OfferCase{"OneTrailingSeparatorGoes", "@/data/", dialog::PathCheck::Fits, "@/data"},
        OfferCase{"TheRoot", "/", dialog::PathCheck::Fits, "/"},
        OfferCase{"SpacesAroundGo", " \t@/data/ ", dialog::PathCheck::Fits, "@/data"},
        OfferCase{"ANameThatEndsInASpaceStays", "@/end ", dialog::PathCheck::Fits, "@/end "},
        OfferCase{"OnlySpaces", "  ", dialog::PathCheck::Empty, "/before"},
        OfferCase{"Empty", "", dialog::PathCheck::Empty, "/before"},
        OfferCase{"NothingThere", "@/gone", dialog::PathCheck::Unreachable, "/before"},
        OfferCase{"TooLong", "@long", dialog::PathCheck::TooLong, "/before"}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A typed path is taken as a pasted one; the field keeps a refused text to be mended, and a
// field that still shows the target's path takes nothing.
TEST_F(DialogLogicTest, ATypedPathIsTakenAsAPastedOne) {
    TempTree tree;
    tree.Folder("data");
    const std::string data = tree.Path("data");
    const struct {
        std::string typed;
        dialog::PathCheck check;
        std::string taken;
        std::vector<std::string> calls;
    } cases[] = {
        {"/before", dialog::PathCheck::Fits, "/before", {}},
        {"  " + data + "/ ", dialog::PathCheck::Fits, data, {"text 1003 '" + data + "'"}},
        {data + "/gone", dialog::PathCheck::Unreachable, "/before", {}},
        {"", dialog::PathCheck::Empty, "/before", {}},
    };
    for (const auto& c : cases) {
        std::strcpy(verifyState().verifyPath, "/before");
        host_.texts[dialog::kVerifyPathField] = c.typed;
        host_.calls.clear();
        EXPECT_EQ(dialog::TakeTypedPath(host_, dialog::PathTarget::Verify), c.check) << c.typed;
        EXPECT_EQ(std::string(verifyState().verifyPath), c.taken);
        EXPECT_EQ(host_.calls, c.calls);
    }
    dialog::EnableInputs(host_, false);
    host_.texts[dialog::kVerifyPathField] = data;
    EXPECT_EQ(dialog::TakeTypedPath(host_, dialog::PathTarget::Verify), dialog::PathCheck::Locked);
    dialog::EnableInputs(host_, true);
}

TEST(PathOfText, OneLineThatIsAnAbsolutePath) {
    struct Case {
        const char* text;
        bool taken;
        const char* path;
    };
    std::vector<Case> cases = {
        {"/media/usb\n", true, "/media/usb"},
        {"/media/usb\r\n", true, "/media/usb"},
        {"/with space ", true, "/with space "},
        {" \t/media/usb ", true, " \t/media/usb "},  // the spaces go when it is taken
        {"photos", false, ""},
        {"/one\n/two", false, ""},
        {"", false, ""},
    };
#ifdef _WIN32
    cases = {
        {"C:\\Data\r\n", true, "C:\\Data"},
        {"\"C:\\My Data\"", true, "C:\\My Data"},  // Explorer's "Copy as path"
        {" \"C:\\My Data\" ", true, "C:\\My Data"},
        {"  C:\\Data", true, "  C:\\Data"},
        {"\\\\server\\share", true, "\\\\server\\share"},
        {"C:relative", false, ""},
        {"Data", false, ""},
        {"C:\\one\nC:\\two", false, ""},
    };
#endif
    for (const Case& c : cases) {
        std::string path = "unchanged";
        EXPECT_EQ(dialog::PathOfText(c.text, &path), c.taken) << c.text;
        EXPECT_EQ(path, c.taken ? c.path : "unchanged") << c.text;
    }
}

TEST_F(DialogLogicTest, ThePickerConfirmsAsAFileDialogDoes) {
    using dialog::Confirmation;
    EXPECT_EQ(dialog::ConfirmationOf(true, false, false), Confirmation::PickFolder);
    EXPECT_EQ(dialog::ConfirmationOf(true, true, false), Confirmation::PickFile);
    EXPECT_EQ(dialog::ConfirmationOf(true, true, true), Confirmation::EnterFolder);
    EXPECT_EQ(dialog::ConfirmationOf(false, true, false), Confirmation::Nothing);
    EXPECT_STREQ(dialog::PickerTitle(dialog::PathTarget::Base), "Select Base Path");
    EXPECT_STREQ(dialog::PickerTitle(dialog::PathTarget::Verify), "Select Verify Path");
}

// A stored state that is not ours reads as unchecked boxes and no size.
TEST_F(DialogLogicTest, AMalformedStateReadsAsNone) {
    for (const char* size :
         {"", "640", "640x", "0x480", "-5x480", "640x480x2", "640x480 ", "axb"}) {
        host_.settings = {{"WindowSize", size}, {"QuickCheck", "yes"}, {"KeepGoing", "1 "}};
        const dialog::DialogState state = dialog::LoadDialogState(host_);
        EXPECT_EQ(state.width, 0) << size;
        EXPECT_EQ(state.height, 0) << size;
        EXPECT_FALSE(state.quickCheck);
        EXPECT_FALSE(state.keepGoing);
    }
    EXPECT_EQ(host_.settings.count("ReadFromDevice"), 0u);  // nothing is created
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
    // Results stays off until a run has begun.
    const std::vector<std::string> shown = {"text 1001 '/media/usb'", "text 1003 ''",
                                            "enable 1033 off", "colours"};
    EXPECT_EQ(host_.calls, shown);

    std::strcpy(verifyState().verifyPath, "/backup");
    dialog::OnClose(host_, {.quickCheck = true,
                            .keepGoing = true,
                            .compareMetadata = true,
                            .recordInLedger = true,
                            .width = 640,
                            .height = 480});
    EXPECT_EQ(verifyState().stopRequested.load(), 1);
    EXPECT_EQ(host_.settings["F1"], "/media/usb");
    EXPECT_EQ(host_.settings["F2"], "/backup");
    EXPECT_EQ(host_.settings["QuickCheck"], "1");
    EXPECT_EQ(host_.settings["ReadFromDevice"], "0");
    EXPECT_EQ(host_.settings["KeepGoing"], "1");
    EXPECT_EQ(host_.settings["CompareMetadata"], "1");
    EXPECT_EQ(host_.settings["RecordInLedger"], "1");
    EXPECT_EQ(host_.settings["WindowSize"], "640x480");

    // The next start takes them back, options into the record.
    const dialog::DialogState state = dialog::InitDialog(host_);
    EXPECT_TRUE(state.quickCheck);
    EXPECT_FALSE(state.readFromDevice);
    EXPECT_TRUE(state.keepGoing);
    EXPECT_EQ(state.width, 640);
    EXPECT_EQ(state.height, 480);
    EXPECT_EQ(verifyState().quickCheck.load(), 1);
    EXPECT_EQ(verifyState().keepGoing.load(), 1);
    EXPECT_TRUE(state.compareMetadata);
    EXPECT_TRUE(state.recordInLedger);
    dialog::OnRecordInLedger(host_, false);
    EXPECT_EQ(verifyState().metadataChoice.load(), kDefaultMetadata);
    // Unchecked, the box compares nothing beside the data.
    dialog::OnCompareMetadata(host_, false);
    EXPECT_EQ(verifyState().metadataChoice.load(), 0u);
    verifyState().quickCheck.store(0);
    verifyState().keepGoing.store(0);
    EXPECT_STREQ(dialog::kSettingsOrganisation, "Halvik Software");
    EXPECT_STREQ(dialog::kSettingsGroup, "Qorin");
}

using Lines = std::vector<std::string>;

// The lines of a report box's or a saved report's text, time stamps shown as (TIME) and the
// separators of the paths as '/', as TempTree writes them.
Lines LinesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line) c = c == platform::kPathSeparator ? '/' : c;
        const std::size_t open = line.find(" - (");
        if (open != std::string::npos) line = line.substr(0, open) + " - (TIME) .....";
        lines.push_back(line);
    }
    return lines;
}

// Runs from VERIFY DATA to the tick that ends the display, as the dialog's timer does, with a
// spool in the fixture's folder and every stop test in its exact place.
class DialogRunTest : public DialogLogicTest {
  protected:
    void SetUp() override {
        DialogLogicTest::SetUp();
        verifyState().runThreads.store(1);
        host_.spoolPath = tree_.Path("spool.txt");
    }
    void TearDown() override {
        ClearFault();
        VerifyState& s = verifyState();
        s.runThreads.store(0);
        s.keepGoing.store(0);
        s.metadataChoice.store(0);
        s.beforeStopTest = nullptr;
        s.quickCheck.store(0);
        dialog::OnRecordInLedger(host_, false);
        dialog::reportSpool().Discard();
    }

    void RunToEnd(const std::string& base, const std::string& verify) {
        std::snprintf(verifyState().basePath, kPathCapacity, "%s", base.c_str());
        std::snprintf(verifyState().verifyPath, kPathCapacity, "%s", verify.c_str());
        dialog::StartVerification(host_);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            dialog::OnProgressTimer(host_);
        } while (!dialog::InputsEnabled());
    }

    // The report of the run as Save Report writes it.
    // The report of the run as Save Report writes it, without its head (`head`, when not
    // null, gets that).
    Lines SavedLines(Lines* head = nullptr) {
        const std::string saved = tree_.Path("saved.txt");
        std::string error;
        EXPECT_EQ(dialog::reportSpool().SaveTo(saved.c_str(), &error),
                  dialog::ReportSpool::SaveResult::Saved)
            << error;
        std::ifstream in(saved, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        Lines lines = LinesOf(bytes.str());
        const auto blank = std::find(lines.begin(), lines.end(), std::string());
        EXPECT_NE(blank, lines.end()) << "no head";
        if (blank == lines.end()) return lines;
        if (head != nullptr) *head = Lines(lines.begin(), blank);
        return Lines(blank + 1, lines.end());
    }

    TempTree tree_;
};

// The reason line of a failure with `error` (an errno value) as the system words it: strerror,
// or on Windows the system's message for the error code the value stands for.
std::string ReasonLine(int error) {
#ifdef _WIN32
    wchar_t text[512];
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND, 0, text, 512, nullptr);
    std::wstring message(text, length);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, message.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    return std::string("    ") + utf8;
#else
    return std::string("    ") + std::strerror(error);
#endif
}

struct ReasonCase {
    const char* name;
    TreeData base, verify;  // "-" as the only item: the path does not exist
    FaultCall call;
    long nth;  // the call that fails with EACCES; 0: none
    // The calls are counted from the moment the Base tree's first folder has been collected,
    // before it is listed, instead of from the start of the run.
    bool fromFirstFolder;
    bool keepGoing;
    Lines report;  // the report box after the begin line; {B} and {V} for the two roots
};

class ReasonLineTest : public DialogRunTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ReasonLineTest, TheReportBoxAndTheSavedReportSayWhy) {
    const ReasonCase& c = GetParam();
    const std::string base = tree_.Path("base");
    const std::string verify = tree_.Path("verify");
    if (c.base != TreeData{{"-", ""}}) WriteSide(tree_, "base", c.base);
    if (c.verify != TreeData{{"-", ""}}) WriteSide(tree_, "verify", c.verify);
    dialog::OnKeepGoing(host_, c.keepGoing);
    static const ReasonCase* toInject;
    toInject = nullptr;
    if (c.nth > 0 && !c.fromFirstFolder) InjectFault(c.call, c.nth, EACCES);
    if (c.fromFirstFolder) {
        toInject = &c;
        verifyState().beforeStopTest = [] {
            if (toInject == nullptr || verifyState().baseFolderCount.load() != 1) return;
            InjectFault(toInject->call, toInject->nth, EACCES);
            toInject = nullptr;
        };
    }
    RunToEnd(base, verify);
    ClearFault();

    Lines expected{"Begin Verify - (TIME) ....."};
    for (std::string line : c.report) {
        for (const auto& [mark, root] : {std::pair{"{B}", base}, std::pair{"{V}", verify}}) {
            const std::size_t at = line.find(mark);
            if (at != std::string::npos) line.replace(at, 3, root);
        }
        expected.push_back(line);
    }
    for (std::string& line : expected) {
        if (line == "{EACCES}") line = ReasonLine(EACCES);
        if (line == "{ENOENT}") line = ReasonLine(ENOENT);
    }
    EXPECT_EQ(LinesOf(host_.texts[dialog::kReportBox]), expected);
    Lines saved = SavedLines();
    ASSERT_FALSE(saved.empty());
    saved.pop_back();  // the summary line
    EXPECT_EQ(saved, expected);
}

const char kDone[] = "VERIFICATION COMPLETE - (TIME) .....";

INSTANTIATE_TEST_SUITE_P(
    Reasons, ReasonLineTest,
    ::testing::Values(ReasonCase{"AFileThatCannotBeOpened",
                                 {{"a.txt", "a"}},
                                 {{"a.txt", "a"}},
                                 FaultCall::Open,
                                 1,
                                 false,
                                 false,
                                 {"BAD FILE: {V}/a.txt", "{EACCES}", kDone}},
                      ReasonCase{"AFileThatDiffersHasNone",
                                 {{"a.txt", "a"}},
                                 {{"a.txt", "b"}},
                                 FaultCall::Open,
                                 0,
                                 false,
                                 false,
                                 {"BAD FILE: {V}/a.txt", kDone}},
                      ReasonCase{"ABasePathThatDoesNotExist",
                                 {{"-", ""}},
                                 {{"a.txt", "a"}},
                                 FaultCall::Open,
                                 0,
                                 false,
                                 false,
                                 {"UNABLE TO OPEN Base Path .....", "{ENOENT}"}},
                      ReasonCase{"AFolderThatCannotBeListedEndsTheRun",
                                 {{"d/", ""}, {"d/a.txt", "a"}},
                                 {{"d/", ""}, {"d/a.txt", "a"}},
                                 FaultCall::List,
                                 1,
                                 true,
                                 false,
                                 {"CANNOT LIST FOLDER: {B}/d", "{EACCES}", report::kKeepGoingHint,
                                  "UNABLE TO LIST A FOLDER OF Base Path ....."}},
                      ReasonCase{
                          "AFolderThatCannotBeListedIsSkippedWithKeepGoing",
                          {{"d/", ""}, {"d/a.txt", "a"}, {"b.txt", "b"}},
                          {{"d/", ""}, {"d/a.txt", "a"}, {"b.txt", "c"}},
                          FaultCall::List,
                          1,
                          true,
                          true,
                          {"CANNOT LIST FOLDER: {B}/d", "{EACCES}", "BAD FILE: {V}/b.txt", kDone}}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

TEST_F(DialogRunTest, TheSavedReportEndsWithTheSummaryLineOfTheCommandLine) {
    WriteSide(tree_, "base", {{"d/", ""}, {"d/a.txt", "a"}, {"b.txt", "b"}});
    WriteSide(tree_, "verify", {{"d/", ""}, {"b.txt", "c"}});
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    const Lines saved = SavedLines();
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[3], "VERIFICATION COMPLETE - (TIME) .....");
    EXPECT_EQ(saved[4],
              "base folders 1, folders verified 1, missing folders 0, extra folders 0, "
              "unreadable folders 0; base files 2, files verified 2, missing files 1, "
              "extra files 0, bad files 1, unreadable files 0");
}

// With "Compare metadata too" checked the report gets a METADATA DIFFERS line for a pair of
// identical data whose times differ; unchecked, none.
TEST_F(DialogRunTest, TheMetadataBoxPutsTheMetadataLinesInTheReport) {
    WriteSide(tree_, "base", {{"a.txt", "a"}, {"b.txt", "b"}});
    WriteSide(tree_, "verify", {{"a.txt", "a"}, {"b.txt", "b"}});
    namespace fs = std::filesystem;
    const fs::file_time_type at = fs::last_write_time(fs::path(tree_.Path("base/a.txt")));
    for (const char* file : {"base/a.txt", "verify/a.txt", "base/b.txt"}) {
        fs::last_write_time(fs::path(tree_.Path(file)), at);
    }
    fs::last_write_time(fs::path(tree_.Path("verify/b.txt")), at - std::chrono::hours(24));
    dialog::OnCompareMetadata(host_, true);
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    Lines saved = SavedLines();
    ASSERT_EQ(saved.size(), 4u);
    const std::string line = "METADATA DIFFERS: " + tree_.Path("verify") + "/b.txt (mtime ";
    EXPECT_EQ(saved[1].rfind(line, 0), 0u) << saved[1];
    EXPECT_NE(saved[3].find("; metadata differences 1"), std::string::npos) << saved[3];

    dialog::OnCompareMetadata(host_, false);
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    saved = SavedLines();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1], "VERIFICATION COMPLETE - (TIME) .....");
}

// Enter presses STOP from VERIFY DATA on, and EXIT again from the tick that ends the run.
TEST_F(DialogRunTest, StopIsTheDefaultButtonDuringARun) {
    WriteSide(tree_, "base", {{"a.txt", "a"}});
    WriteSide(tree_, "verify", {{"a.txt", "a"}});
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    std::vector<std::string> defaults;
    for (const std::string& call : host_.calls) {
        if (call.rfind("default ", 0) == 0 || call == "timer on" || call == "timer off")
            defaults.push_back(call);
    }
    const std::vector<std::string> expected = {"default 1005", "timer on", "timer off",
                                               "default 1"};
    EXPECT_EQ(defaults, expected);
}

// The saved report starts with both paths, the run's mode and its dates with the year, as they
// were when the run started, whatever the fields hold since.
TEST_F(DialogRunTest, TheSavedReportStartsWithThePathsTheModeAndTheDates) {
    WriteSide(tree_, "base", {{"a.txt", "a"}});
    WriteSide(tree_, "verify", {{"a.txt", "a"}});
    const struct {
        bool quick, device, keepGoing;
        const char* mode;
    } cases[] = {
        {false, false, false,
         "Mode: full comparison, read through the cache, ends at a folder that cannot be listed"},
        {true, true, true,
         "Mode: quick check (the sizes and the first 10000 bytes of each file), read from the "
         "device, goes on past folders that cannot be listed"},
    };
    for (const auto& c : cases) {
        VerifyState& s = verifyState();
        s.quickCheck.store(c.quick ? 1 : 0);
        s.readFromDevice.store(c.device ? 1 : 0);
        s.keepGoing.store(c.keepGoing ? 1 : 0);
        RunToEnd(tree_.Path("base"), tree_.Path("verify"));
        std::strcpy(s.basePath, "/changed/since");
        Lines head;
        const Lines body = SavedLines(&head);
        s.quickCheck.store(0);
        s.readFromDevice.store(0);
        ASSERT_EQ(head.size(), 6u);
        EXPECT_EQ(head[0], "Qorin - Verify Data report");
        EXPECT_EQ(head[1], "Base Path: " + tree_.Path("base"));
        EXPECT_EQ(head[2], "Verify Path: " + tree_.Path("verify"));
        EXPECT_EQ(head[3], c.mode);
        // YYYY-MM-DD HH:MM:SS: the year in full.
        for (const auto& [line, label] : {std::pair{head[4], "Started: "}, {head[5], "Saved: "}}) {
            const std::string date = line.substr(std::min(line.size(), std::strlen(label)));
            EXPECT_EQ(line.rfind(label, 0), 0u) << line;
            ASSERT_EQ(date.size(), 19u) << line;
            EXPECT_TRUE(std::all_of(date.begin(), date.begin() + 4, [](char c) {
                return c >= '0' && c <= '9';
            })) << line;
            EXPECT_EQ(date.substr(4, 1) + date.substr(7, 1) + date.substr(13, 1), "--:") << line;
        }
        EXPECT_EQ(body.front(), "Begin Verify - (TIME) .....");
    }
}

TEST_F(DialogRunTest, AStoppedRunIsNeverGreen) {
    using dialog::FieldColourOf;
    const int problemFields[] = {dialog::kMissingFoldersField, dialog::kExtraFoldersField,
                                 dialog::kMissingFilesField,   dialog::kExtraFilesField,
                                 dialog::kBadFilesField,       dialog::kReportBox};
    WriteSide(tree_, "base", {{"d/", ""}, {"d/a.txt", "a"}});
    WriteSide(tree_, "verify", {{"d/", ""}, {"d/a.txt", "a"}});
    // STOP once the folders have been matched, none missing or extra, before any file is read.
    verifyState().beforeStopTest = [] {
        if (verifyState().missingFolders.load() == 0) verifyState().stopRequested.store(1);
    };
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    ASSERT_EQ(verifyState().outcome.load(), RunOutcome::StoppedByUser);
    EXPECT_EQ(verifyState().missingFolders.load(), 0);
    EXPECT_EQ(LinesOf(host_.texts[dialog::kReportBox]).back(),
              "VERIFICATION TERMINATED BY USER .....");
    for (int number : problemFields) {
        EXPECT_EQ(FieldColourOf(number), FieldColour::Default) << number;
    }

    // During a run, from the moment STOP is pressed; a STOP after a completed run changes
    // nothing.
    VerifyState& s = verifyState();
    s.outcome.store(RunOutcome::Completed);
    s.missingFiles.store(0);
    s.badFiles.store(2);
    struct Moment {
        int running, stopRequested;
        FieldColour missing, bad;
    };
    for (const Moment m : {Moment{1, 0, FieldColour::Default, FieldColour::Error},
                           Moment{1, 1, FieldColour::Default, FieldColour::Default},
                           Moment{0, 1, FieldColour::Ok, FieldColour::Error}}) {
        s.running.store(m.running);
        s.stopRequested.store(m.stopRequested);
        EXPECT_EQ(FieldColourOf(dialog::kMissingFilesField), m.missing)
            << m.running << m.stopRequested;
        EXPECT_EQ(FieldColourOf(dialog::kBadFilesField), m.bad) << m.running << m.stopRequested;
    }
    s.running.store(0);
    s.stopRequested.store(0);
    dialog::ResetRunState(host_);
}

TEST_F(DialogRunTest, PathsOnTheCommandLineAreTakenAsADropTakesThem) {
    tree_.File("a.bin", "a");
    tree_.Folder("copy");
    const std::string file = tree_.Path("a.bin");
    const std::string folder = tree_.Path("copy") + "/";
    const std::string gone = tree_.Path("gone");
    std::strcpy(verifyState().verifyPath, "/before");

    EXPECT_EQ(dialog::OfferStartPaths(host_, {file, folder, gone}), Lines{});
    EXPECT_EQ(std::string(verifyState().basePath), file);
    EXPECT_EQ(std::string(verifyState().verifyPath), tree_.Path("copy"));  // a third is left
    EXPECT_EQ(host_.texts[dialog::kVerifyPathField], tree_.Path("copy"));
    EXPECT_EQ(verifyState().running.load(), 0);  // no run starts

    const Lines refused = dialog::OfferStartPaths(host_, {gone});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(gone), std::string::npos) << refused[0];
    EXPECT_EQ(std::string(verifyState().basePath), file);
    EXPECT_EQ(dialog::OfferStartPaths(host_, {}), Lines{});
}

TEST(DialogLayout, TheReportBoxTakesTheAddedRoomThePathsAndTheRowsTheWidth) {
    using dialog::ControlRect;
    const ControlRect report{7, 167, 239, 70};  // bottom 237, right 246
    struct Case {
        int number;
        ControlRect placed;
        int addedWidth, addedHeight;
        ControlRect expected;
    };
    for (const Case& c : {
             Case{dialog::kReportBox, {7, 167, 239, 70}, 100, 50, {7, 167, 339, 120}},
             Case{dialog::kProgressBar, {7, 239, 239, 6}, 100, 50, {7, 289, 339, 6}},
             Case{dialog::kVerifyPathField, {50, 49, 189, 12}, 100, 50, {50, 49, 289, 12}},
             Case{-1, {7, 39, 239, 26}, 100, 50, {7, 39, 339, 26}},  // the path's frame
             Case{-1, {7, 249, 51, 8}, 100, 50, {7, 299, 51, 8}},    // a label under the box
             Case{dialog::kSelectVerifyButton, {13, 49, 33, 12}, 100, 50, {13, 49, 33, 12}},
             Case{dialog::kKeepGoingBox, {25, 162, 150, 10}, 100, 50, {25, 162, 150, 10}},
             Case{dialog::kBadFilesField, {187, 121, 40, 12}, 100, 50, {187, 121, 40, 12}},
             // The buttons' row keeps its shares: the left one stays at the left edge, the
             // right one ends at the right edge, the others spread between.
             Case{dialog::kHelpButton, {7, 265, 40, 14}, 239, 50, {7, 315, 80, 14}},
             Case{dialog::kExitButton, {91, 265, 35, 14}, 239, 50, {175, 315, 70, 14}},
             Case{dialog::kVerifyButton, {174, 265, 72, 14}, 239, 50, {341, 315, 144, 14}},
             // Lower than the template: the report box gives up the height, never width.
             Case{dialog::kReportBox, {7, 167, 239, 70}, -20, -30, {7, 167, 239, 40}},
             Case{dialog::kExitButton, {91, 265, 35, 14}, -20, -30, {91, 235, 35, 14}},
             Case{dialog::kVerifyPathField, {50, 49, 189, 12}, -20, -30, {50, 49, 189, 12}},
             Case{dialog::kKeepGoingBox, {25, 162, 150, 10}, -20, -30, {25, 162, 150, 10}},
         }) {
        const ControlRect got =
            dialog::PlaceControl(c.number, c.placed, report, c.addedWidth, c.addedHeight);
        EXPECT_EQ(
            (std::vector<int>{got.x, got.y, got.width, got.height}),
            (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.number << " " << c.addedWidth << "x" << c.addedHeight;
    }
}

// A paste and a drop offer a path the same way in every front end: taken when it fits, the
// reason told when it does not, nothing at all during a run.
TEST_F(DialogLogicTest, APastedPathIsTakenOrRefusedWithItsReason) {
    TempTree tree;
    tree.File("a.txt", "a");
    const std::string missing = tree.Path("missing");
    struct Case {
        const char* name;
        std::string clipboard;
        bool running;
        std::vector<std::string> told;
        std::string taken;
    };
    const std::string unreachable =
        "warn 'This path names no file, folder or disk that can be opened.\n\n" + missing + "'";
    for (const Case& c : {
             Case{"a file", tree.Path("a.txt"), false, {}, tree.Path("a.txt")},
             Case{"no path",
                  "",
                  false,
                  {std::string("warn '") + dialog::kNoPathOnClipboard + "'"},
                  ""},
             Case{"nothing there", missing, false, {unreachable}, ""},
             Case{"during a run", tree.Path("a.txt"), true, {}, ""},
         }) {
        verifyState().verifyPath[0] = '\0';
        dialog::EnableInputs(host_, !c.running);
        host_.calls.clear();
        dialog::PastePath(host_, dialog::PathTarget::Verify, c.clipboard);
        std::vector<std::string> told;
        for (const std::string& call : host_.calls) {
            if (call.rfind("warn ", 0) == 0) told.push_back(call);
        }
        EXPECT_EQ(told, c.told) << c.name;
        EXPECT_EQ(std::string(verifyState().verifyPath), c.taken) << c.name;
    }
    dialog::EnableInputs(host_, true);
}

// The picker refuses an unusable pick over itself, and stays open: the same in both dialogs.
TEST_F(DialogLogicTest, APickThatCannotBeTakenIsRefusedWithItsReason) {
    TempTree tree;
    tree.File("a.txt", "a");
    std::string why;
    EXPECT_TRUE(dialog::MayPick(tree.Path("a.txt").c_str(), &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(dialog::MayPick(tree.Path("gone").c_str(), &why));
    EXPECT_EQ(
        why, "This path names no file, folder or disk that can be opened.\n\n" + tree.Path("gone"));
    const std::string tooLong(kPathCapacity + 10, 'x');
    EXPECT_FALSE(dialog::MayPick(("/" + tooLong).c_str(), &why));
    EXPECT_EQ(why.rfind("This path is too long to verify", 0), 0u) << why;
}

TEST_F(DialogRunTest, SaveReportAsksWhereAndSavesOrSaysWhyNot) {
    dialog::SaveReport(host_);  // before any run
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{std::string("warn '") + dialog::kNoReportYet + "'"}));
    WriteSide(tree_, "base", {{"a.txt", "a"}});
    WriteSide(tree_, "verify", {{"a.txt", "b"}});
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    char name[64];
    dialog::SuggestedReportName(verifyState().startTime.load(), name);
    const std::string asked = std::string("save as 'Save Report' '") + name + "'";

    host_.calls.clear();
    host_.destination.clear();  // cancelled: nothing is written, nothing is said
    dialog::SaveReport(host_);
    EXPECT_EQ(host_.calls, std::vector<std::string>{asked});

    host_.calls.clear();
    host_.destination = tree_.Path("saved-report.txt");
    dialog::SaveReport(host_);
    EXPECT_EQ(host_.calls, std::vector<std::string>{asked});
    std::ifstream saved(host_.destination);
    std::string first;
    std::getline(saved, first);
    EXPECT_EQ(first.rfind("Qorin - Verify Data report", 0), 0u) << first;

    host_.calls.clear();
    host_.destination = tree_.Path("no such folder/report.txt");
    dialog::SaveReport(host_);
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[1].rfind("warn '", 0), 0u) << host_.calls[1];
}

// The share of `file`'s one tree proven good within a week, and its files: "2 of 3".
std::string ProvenOf(const std::string& file) {
    std::string error;
    const auto ledger = ledger::Ledger::Open(file, ledger::Ledger::Access::Read, error,
                                             std::chrono::milliseconds(0));
    if (!ledger) return error;  // held by a run, or never written
    const auto trees = ledger->Coverage(static_cast<std::int64_t>(std::time(nullptr)), "");
    if (trees.size() != 1) return std::to_string(trees.size()) + " trees";
    return std::to_string(trees[0].within[0].files) + " of " + std::to_string(trees[0].files);
}

// With the ledger box checked a run records its pairs as qorin-verify --ledger does: in the
// default ledger of the user's data folder, which the settings then name, or in the one they
// name; a ledger inside a tree is none of its files; once the run's display has ended the
// ledger is free for another program.
TEST_F(DialogRunTest, WithTheLedgerBoxARunRecordsItsIdenticalPairs) {
    tree_.Folder("data");
    std::string error;
    if (!ledger::Ledger::Open(tree_.Path("data/probe.ledger"), ledger::Ledger::Access::Run, error))
        GTEST_SKIP() << error;
    WriteSide(tree_, "base", {{"d/", ""}, {"d/a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    WriteSide(tree_, "verify", {{"d/", ""}, {"d/a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "C"}});
    host_.ledgerFolder = tree_.Path("data");
    dialog::OnRecordInLedger(host_, true);
    RunToEnd(tree_.Path("base"), tree_.Path("verify"));
    const std::string file = tree_.Path("data") + platform::kPathSeparator + "qorin.ledger";
    EXPECT_EQ(host_.settings[dialog::kLedgerFileSetting], file);
    EXPECT_EQ(SavedLines()[1], "BAD FILE: " + tree_.Path("verify") + "/c.txt");
    EXPECT_EQ(ProvenOf(file), "2 of 3");

    // A ledger the settings name, inside the Base tree: neither it nor its journal is missing
    // from the copy, run after run.
    const std::string inside = tree_.Path("base") + platform::kPathSeparator + "own.ledger";
    host_.settings[dialog::kLedgerFileSetting] = inside;
    for (int run = 0; run < 2; ++run) {
        RunToEnd(tree_.Path("base"), tree_.Path("verify"));
        const Lines saved = SavedLines();
        ASSERT_EQ(saved.size(), 4u) << testing::PrintToString(saved);
        EXPECT_EQ(saved[1].rfind("BAD FILE: ", 0), 0u) << saved[1];
        EXPECT_EQ(ProvenOf(inside), "2 of 3");
    }
    for (const std::string& call : host_.calls) EXPECT_NE(call.rfind("warn", 0), 0u) << call;
}

// A ledger that cannot be had, or a run it cannot record, is said in a warning box and no run
// starts, as qorin-verify refuses it: nothing of the last run's display is cleared, and a file
// that is not a ledger is left as it is.
TEST_F(DialogRunTest, ALedgerThatCannotBeHadIsSaidAndNoRunStarts) {
    WriteSide(tree_, "base", {{"a.txt", "a"}});
    WriteSide(tree_, "verify", {{"a.txt", "a"}});
    tree_.File("notes.txt", "my notes\n");
    std::snprintf(verifyState().basePath, kPathCapacity, "%s", tree_.Path("base").c_str());
    std::snprintf(verifyState().verifyPath, kPathCapacity, "%s", tree_.Path("verify").c_str());
    dialog::OnRecordInLedger(host_, true);
    const struct {
        const char* name;
        std::string setting;  // the LedgerFile setting; empty: none
        bool quick;
        std::string warning;  // how the warning starts
    } cases[] = {
        {"not a ledger", tree_.Path("notes.txt"), false,
         "Cannot use the ledger " + tree_.Path("notes.txt") + ": "},
        {"no data folder", "", false, "There is no folder for the ledger in your data folder."},
        {"quick check", tree_.Path("quick.ledger"), true,
         "A quick check compares only the first 10,000 bytes of each file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.settings.erase(dialog::kLedgerFileSetting);
        if (!c.setting.empty()) host_.settings[dialog::kLedgerFileSetting] = c.setting;
        verifyState().quickCheck.store(c.quick ? 1 : 0);
        host_.calls.clear();
        dialog::StartVerification(host_);
        ASSERT_EQ(host_.calls.size(), 1u) << testing::PrintToString(host_.calls);
        EXPECT_EQ(host_.calls[0].rfind("warn '" + c.warning, 0), 0u) << host_.calls[0];
        EXPECT_TRUE(dialog::InputsEnabled());
        EXPECT_FALSE(dialog::LedgerRunOpen());
    }
    EXPECT_NE(host_.calls[0].find("Uncheck \"Quick Data Check\" or \"Record in the ledger\""),
              std::string::npos);
    std::ifstream notes(tree_.Path("notes.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my notes\n");
    EXPECT_FALSE(std::ifstream(tree_.Path("quick.ledger")).good());  // never opened
}

}  // namespace
