// What the dialog tests share: a headless environment with its own settings folder, a main
// dialog opened as the program opens it, and helpers that address controls by number.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "control_lookup.h"
#include "main_dialog.h"

class QLineEdit;

// Sets QT_QPA_PLATFORM to offscreen when it is unset, and points XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR at fresh temporary folders. Call first in main(), before
// the QApplication.
void PrepareUiTestEnvironment();

// How long a test waits for the dialog, the worker or a child process to get where it should:
// far beyond what the busiest machine needs, so that only a fault runs into it.
inline constexpr int kPatienceMs = 60000;

// Runs the QtTest suite `Suite` in a headless application.
#define QORIN_UI_TEST_MAIN(Suite)                \
    int main(int argc, char** argv) {            \
        PrepareUiTestEnvironment();              \
        QApplication application(argc, argv);    \
        Suite suite;                             \
        return QTest::qExec(&suite, argc, argv); \
    }

// The Fusion style, whose palette a test may change, and a dark palette for it, as a dark
// desktop theme (qt6ct's "darker", a dark Fusion) gives it: light text on dark fields.
void UseFusionStyle();
QPalette DarkPalette();

// The file the dialog keeps its two paths in.
QString SettingsFilePath();
// Removes the settings file, so the next dialog starts as on a first start.
void RemoveSettings();
// Writes the two stored paths as an earlier close would have.
void StoreSettings(const QString& base, const QString& verify);

// The record's inputs and hooks back at their start values (no run may be in progress).
void ResetRecordInputs();

// A main dialog shown as the program shows it (OnInitDialog has run).
std::unique_ptr<CMainDlg> OpenMainDialog();

// The text of a field or of the report box; in the report box, lines end in "\n".
QString TextOf(const QWidget* dialog, int number);
// The background colour a field is painted with, sampled from its rendering.
QColor BackgroundOf(const QWidget* dialog, int number);
// The background of a read-only field that no rule colours.
QColor DefaultFieldColour(const QWidget* dialog);

// Checks that every control lies inside the dialog and that no caption is clipped.
void VerifyCaptionsAreWhole(const QWidget* dialog);

// Puts `value` in every counter of the record, with no run in progress, and lets the dialog
// show them once, as a run's last tick does.
void ShowEveryCounterAs(CMainDlg* dialog, int value);
// True when the text of `field` is shown whole in it, not scrolled or clipped.
bool FieldShowsItsWholeText(const QLineEdit* field);

// The main dialog on the screen, or null.
CMainDlg* ShownMainDialog();

// Sets both paths as a pick would: the record and the fields of the main dialog on the screen.
void SetPaths(const char* base, const char* verify);

// While it exists, calls `action` once with the next modal window other than `excluded` as
// soon as it is shown, from inside the exec() that shows it. The action must close it.
class OnNextModal {
  public:
    explicit OnNextModal(std::function<void(QWidget*)> action, QWidget* excluded = nullptr);
    bool fired() const { return fired_; }

  private:
    QTimer timer_;
    bool fired_ = false;
};

// Parks the worker at its first stop test at which `when` holds, until ReleaseWorker();
// the hold is removed by ResetRecordInputs. WorkerHeld tells whether it is parked.
void HoldWorkerWhen(bool (*when)());
bool WorkerHeld();
void ReleaseWorker();

// Waits until a run's display has ended (VERIFY DATA enabled again).
bool WaitForRunEnd(const QWidget* dialog);
