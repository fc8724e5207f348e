// The application object and the main dialog: its controls, start-up, closing and the block of
// connections that binds its controls to their handlers.
#pragma once

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <string>

class QAction;
class QProgressBar;

// The command of the About entry of the dialog's menu.
inline constexpr unsigned kAboutCommand = 0x0010;

class CMainDlg : public QDialog {
  public:
    CMainDlg();

    int m_quickCheckValue = 0;  // box 1020, taken from the box by OnQuickCheck and OnOK

    // Handlers, in the order of the connections made by the constructor.
    void OnSysCommand(unsigned commandId, long long parameter);
    void OnSelectBasePath();
    void OnSelectVerifyPath();
    void OnStop();
    void StartVerification();
    void OnProgressTimer();
    void OnQuickCheck();
    void OnReadFromDevice();
    QColor OnCtlColor(int controlNumber) const;  // invalid: the field's default colour
    void OnAboutButton();
    void OnHelpButton();
    void OnSaveReport();
    void OnClose();
    void OnOK();

    // Start-up: runs once, just before the dialog is first shown.
    bool OnInitDialog();

    // Gives every coloured field the background OnCtlColor chooses for it.
    void PaintFieldColours();

    // Ends the dialog, however it ends (EXIT, close box, Escape): the report spool goes too.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Drops on the two path fields and Ctrl+V in them.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SelectPath(char* target, int fieldNumber);
    // A path dropped on or pasted into the field of `target`, taken as a pick takes it.
    void OfferPath(char* target, int fieldNumber, const QString& path);
    // The file this process keeps a run's report in: "qorin/report-<process id>.txt" in the
    // user's cache folder (XDG_CACHE_HOME), which is made when missing.
    static std::string ReportSpoolPath();
    void ShowMessage(const QString& text);

    QIcon m_appIcon;
    QTimer m_progressTimer;
    QAction* m_saveReportAction = nullptr;
    QAction* m_aboutAction = nullptr;
    bool m_initialised = false;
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

// Set by OnInitDialog; the run control reaches the dialog's controls through them.
extern CMainDlg* mainDialog;
extern QProgressBar* progressBar;

// The text of control `number` of the main dialog.
void SetControlText(int number, const char* text);
