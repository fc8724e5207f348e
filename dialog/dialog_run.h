// Starting, watching and stopping a run from the main dialog, the colours of its fields, its
// start-up and its close steps. A front end calls these from its events; they reach the
// dialog's controls only through its DialogHost.
#pragma once

#include "dialog_host.h"
#include "results_store.h"
#include "settings_names.h"

namespace dialog {

inline constexpr int kProgressFull = 1000;  // the bar's range is 0 to 1000

enum class FieldColour { Default, Active, Ok, Error };

struct Rgb {
    int red, green, blue;
};
inline constexpr Rgb kOkColour{100, 250, 100};     // green: a problem count of 0
inline constexpr Rgb kErrorColour{250, 100, 100};  // red: a problem count above 0
// The colour of Ok or Error, whose text a front end draws in TextColourOn (readable_text.h).
// Active fields (the phase or display is live) take the theme's colours of a field for input,
// and Default ones the theme's colours of the window they sit on; for those RgbOf says
// nothing.
Rgb RgbOf(FieldColour colour);

// The fields whose colour FieldColourOf decides.
inline constexpr int kColouredFields[] = {
    kBaseFoldersField,  kFoldersVerifiedField, kBaseFilesField,      kFilesVerifiedField,
    kElapsedTimeField,  kRemainingTimeField,   kMissingFoldersField, kExtraFoldersField,
    kMissingFilesField, kExtraFilesField,      kBadFilesField,       kUnreadableField,
    kReportBox,
};
// The colour of a field from the state of the run: Active while its phase or display is live,
// red for a problem count above 0 as soon as it is, green for one of 0 only once its phase is
// done (the folders' from the taking of the files on, the files' and the unreadable items' at
// the end of the run), and for the report box the run's total.
// A run stopped by the user proves nothing: from STOP on, its problem counters and the report
// box keep the default colour.
FieldColour FieldColourOf(int number);

// Start-up: both remembered paths into the record and their fields, the remembered options
// into the record, default colours, inputs enabled. The remembered state, for the front end to
// show its boxes so and to take its size.
DialogState InitDialog(DialogHost& host);

// Clears the record's counters and flags, then blanks the elapsed time, the counters and the
// report box in that order and empties the bar, so that their repaint shows the default
// colours.
void ResetRunState(DialogHost& host);
// Enables or disables both SELECT buttons and path fields, VERIFY DATA and the option boxes; a path
// cannot be typed, dropped or pasted while they are disabled.
void EnableInputs(DialogHost& host, bool enable);
bool InputsEnabled();

// VERIFY DATA: clears the display, locks the inputs, starts a new report spool, the run and
// the display timer, and makes STOP the default button until the run's display ends. With the
// ledger box checked the run records into the ledger; a ledger that cannot be had is said in a
// warning box, and no run starts.
void StartVerification(DialogHost& host);
// Every result of the dialog's runs, for the results window: the run's events go to the report
// box and to this store alike. It lasts as long as the program, as the run's thread may.
results::ResultsStore& DialogResults();
// True once a run has begun in this dialog: from then on the results window can open.
bool RunHasBegun();

// STOP: asks the run to stop, nothing else.
void OnStop();
// A click of either option box, with its new state: the option, then a reset.
void OnQuickCheck(DialogHost& host, bool checked);
void OnReadFromDevice(DialogHost& host, bool checked);
// Box 1023: a folder that cannot be listed is reported and skipped with its counterpart,
// instead of ending the run.
void OnKeepGoing(DialogHost& host, bool checked);
// The metadata box: the run compares the permissions, owners and times of identical pairs.
void OnCompareMetadata(DialogHost& host, bool checked);
// The ledger box: a run of two paths records each pair it finds identical in the ledger of the
// settings (dialog_ledger.h).
void OnRecordInLedger(DialogHost& host, bool checked);

// One tick of the display timer: elapsed time, progress bar and estimate, the ten counters (Bad
// Files the files that differ, Unreadable the folders and files that could not be read), the
// report when it changed. The first tick that finds the run ended stops the timer, empties the
// estimate, fills the bar for a completed run (empties it for any other), unlocks the inputs and
// makes EXIT the default button again, after showing the run's last lines and counters; then
// the run's ledger, if it has one, takes its outcome and is closed (a warning box says why when
// the ledger could not take the run's records).
void OnProgressTimer(DialogHost& host);

// The close steps of EXIT and of closing the window: a run in progress is asked to stop (the
// dialog does not wait for it), and both paths and `state`, the boxes and the window's size as
// they are now, are saved.
void OnClose(DialogHost& host, const DialogState& state);
// However the dialog ends, Escape included: the report spool is removed.
void OnDialogEnd();

}  // namespace dialog
