// The run control of the main dialog.
#include "dialog_run.h"

#include <cstdio>
#include <ctime>

#include "dialog_ledger.h"
#include "metadata_compare.h"
#include "progress_display.h"
#include "report_box.h"
#include "report_spool.h"
#include "run_start.h"
#include "settings_names.h"
#include "sink_pair.h"
#include "verify_state.h"

namespace dialog {

namespace {

// The inputs are locked from the start of a run to the first tick that finds it ended. Only
// the dialog's thread reads and writes it.
bool inputsEnabled = true;
bool runHasBegun = false;
bool recordInLedger = false;  // the ledger box

FieldColour ActiveWhen(int flag) { return flag == 1 ? FieldColour::Active : FieldColour::Default; }

// True from STOP to the next reset when the run ends as stopped. A stop asked for after the run
// has completed changes nothing.
bool StoppedByUser(const VerifyState& s) {
    if (s.running.load(std::memory_order_acquire) != 0) return s.stopRequested.load() != 0;
    return s.outcome.load() == RunOutcome::StoppedByUser;
}

// A problem counter: red as soon as it is above 0, green for 0 only once `done`.
FieldColour OkOrError(const VerifyState& s, int counter, bool done = true) {
    if (counter < 0 || StoppedByUser(s)) return FieldColour::Default;
    if (counter > 0) return FieldColour::Error;
    return done ? FieldColour::Ok : FieldColour::Default;
}

bool RunEnded(const VerifyState& s) { return s.running.load(std::memory_order_acquire) == 0; }

// The folders are matched once the files are taken over or compared.
bool FoldersDone(const VerifyState& s) {
    return RunEnded(s) || s.listingFiles.load() == 1 || s.comparingFiles.load() == 1;
}

// The files that differ: Bad Files without the unreadable ones, or -1.
int DifferingFiles(const VerifyState& s) {
    const int bad = s.badFiles.load();
    const int unreadable = s.unreadableFiles.load();
    return bad < 0 || unreadable < 0 ? bad : bad - unreadable;
}

// The folders and files that could not be read, or -1 while neither count applies.
int UnreadableItems(const VerifyState& s) {
    const int folders = s.unreadableFolders.load();
    const int files = s.unreadableFiles.load();
    if (folders < 0 && files < 0) return -1;
    return (folders > 0 ? folders : 0) + (files > 0 ? files : 0);
}

void ShowCount(DialogHost& host, int number, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    host.SetControlText(number, text);
}

// A problem counter is shown only once its phase has begun (0 or more).
void ShowCounter(DialogHost& host, int number, int value) {
    if (value >= 0) ShowCount(host, number, value);
}

}  // namespace

Rgb RgbOf(FieldColour colour) {
    switch (colour) {
        case FieldColour::Ok:
            return kOkColour;
        case FieldColour::Error:
            return kErrorColour;
        case FieldColour::Active:
        case FieldColour::Default:
            break;
    }
    return Rgb{0, 0, 0};
}

FieldColour FieldColourOf(int number) {
    const VerifyState& s = verifyState();
    switch (number) {
        case kBaseFoldersField:
            return ActiveWhen(s.scanningFolders.load());
        case kFoldersVerifiedField:
            return ActiveWhen(s.matchingFolders.load());
        case kBaseFilesField:
            return ActiveWhen(s.listingFiles.load());
        case kFilesVerifiedField:
            return ActiveWhen(s.comparingFiles.load());
        case kElapsedTimeField:
            return ActiveWhen(s.elapsedShown.load());
        case kRemainingTimeField:
            return ActiveWhen(s.etaShown.load());
        case kMissingFoldersField:
            return OkOrError(s, s.missingFolders.load(), FoldersDone(s));
        case kExtraFoldersField:
            return OkOrError(s, s.extraFolders.load(), FoldersDone(s));
        case kMissingFilesField:
            return OkOrError(s, s.missingFiles.load(), RunEnded(s));
        case kExtraFilesField:
            return OkOrError(s, s.extraFiles.load(), RunEnded(s));
        case kBadFilesField:
            return OkOrError(s, DifferingFiles(s), RunEnded(s));
        case kUnreadableField:
            return OkOrError(s, UnreadableItems(s), RunEnded(s));
        case kReportBox:
            return OkOrError(s, s.totalErrors.load());
        default:
            return FieldColour::Default;
    }
}

DialogState InitDialog(DialogHost& host) {
    inputsEnabled = true;
    LoadPaths(host);
    const DialogState state = LoadDialogState(host);
    VerifyState& s = verifyState();
    s.quickCheck.store(state.quickCheck ? 1 : 0);
    s.readFromDevice.store(state.readFromDevice ? 1 : 0);
    s.keepGoing.store(state.keepGoing ? 1 : 0);
    s.metadataChoice.store(state.compareMetadata ? kDefaultMetadata : 0);
    recordInLedger = state.recordInLedger;
    host.SetControlText(kBasePathField, s.basePath);
    host.SetControlText(kVerifyPathField, s.verifyPath);
    host.EnableControl(kResultsButton, runHasBegun);
    host.ShowFieldColours();
    return state;
}

void ResetRunState(DialogHost& host) {
    ClearRunRecord();
    for (int number :
         {kElapsedTimeField, kBaseFoldersField, kFoldersVerifiedField, kBaseFilesField,
          kFilesVerifiedField, kMissingFoldersField, kExtraFoldersField, kMissingFilesField,
          kExtraFilesField, kBadFilesField, kUnreadableField, kReportBox}) {
        host.SetControlText(number, "");
    }
    host.SetProgressPosition(0);
    host.ShowFieldColours();
}

void EnableInputs(DialogHost& host, bool enable) {
    inputsEnabled = enable;
    for (int number :
         {kSelectBaseButton, kBasePathField, kSelectVerifyButton, kVerifyPathField, kVerifyButton,
          kQuickCheckBox, kReadFromDeviceBox, kKeepGoingBox, kCompareMetadataBox, kLedgerBox}) {
        host.EnableControl(number, enable);
    }
}

bool InputsEnabled() { return inputsEnabled; }

void StartVerification(DialogHost& host) {
    // The paths and boxes of the dialog, as the record holds them.
    const VerifyState& s = verifyState();
    RunRequest request{.basePath = s.basePath,
                       .verifyPath = s.verifyPath,
                       .quickCheck = s.quickCheck.load() != 0,
                       .readFromDevice = s.readFromDevice.load() != 0,
                       .keepGoing = s.keepGoing.load() != 0,
                       .followLinks = s.followLinks.load() != 0,
                       .caseSensitive = s.caseSensitive.load() != 0,
                       .metadataChoice = s.metadataChoice.load(),
                       .threads = s.runThreads.load()};
    // A ledger that cannot be had refuses the run before anything is cleared, as qorin-verify
    // refuses it: a run the user asked to record is never one that records nothing.
    if (recordInLedger) {
        std::string why;
        if (!OpenLedgerRun(LedgerFileOf(host), request, why)) {
            host.Warn(why.c_str());
            return;
        }
    }
    ResetRunState(host);
    EnableInputs(host, false);
    // The spool is in place before the begin line goes out; the last run's spool goes here.
    reportSpool().Restart(host.ReportSpoolPath());
    static ReportBox box(&reportSpool());
    static SinkPair& sinks = *new SinkPair(box, DialogResults());  // never destroyed
    runHasBegun = true;
    host.EnableControl(kResultsButton, true);
    request.sink = LedgerRunOpen() ? &RecordInLedger(sinks, request) : &sinks;
    // When the worker cannot be started the run is already closed with its own line; the
    // first tick ends its display like that of any run.
    StartRun(request);
    host.SetDefaultButton(kStopButton);  // Enter stops the run; it never exits during it
    host.StartProgressTimer();
}

results::ResultsStore& DialogResults() {
    // Never destroyed: a run may outlive exit.
    static results::ResultsStore& store = *new results::ResultsStore;
    return store;
}

bool RunHasBegun() { return runHasBegun; }

void OnStop() { verifyState().stopRequested.store(1); }

void OnQuickCheck(DialogHost& host, bool checked) {
    verifyState().quickCheck.store(checked ? 1 : 0);
    ResetRunState(host);
}

void OnReadFromDevice(DialogHost& host, bool checked) {
    verifyState().readFromDevice.store(checked ? 1 : 0);
    ResetRunState(host);
}

void OnKeepGoing(DialogHost& host, bool checked) {
    verifyState().keepGoing.store(checked ? 1 : 0);
    ResetRunState(host);
}

void OnCompareMetadata(DialogHost& host, bool checked) {
    verifyState().metadataChoice.store(checked ? kDefaultMetadata : 0);
    ResetRunState(host);
}

void OnRecordInLedger(DialogHost& host, bool checked) {
    recordInLedger = checked;
    ResetRunState(host);
}

void OnProgressTimer(DialogHost& host) {
    VerifyState& s = verifyState();
    // Read first: once the worker has cleared `running` (its last act), the closing line and
    // the final counters are in the record, so the refresh below shows them.
    const bool runEnded = s.running.load(std::memory_order_acquire) == 0;

    int elapsed = 0;
    const ProgressStep step =
        TakeProgressStep(static_cast<std::int64_t>(std::time(nullptr)), &elapsed);
    char time[16];
    FormatMinutesSeconds(elapsed, time);
    s.elapsedShown.store(1);
    host.SetControlText(kElapsedTimeField, time);
    if (step.barChanged) host.SetProgressPosition(step.barPosition);
    if (step.etaChanged) {
        FormatMinutesSeconds(step.remainingSeconds, time);
        host.SetControlText(kRemainingTimeField, time);
    }

    ShowCount(host, kBaseFoldersField, s.baseFolderCount.load());
    ShowCount(host, kFoldersVerifiedField, s.foldersVerified.load());
    ShowCounter(host, kMissingFoldersField, s.missingFolders.load());
    ShowCounter(host, kExtraFoldersField, s.extraFolders.load());
    ShowCount(host, kBaseFilesField, s.baseFileCount.load());
    ShowCount(host, kFilesVerifiedField, s.filesVerified.load());
    ShowCounter(host, kMissingFilesField, s.missingFiles.load());
    ShowCounter(host, kExtraFilesField, s.extraFiles.load());
    ShowCounter(host, kBadFilesField, DifferingFiles(s));
    ShowCounter(host, kUnreadableField, UnreadableItems(s));

    static char report[kReportCapacity];  // the dialog thread's copy, too big for the stack
    if (TakeChangedReport(report)) host.SetControlText(kReportBox, report);
    reportSpool().Flush();

    if (runEnded) {
        host.StopProgressTimer();
        // Full when every pair was compared; a run that stopped or could not start shows none.
        host.SetProgressPosition(s.outcome.load() == RunOutcome::Completed ? kProgressFull : 0);
        s.etaShown.store(0);
        host.SetControlText(kRemainingTimeField, "");
        EnableInputs(host, true);
        host.SetDefaultButton(kExitButton);
    }
    host.ShowFieldColours();
    // The run's outcome goes to its ledger, which is then free for other runs.
    if (std::string why; runEnded && !CloseLedgerRun(s.outcome.load(), why)) {
        host.Warn(why.c_str());
    }
}

void OnClose(DialogHost& host, const DialogState& state) {
    verifyState().stopRequested.store(1);
    SavePaths(host);
    SaveDialogState(host, state);
}

void OnDialogEnd() { reportSpool().Discard(); }

}  // namespace dialog
