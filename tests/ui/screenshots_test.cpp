// Writes pictures of the dialogs as a user sees them into the build tree, for a person to
// look at: the main dialog at start, during a run and once it is stopped, after a clean run and
// after one with problems (also made larger, and as small as it goes), its results window and
// "Compare..." on its bad file, after a quick run, after
// runs that met a folder that cannot be listed (with and without the keep-going box), the help
// box, the About box, the picker, the context menu, the save dialog and a refused paste. With
// QORIN_SCREENSHOT_THEME=dark they are taken in a dark palette, and under QT_SCALE_FACTOR=2
// twice as large; CTest takes the four of light and dark at scale 1 and 2, each into its own
// folder (QORIN_SCREENSHOT_DIR/light-1, dark-1, light-2, dark-2).
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <cerrno>

#include "difference_window.h"
#include "fault_injection.h"
#include "help_about.h"
#include "run_start.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

bool Dark() { return qgetenv("QORIN_SCREENSHOT_THEME") == "dark"; }

QString Folder() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return QStringLiteral(QORIN_SCREENSHOT_DIR "/%1-%2")
        .arg(QLatin1String(Dark() ? "dark" : "light"),
             QString::fromLatin1(scale.isEmpty() ? QByteArray("1") : scale));
}

void Save(QWidget* window, const char* name) {
    QDir().mkpath(Folder());
    const QString file = Folder() + QStringLiteral("/%1.png").arg(QLatin1String(name));
    QVERIFY2(window->grab().save(file), qPrintable(file));
}

