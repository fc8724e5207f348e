// What the dialog's logic asks of the toolkit that shows the dialog, and the numbers by which
// it names the controls. A front end implements DialogHost for its main dialog, maps control
// numbers to its widgets, and forwards its events to these calls, all on its one UI thread:
//
//   dialog created, before it shows       InitDialog (dialog_run.h)
//   VERIFY DATA 1004 / timer tick / STOP   StartVerification / OnProgressTimer / OnStop
//   boxes 1020, 1021, 1023, 1034, 1035     OnQuickCheck / OnReadFromDevice / OnKeepGoing /
//   clicked                                OnCompareMetadata / OnRecordInLedger, with the new
//                                          state
//   painting a field                       FieldColourOf and RgbOf (Default: its own colour)
//   SELECT 1000 or 1002                    BeginPathChoice; its own picker (PickerTitle,
//                                          TargetBuffer, ConfirmationOf, MayPick); TakePath
//   a path dropped on 1001/1003            OfferPathOrSayWhy
//   Ctrl+V or Paste in 1001/1003           PastePath, with the path the clipboard offers
//   Enter in 1001/1003, VERIFY DATA        TakeTypedPath for each field, before the run starts,
//                                          DescriptionOf for a refusal
//   paths on the program's command line    OfferStartPaths, after InitDialog
//   the dialog made larger or smaller      PlaceControl for each control (dialog_layout.h)
//   Save Report (menus, Ctrl+S)            SaveReport (report_saving.h)
//   EXIT, Escape, Enter or the close box   MayEndDialog (exit_question.h) first; then for EXIT
//                                          and the close box OnClose, and the dialog ends
//   however the dialog ends (Escape too)   OnDialogEnd
#pragma once

#include <string>

#include "box_layouts.h"
#include "main_dialog_layout.h"

namespace dialog {

// The controls of the main dialog: each NAMED row of main_dialog_layout.h as k<name>
// (kExitButton, kSelectBaseButton, ..., kRemainingTimeField).
#define QORIN_NAME_CONTROL(name, number, ...) inline constexpr int k##name = number;
#define QORIN_SKIP_CONTROL(...)
QORIN_MAIN_DIALOG_CONTROLS(QORIN_NAME_CONTROL, QORIN_SKIP_CONTROL)
#undef QORIN_NAME_CONTROL
#undef QORIN_SKIP_CONTROL
// The OK button of every box, the help box's text and the About box's icon.
inline constexpr int kOkButton = QORIN_OK_BUTTON;
inline constexpr int kHelpTextField = QORIN_HELP_TEXT_FIELD;
inline constexpr int kAboutIcon = QORIN_ABOUT_ICON;
// The picker's field that shows the open folder.
inline constexpr int kPickerFolderField = 1042;
// The commands of the dialog's window menu: About (commands 16 to 31 open it) and Save Report
// (32 to 47).
inline constexpr unsigned kAboutCommand = 0x0010;
inline constexpr unsigned kSaveReportCommand = 0x0020;

class DialogHost {
  public:
    // Sets the text of a field or of the report box; `text` is the record's 8-bit text (a
    // report box shows it from its beginning).
    virtual void SetControlText(int number, const char* text) = 0;
    // The text a field shows now, as 8-bit text: a path field's may have been typed.
    virtual std::string ControlText(int number) = 0;
    virtual void EnableControl(int number, bool enable) = 0;
    // 0 to 1000.
    virtual void SetProgressPosition(int position) = 0;
    // Starts or stops the 200 ms timer whose ticks call OnProgressTimer.
    virtual void StartProgressTimer() = 0;
    virtual void StopProgressTimer() = 0;
    // Paints every coloured field with the colour FieldColourOf gives it now.
    virtual void ShowFieldColours() = 0;
    // Makes button `number` the one Enter presses (and shows it so).
    virtual void SetDefaultButton(int number) = 0;
    // Asks `question` in a box with the dialog's caption and two buttons, `yes` and `no`, of
    // which `no` is the default and Escape's: true for `yes`.
    virtual bool Ask(const char* question, const char* yes, const char* no) = 0;
    // Tells `text` in a warning box with the dialog's caption and an OK button.
    virtual void Warn(const char* text) = 0;
    // The system's dialog that asks where to save a file, titled `title`, opened in the user's
    // documents folder with `suggestedName` filled in: false when the user cancels, otherwise
    // the chosen file's path in `destination`.
    virtual bool AskSaveDestination(const char* title, const char* suggestedName,
                                    std::string* destination) = 0;

    // The settings store of the dialog's two paths, in the group kSettingsGroup under
    // kSettingsOrganisation. ReadSetting is false when the value does not exist.
    virtual bool ReadSetting(const char* name, std::string* value) = 0;
    virtual void WriteSetting(const char* name, const char* value) = 0;

    // The file a run's report is kept in while the dialog is open, in the user's cache folder,
    // one for each process; its folder exists.
    virtual std::string ReportSpoolPath() = 0;
    // The folder of the user's default ledger, made if it is missing: "qorin" in the user's
    // data folder ($XDG_DATA_HOME, or ~/.local/share), "Qorin" in %LOCALAPPDATA% on Windows.
    // Empty when there is none to be had.
    virtual std::string LedgerFolder() = 0;

  protected:
    ~DialogHost() = default;
};

}  // namespace dialog
