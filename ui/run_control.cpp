// Starting, watching and stopping a run from the main dialog, and the colours of its fields.
#include "run_control.h"

#include <QCheckBox>
#include <QPalette>
#include <QProgressBar>
#include <cstdio>
#include <ctime>

#include "control_lookup.h"
#include "main_dialog.h"
#include "progress_display.h"
#include "report_spool.h"
#include "run_start.h"
#include "verify_state.h"

namespace {

const QColor activeColour(255, 255, 255);
const QColor okColour(100, 250, 100);
const QColor errorColour(250, 100, 100);

// The fields OnCtlColor decides the background of.
constexpr int kColouredFields[] = {1018, 1010, 1017, 1006, 1029, 1031,
                                   1011, 1012, 1007, 1008, 1015, 1019};

QColor WhiteWhen(int flag) { return flag == 1 ? activeColour : QColor(); }

QColor GreenOrRed(int counter) {
    if (counter == 0) return okColour;
    return counter > 0 ? errorColour : QColor();
}

void ShowCount(int number, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetControlText(number, text);
}

// A problem counter is shown only once its phase has begun (0 or more).
void ShowCounter(int number, int value) {
    if (value >= 0) ShowCount(number, value);
}

}  // namespace

void ResetRunState() {
    ClearRunRecord();
    for (int number : {1029, 1018, 1010, 1017, 1006, 1011, 1012, 1007, 1008, 1015, 1019}) {
        SetControlText(number, "");
    }
    mainDialog->PaintFieldColours();
}

void EnableInputs(bool enable) {
    for (int number : {1000, 1002, 1004, 1020, 1021}) {
        ControlByNumber(mainDialog, number)->setEnabled(enable);
    }
}

void CMainDlg::StartVerification() {
    ResetRunState();
    EnableInputs(false);
    // The last run's spool goes here; the new one is in place before the begin line goes out.
    dialog::reportSpool().Restart(ReportSpoolPath());
    verifyState().lineObserver = dialog::SpoolLine;
    // When the worker cannot be started the run is already closed with its own line; the
    // first tick ends its display like that of any run.
    StartRun();
    m_progressTimer.start();
}

void CMainDlg::OnStop() { verifyState().stopRequested.store(1); }

void CMainDlg::OnQuickCheck() {
    m_quickCheckValue = ControlByNumber<QCheckBox>(this, 1020)->isChecked() ? 1 : 0;
    verifyState().quickCheck.store(m_quickCheckValue);
    ResetRunState();
}

void CMainDlg::OnReadFromDevice() {
    verifyState().readFromDevice.store(ControlByNumber<QCheckBox>(this, 1021)->isChecked() ? 1 : 0);
    ResetRunState();
}

void CMainDlg::OnProgressTimer() {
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
    SetControlText(1029, time);
    if (step.barChanged) progressBar->setValue(step.barPosition);
    if (step.etaChanged) {
        FormatMinutesSeconds(step.remainingSeconds, time);
        SetControlText(1031, time);
    }

    ShowCount(1018, s.baseFolderCount.load());
    ShowCount(1010, s.foldersVerified.load());
    ShowCounter(1011, s.missingFolders.load());
    ShowCounter(1012, s.extraFolders.load());
    ShowCount(1017, s.baseFileCount.load());
    ShowCount(1006, s.filesVerified.load());
    ShowCounter(1007, s.missingFiles.load());
    ShowCounter(1008, s.extraFiles.load());
    ShowCounter(1015, s.badFiles.load());

    static char report[kReportCapacity];  // the UI thread's copy, too big for the stack
    if (TakeChangedReport(report)) SetControlText(1019, report);
    dialog::reportSpool().Flush();  // a crash loses at most the lines of the last 200 ms

    if (runEnded) {
        m_progressTimer.stop();
        progressBar->setValue(0);
        s.etaShown.store(0);
        SetControlText(1031, "");
        EnableInputs(true);
    }
    PaintFieldColours();
}

QColor CMainDlg::OnCtlColor(int controlNumber) const {
    const VerifyState& s = verifyState();
    switch (controlNumber) {
        case 1018:
            return WhiteWhen(s.scanningFolders.load());
        case 1010:
            return WhiteWhen(s.matchingFolders.load());
        case 1017:
            return WhiteWhen(s.listingFiles.load());
        case 1006:
            return WhiteWhen(s.comparingFiles.load());
        case 1029:
            return WhiteWhen(s.elapsedShown.load());
        case 1031:
            return WhiteWhen(s.etaShown.load());
        case 1011:
            return GreenOrRed(s.missingFolders.load());
        case 1012:
            return GreenOrRed(s.extraFolders.load());
        case 1007:
            return GreenOrRed(s.missingFiles.load());
        case 1008:
            return GreenOrRed(s.extraFiles.load());
        case 1015:
            return GreenOrRed(s.badFiles.load());
        case 1019:
            return GreenOrRed(s.totalErrors.load());
        default:
            return QColor();
    }
}

void CMainDlg::PaintFieldColours() {
    // The default is the window colour every read-only field starts with.
    const QColor defaultColour = palette().color(QPalette::Window);
    for (int number : kColouredFields) {
        QWidget* field = ControlByNumber(this, number);
        const QColor chosen = OnCtlColor(number);
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, chosen.isValid() ? chosen : defaultColour);
        field->setPalette(colours);
    }
}