bool Comparing() {
    const VerifyState& s = verifyState();
    return s.comparingFiles.load() == 1 && s.filesVerified.load() >= 3;
}

}  // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> base_;
    std::unique_ptr<TempTree> verify_;

  private slots:
    void initTestCase() {
        UseFusionStyle();
        if (Dark()) QApplication::setPalette(DarkPalette());
    }

    void init() {
        RemoveSettings();
        ResetRecordInputs();
        base_ = std::make_unique<TempTree>();
        verify_ = std::make_unique<TempTree>();
        for (TempTree* tree : {base_.get(), verify_.get()}) {
            for (int i = 0; i < 6; ++i) tree->PatternFile("photos/p" + std::to_string(i), 300000);
            tree->File("docs/report.txt", "report");
        }
    }

    void mainDialogAtStart() {
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        Save(dialog.get(), "main-start");
    }

    void mainDialogDuringRun() {
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(dialog.get(), 1006), QStringLiteral("3"), kPatienceMs);
        Save(dialog.get(), "main-running");
        ControlByNumber<QPushButton>(dialog.get(), 1005)->click();  // STOP
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog.get()));
        Save(dialog.get(), "main-stopped");
    }

    void mainDialogAfterRuns_data() {
        QTest::addColumn<bool>("problems");
        QTest::newRow("main-clean") << false;
        QTest::newRow("main-problems") << true;
    }
    void mainDialogAfterRuns() {
        QFETCH(bool, problems);
        if (problems) {
            verify_->PatternFile("photos/p2", 300000, 150000);
            verify_->File("extra/notes.txt", "notes");
            base_->File("docs/missing.txt", "gone");
            base_->File("docs/unreadable.txt", "text");
            verify_->Link("docs/unreadable.txt", "nowhere");  // BAD FILE with its reason
        }
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        Save(dialog.get(), QTest::currentDataTag());
        if (problems) {
            ControlByNumber<QPushButton>(dialog.get(), 1033)->click();
            auto* results = dialog->findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(results != nullptr && results->isVisible());
            Save(results, "results");
            DifferenceWindow compare({.basePath = base_->Path("photos/p2"),
                                      .verifyPath = verify_->Path("photos/p2"),
                                      .firstDifference = 150000},
                                     results);
            compare.show();
            Save(&compare, "compare");
            results->close();
            dialog->resize(dialog->size() + QSize(240, 160));
            Save(dialog.get(), "main-problems-larger");
            dialog->resize(dialog->minimumSize());
            Save(dialog.get(), "main-problems-smallest");
        }
    }

    // A quick run, and a folder that cannot be listed (the file system refuses it, as it
    // refuses a user without the permission): the run ends at it, or goes on past it with the
    // keep-going box.
    void mainDialogAfterQuickAndUnlistedRuns_data() {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("unlisted");
        QTest::addColumn<bool>("keepGoing");
        QTest::newRow("main-quick") << true << false << false;
        QTest::newRow("main-unlisted") << false << true << false;
        QTest::newRow("main-unlisted-keep-going") << true << true << true;
    }
    void mainDialogAfterQuickAndUnlistedRuns() {
        QFETCH(bool, quick);
        QFETCH(bool, unlisted);
        QFETCH(bool, keepGoing);
        verify_->PatternFile("photos/p2", 300000, 150000);
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        // Clicked as a user clicks them: the dialog takes a box's state from its click.
        for (auto [number, on] : {std::pair{1020, quick}, std::pair{1023, keepGoing}}) {
            auto* box = ControlByNumber<QCheckBox>(dialog.get(), number);
            if (box->isChecked() != on) box->click();
        }
        // A listing that fails a few calls into the run: the two trees are listed at once, so
        // it may be a folder of either tree, or a root.
        if (unlisted) platform::InjectFault(platform::FaultCall::List, 7, EACCES);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        platform::ClearFault();
        Save(dialog.get(), QTest::currentDataTag());
    }

    void mainDialogWithSevenDigitCounters() {
        const auto dialog = OpenMainDialog();
        ShowEveryCounterAs(dialog.get(), 9999999);
        Save(dialog.get(), "main-counters");
        ClearRunRecord();
    }

    void boxes() {
        CHelpDlg help(nullptr);
        help.show();
        Save(&help, "help");
        CAboutDlg about(nullptr);
        about.show();
        Save(&about, "about");
    }

    void picker() {
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        OnNextModal shoot(
            [this](QWidget* modal) {
                auto* picker = qobject_cast<QFileDialog*>(modal);
                picker->resize(640, 420);
                const QString photos = QString::fromStdString(base_->Path("photos"));
                picker->setDirectory(photos);
                auto* files = picker->findChild<QFileSystemModel*>();
                QTRY_COMPARE_WITH_TIMEOUT(files->rowCount(files->index(photos)), 6, kPatienceMs);
                Save(picker, "picker");
                picker->reject();
            },
            dialog.get());
        ControlByNumber<QPushButton>(dialog.get(), 1000)->click();
        QVERIFY(shoot.fired());
    }

    void saveReport() {
        StoreSettings(QString::fromStdString(base_->root()),
                      QString::fromStdString(verify_->root()));
        const auto dialog = OpenMainDialog();
        QMenu menu;  // the dialog's context menu holds its actions
        menu.addActions(dialog->actions());
        menu.show();
        Save(&menu, "context-menu");
        menu.hide();
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        OnNextModal shoot(
            [](QWidget* saver) {
                saver->resize(640, 420);
                Save(saver, "save-report");
                static_cast<QDialog*>(saver)->reject();
            },
            dialog.get());
        dialog->OnSaveReport();
        QVERIFY(shoot.fired());
    }

    void pasteRefused() {
        const auto dialog = OpenMainDialog();
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(base_->Path("no such folder")));
        QGuiApplication::clipboard()->setMimeData(data);
        OnNextModal shoot([](QWidget* box) {
            Save(box, "paste-refused");
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QWidget* field = ControlByNumber(dialog.get(), 1003);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(shoot.fired());
    }

    void cleanup() {
        platform::ClearFault();
        ReleaseWorker();
        QTRY_COMPARE_WITH_TIMEOUT(verifyState().running.load(), 0, kPatienceMs);
        ResetRecordInputs();
        verify_.reset();
        base_.reset();
    }
};

QORIN_UI_TEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
