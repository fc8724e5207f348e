// The program as it starts, with one addition for the test: once the dialog is open it starts
// a run on the two paths given, holds the worker in the comparison phase and closes the
// dialog, answering "Stop and exit" to its question. Exits with 0 when the close requested a
// stop and left the worker running.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <memory>

#include "ui_test_support.h"
#include "verify_state.h"

// Read by ThreadSanitizer at start-up, unused elsewhere. This process ends on purpose while the
// run's threads are still alive, so TSan's report of threads never joined is expected here;
// every other report stays on.
extern "C" const char* __tsan_default_options() { return "report_thread_leaks=0"; }

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const QByteArray base = argv[1];
    const QByteArray verify = argv[2];
    CVerifyApp app(argc, argv);
    HoldWorkerWhen([] { return verifyState().comparingFiles.load() == 1; });
    QTimer poll;
    std::unique_ptr<OnNextModal> answer;
    bool started = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CMainDlg* mainDialog = ShownMainDialog();
        if (mainDialog == nullptr) return;
        if (!started) {
            started = true;
            SetPaths(base.constData(), verify.constData());
            ControlByNumber(mainDialog, 1004)->setFocus();
            QTest::keyClick(ControlByNumber(mainDialog, 1004), Qt::Key_Space);
        } else if (WorkerHeld()) {
            poll.stop();
            answer = std::make_unique<OnNextModal>(
                [](QWidget* shown) {
                    for (QAbstractButton* button : qobject_cast<QMessageBox*>(shown)->buttons()) {
                        if (button->text() == QStringLiteral("Stop and exit")) button->click();
                    }
                },
                mainDialog);
            mainDialog->close();
        }
    });
    poll.start(5);
    app.InitInstance();
    const VerifyState& s = verifyState();
    return s.stopRequested.load() == 1 && s.running.load() == 1 ? 0 : 3;
}
