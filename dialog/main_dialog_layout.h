/* The main dialog's layout, written once for both front ends: the Qt dialog builds its widgets
   from it (ui/main_dialog.cpp), the resource script its template (win32/qorin.rc), and
   dialog_host.h names the controls after it. The resource compiler reads this file through
   its preprocessor, so it holds macros and comments only. Places and sizes are dialog units.

   The dialog's frame: a caption with the window menu and a close box, and any of MinimizeBox
   (a minimize box beside the close box) and Resizable (a frame that changes the dialog's
   size), joined with |; 0 for neither. */
#pragma once

#define QORIN_MAIN_DIALOG_CAPTION "Qorin - Verify Data"
#define QORIN_MAIN_DIALOG_WIDTH 253
#define QORIN_MAIN_DIALOG_HEIGHT 302
#define QORIN_MAIN_DIALOG_FRAME (MinimizeBox | Resizable)
/* The report box may be made this low (from its 70), so that the whole dialog fits a screen
   768 pixels high at a scale of 1.5: the dialog's smallest height is the template's less the
   difference. */
#define QORIN_REPORT_BOX_MINIMUM_HEIGHT 24

/* The controls, in tab order, which is also the order they are stacked in. A row is either
     NAMED(name, number, kind, text, x, y, width, height, style)  addressed as dialog::k<name>
     UNNAMED(kind, text, x, y, width, height, style)              a label or frame
   kind is one of ControlKind (ui/dialog_template.h): DefaultButton, Button, Field,
   TimeField, ReportBox, Label, CheckBox, ProgressBar or GroupBox; style is TabStop, or 0 for
   a control that the Tab key passes by. A & in a caption marks its mnemonic (Alt and the
   letter).
   The Tab key follows the layout from the Base Path on: the paths and their SELECT buttons,
   the option boxes, Results (which opens the results window once a run has begun), the report
   box, then VERIFY DATA, STOP, EXIT, Help and About. The
   counters only show figures: they are out of the Tab order, yet a screen reader reads them.
   A label or frame names the control in the row after it, for a screen reader as on Windows
   (dialog/control_names.h), and the Qt dialog links the label to it.
   The Unreadable counter 1032 takes the left column's fifth row, where the quick-check box was:
   the option boxes sit 12 units lower for it, 11 units apart, and everything below them 5.
   Before that, everything below the quick-check box sat 24 units lower than in the original
   layout, to make room for the device-read box 1021 and the keep-going box 1023 under it. The
   option boxes start further left and the labels beside them are wider than in the original layout,
   so that their captions fit in the desktop's font, whatever its size. The metadata box 1034
   sits right of the quick-check box, in the room the counters leave there, the ledger box 1035
   below it, right of the device-read box, and Results, as high as a SELECT button, beside the
   keep-going box. */
// clang-format off
#define QORIN_MAIN_DIALOG_CONTROLS(NAMED, UNNAMED) \
    UNNAMED(GroupBox, "Base Path (File, Disk, or Folder)", 7, 7, 239, 26, 0) \
    NAMED(BasePathField, 1001, Field, "", 50, 17, 189, 12, TabStop) \
    NAMED(SelectBaseButton, 1000, Button, "SELECT", 13, 17, 33, 12, TabStop) \
    UNNAMED(GroupBox, "Verify Path (File, Disk, or Folder)", 7, 39, 239, 26, 0) \
    NAMED(VerifyPathField, 1003, Field, "", 50, 49, 189, 12, TabStop) \
    NAMED(SelectVerifyButton, 1002, Button, "SELECT", 13, 49, 33, 12, TabStop) \
    UNNAMED(Label, "BASE FOLDERS", 14, 72, 58, 8, 0) \
    NAMED(BaseFoldersField, 1018, Field, "", 75, 72, 40, 12, 0) \
    UNNAMED(Label, "BASE FILES", 124, 72, 59, 8, 0) \
    NAMED(BaseFilesField, 1017, Field, "", 187, 72, 40, 12, 0) \
    UNNAMED(Label, "Folders Verified", 7, 88, 65, 8, 0) \
    NAMED(FoldersVerifiedField, 1010, Field, "", 75, 88, 40, 12, 0) \
    UNNAMED(Label, "Files Verified", 134, 88, 49, 8, 0) \
    NAMED(FilesVerifiedField, 1006, Field, "", 187, 88, 40, 12, 0) \
    UNNAMED(Label, "Missing Folders", 7, 104, 65, 8, 0) \
    NAMED(MissingFoldersField, 1011, Field, "", 75, 104, 40, 12, 0) \
    UNNAMED(Label, "Missing Files", 134, 104, 49, 8, 0) \
    NAMED(MissingFilesField, 1007, Field, "", 187, 104, 40, 12, 0) \
    UNNAMED(Label, "Extra Folders", 7, 121, 65, 8, 0) \
    NAMED(ExtraFoldersField, 1012, Field, "", 75, 121, 40, 12, 0) \
    UNNAMED(Label, "Bad Files", 130, 121, 53, 8, 0) \
    NAMED(BadFilesField, 1015, Field, "", 187, 121, 40, 12, 0) \
    UNNAMED(Label, "Extra Files", 139, 138, 44, 8, 0) \
    NAMED(ExtraFilesField, 1008, Field, "", 187, 138, 40, 12, 0) \
    UNNAMED(Label, "Unreadable", 7, 138, 65, 8, 0) \
    NAMED(UnreadableField, 1032, Field, "", 75, 138, 40, 12, 0) \
    NAMED(QuickCheckBox, 1020, CheckBox, "Quick Data Check (10k per file)", 10, 150, 126, 10, TabStop) \
    NAMED(ReadFromDeviceBox, 1021, CheckBox, "Read Verify Path from the device", 10, 161, 140, 10, TabStop) \
    NAMED(KeepGoingBox, 1023, CheckBox, "Go on past folders that cannot be listed", 10, 172, 170, 10, TabStop) \
    NAMED(CompareMetadataBox, 1034, CheckBox, "Compare &metadata too", 140, 150, 106, 10, TabStop) \
    NAMED(LedgerBox, 1035, CheckBox, "Record in the &ledger", 154, 161, 92, 10, TabStop) \
    NAMED(ResultsButton, 1033, Button, "&Results…", 187, 172, 59, 12, TabStop) \
    NAMED(ReportBox, 1019, ReportBox, "", 7, 184, 239, 70, TabStop) \
    NAMED(ProgressBar, 1022, ProgressBar, "Progress2", 7, 256, 239, 6, 0) \
    UNNAMED(Label, "Elapsed Time:", 7, 266, 51, 8, 0) \
    NAMED(ElapsedTimeField, 1029, TimeField, "", 60, 266, 25, 12, 0) \
    UNNAMED(Label, "Estimated Remaining Time:", 90, 266, 95, 8, 0) \
    NAMED(RemainingTimeField, 1031, TimeField, "", 187, 266, 25, 12, 0) \
    NAMED(VerifyButton, 1004, Button, "&VERIFY DATA", 174, 282, 72, 14, TabStop) \
    NAMED(StopButton, 1005, Button, "&STOP", 131, 282, 34, 14, TabStop) \
    NAMED(ExitButton, 1, DefaultButton, "E&XIT", 91, 282, 35, 14, TabStop) \
    NAMED(HelpButton, 1024, Button, "&Help", 7, 282, 40, 14, TabStop) \
    NAMED(AboutButton, 1025, Button, "About", 51, 282, 35, 14, TabStop)
// clang-format on
