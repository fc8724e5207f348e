// The application object and the main dialog: its controls, start-up, closing and the block of
// connections that binds its controls to their handlers. What the handlers do is the dialog's
// toolkit-free logic (dialog_run.h, path_rules.h, report_spool.h); this class maps control
// numbers to widgets and events to those calls.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "dialog_host.h"
#include "dialog_layout.h"
#include "path_rules.h"

class QAction;
class QProgressBar;
class ResultsWindow;

class CMainDlg : public QDialog, public dialog::DialogHost {
  public:
    CMainDlg();

    int m_quickCheckValue = 0;  // the state of box 1020, exchanged by DoDataExchange

    // Handlers, in the order of the connections made by the constructor.
    void OnSysCommand(unsigned commandId, long long parameter);
    void OnSelectBasePath();
    void OnSelectVerifyPath();
    void OnStop();
    void StartVerification();
    void OnProgressTimer();
    void OnQuickCheck();
    void OnReadFromDevice();
    void OnKeepGoing();
    void OnCompareMetadata();
    void OnRecordInLedger();
    void OnAboutButton();
    void OnHelpButton();
    void OnSaveReport();
    // "Results…": the results window, made at its first opening, shown and raised.
    void OnResults();
    void OnClose();
    void OnOK();

    // Paths named on the program's command line, taken at start-up after the remembered ones
    // (at most two: Base, then Verify). Set before the dialog is shown.
    void SetStartPaths(std::vector<std::string> paths);

    // Start-up: runs once, just before the dialog is first shown.
    bool OnInitDialog();
    // Exchanges box 1020 with m_quickCheckValue: into the member when saving, into the box
    // otherwise (at start-up, which shows the box as the member holds it).
    void DoDataExchange(bool save);

    // Sets the text of control `number` (a field or the report box) from the record's text.
    void SetControlText(int number, const char* text) override;
    std::string ControlText(int number) override;
    // Gives every coloured field the background the run's state chooses for it.
    void ShowFieldColours() override;

    // Ends the dialog, however it ends (EXIT, close box, Escape): the report spool goes too.
    void done(int result) override;
    // Escape: ends the dialog without the close steps, after asking during a run.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    // A theme changed while the dialog is open: the fields take its colours at once.
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Places the controls for the new size: the report box takes the added room.
    void resizeEvent(QResizeEvent* event) override;
    // Drops on the two path fields, Ctrl+V and Enter in them.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void EnableControl(int number, bool enable) override;
    void SetProgressPosition(int position) override;
    void StartProgressTimer() override;
    void StopProgressTimer() override;
    void SetDefaultButton(int number) override;
    bool Ask(const char* question, const char* yes, const char* no) override;
    void Warn(const char* text) override;
    bool AskSaveDestination(const char* title, const char* suggestedName,
                            std::string* destination) override;
    bool ReadSetting(const char* name, std::string* value) override;
    void WriteSetting(const char* name, const char* value) override;
    // "qorin/report-<process id>.txt" in the user's cache folder (XDG_CACHE_HOME), which is
    // made when missing: one spool for each process, so two open dialogs keep theirs apart.
    std::string ReportSpoolPath() override;
    std::string LedgerFolder() override;

    void SelectPath(dialog::PathTarget target);
    // A path dropped on the field of `target`, taken as a pick takes it.
    void OfferPath(dialog::PathTarget target, const QString& path);
    // The path typed into the field of `target`; false, with the refusal shown and the focus
    // in the field, when it is not taken.
    bool TakeTypedPath(dialog::PathTarget target);
    // Ctrl+V or the menu's Paste in the field of `target`: the clipboard's path, as a drop.
    void PastePath(dialog::PathTarget target);
    void ShowMessage(const QString& text);

    QIcon m_appIcon;
    QTimer m_progressTimer;
    QProgressBar* m_progressBar = nullptr;
    QAction* m_saveReportAction = nullptr;
    QAction* m_aboutAction = nullptr;
    ResultsWindow* m_resultsWindow = nullptr;
    bool m_initialised = false;
    std::vector<std::string> m_startPaths;
    QSize m_templateSize;
    // Every control with its place at the template's size, and the report box's bottom edge.
    std::vector<std::pair<QWidget*, QRect>> m_templatePlaces;
    dialog::ControlRect m_reportBoxPlace{};
};

// Owns the toolkit, binds the settings store and runs the main dialog; the program ends when
// the dialog ends.
class CVerifyApp {
  public:
    CVerifyApp(int& argc, char** argv);
    bool InitInstance();

  private:
    QApplication m_application;
};
