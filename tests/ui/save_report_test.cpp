// Saving the whole report of a run from the dialog: every line, also those past the report
// box's limit, the save dialog it goes through, a failed write, and the spool the lines are kept
// in meanwhile.
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "report_spool.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

// Answers the save dialog, and then any message box, the moment each is shown: the save
// dialog with `destination` (nothing: Cancel), the message box with OK after noting its text.
class SaveAnswers {
  public:
    explicit SaveAnswers(QString destination) : destination_(std::move(destination)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    QString title, suggestedName, suggestedFolder, message;

  private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
            box->accept();
        } else if (auto* saver = qobject_cast<QFileDialog*>(modal)) {
            title = saver->windowTitle();
            suggestedName = QFileInfo(saver->selectedFiles().value(0)).fileName();
            suggestedFolder = saver->directory().absolutePath();
            if (destination_.isEmpty()) {
                saver->reject();
            } else {
                // Typed into the name box, as a user would: selectFile() leaves a focused
                // name box as it is.
                saver->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(destination_);
                // An existing file is replaced as if the user confirmed it.
                saver->setOption(QFileDialog::DontConfirmOverwrite);
                static_cast<QDialog*>(saver)->accept();  // the file dialog's own accept
            }
        }
    }

    QString destination_;
    QTimer timer_;
};

QStringList LinesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot open ") + path};
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\r')) return {QStringLiteral("a line ends in CR LF")};
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The lines of a saved report after its head, which must name the report and end in an empty
// line.
QStringList ReportOf(const QString& path) {
    const QStringList lines = LinesOf(path);
    const qsizetype blank = lines.indexOf(QString());
    if (lines.isEmpty() || lines.first() != QStringLiteral("Qorin - Verify Data report") ||
        blank < 0)
        return {QStringLiteral("no head: ") + lines.mid(0, 8).join(QLatin1Char('|'))};
    return lines.mid(blank + 1);
}

QString SpoolFolder() { return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/qorin"); }

QStringList SpoolFiles() { return QDir(SpoolFolder()).entryList(QDir::Files); }

void RunToEnd(CMainDlg* dialog, const TempTree& base, const TempTree& verify) {
    SetPaths(base.root().c_str(), verify.root().c_str());
    ControlByNumber<QPushButton>(dialog, 1004)->click();
    QVERIFY(WaitForRunEnd(dialog));
}

bool Comparing() { return verifyState().comparingFiles.load() == 1; }

}  // namespace

class SaveReportTest : public QObject {
    Q_OBJECT

    QString saved_;

  private slots:
    void initTestCase() {
        // The user's documents folder, where the save dialog opens, as the desktop names it.
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QByteArray::fromStdString(documents_.root()) + "\"\n");
    }

    void init() {
        RemoveSettings();
        ResetRecordInputs();
        dialog::reportSpool().Discard();  // as at program start: no run yet
        saved_ = QString::fromStdString(saveFolder_.root()) + QStringLiteral("/saved.txt");
        QFile::remove(saved_);
    }

    void savesEveryLineOfALongRun() {
        constexpr int kProblems = 20000;
        TempTree base;
        TempTree verify;
        for (int i = 0; i < kProblems; ++i)
            base.File(std::string("f").append(std::to_string(i)), "x");
        const auto dialog = OpenMainDialog();
        RunToEnd(dialog.get(), base, verify);
        // The report box stops listing long before the end of the run.
        QVERIFY(TextOf(dialog.get(), 1019).contains(QStringLiteral("EXCESS ERRORS")));

        SaveAnswers answers(saved_);
        QTest::keyClick(dialog.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answers.title, QStringLiteral("Save Report"));
        QVERIFY2(QRegularExpression(QStringLiteral("^qorin-report-\\d{8}-\\d{6}\\.txt$"))
                     .match(answers.suggestedName)
                     .hasMatch(),
                 qPrintable(answers.suggestedName));
        QCOMPARE(answers.suggestedFolder, QString::fromStdString(documents_.root()));
        QCOMPARE(answers.message, QString());

        const QStringList lines = ReportOf(saved_);
        QCOMPARE(lines.size(), kProblems + 3);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Begin Verify - (")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.at(kProblems + 1).startsWith(QStringLiteral("VERIFICATION COMPLETE - (")),
                 qPrintable(lines.at(kProblems + 1)));
        QVERIFY2(lines.last().contains(QStringLiteral("; base files %1, files verified %1, "
                                                      "missing files %1, ")
                                           .arg(kProblems)),
                 qPrintable(lines.last()));
        QSet<QString> missing;
        const QString prefix = QStringLiteral("MISSING FILE: ") +
                               QString::fromStdString(verify.root()) + QStringLiteral("/f");
        for (int i = 1; i <= kProblems; ++i) {
            QVERIFY2(lines.at(i).startsWith(prefix), qPrintable(lines.at(i)));
            missing.insert(lines.at(i));
        }
        QCOMPARE(missing.size(), kProblems);
    }

    void menuEntryBesideAbout() {
        const auto dialog = OpenMainDialog();
        const QList<QAction*> actions = dialog->actions();
        QVERIFY(actions.size() >= 3);
        QAction* save = actions.at(actions.size() - 3);
        QCOMPARE(save->text(), QStringLiteral("Save Report\u2026"));
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));

        // Before any run there is nothing to save, and no save dialog opens.
        SaveAnswers answers(saved_);
        save->trigger();
        QCOMPARE(answers.title, QString());
        QVERIFY2(answers.message.contains(QStringLiteral("no report")),
                 qPrintable(answers.message));
    }

    void theReportBoxMenuSavesTheReportWithItsReasons() {
        TempTree base;
        TempTree verify;
        base.File("a.txt", "alpha");
        verify.Link("a.txt", "nowhere");  // a file that cannot be opened
        const auto dialog = OpenMainDialog();
        RunToEnd(dialog.get(), base, verify);
        const QString bad =
            QStringLiteral("BAD FILE: ") + QString::fromStdString(verify.Path("a.txt"));
        const QString reason = QStringLiteral("    No such file or directory");
        QVERIFY(TextOf(dialog.get(), 1019)
                    .contains(bad + QLatin1Char('\n') + reason + QLatin1Char('\n')));

        // The box's own menu, as a right click opens it: its entries and Save Report.
        auto* report = ControlByNumber<QPlainTextEdit>(dialog.get(), 1019);
        const QPoint at(10, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, report->viewport()->mapToGlobal(at));
        QApplication::sendEvent(report->viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QAction* save = nullptr;
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->text() == QStringLiteral("Save Report\u2026")) save = action;
        }
        QVERIFY2(save != nullptr, qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY2(entries.join(QLatin1Char('|')).contains(QStringLiteral("Copy")),
                 qPrintable(entries.join(QLatin1Char('|'))));
        menu->close();
        SaveAnswers answers(saved_);
        save->trigger();
        QCOMPARE(answers.message, QString());
        const QStringList lines = ReportOf(saved_);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(1), bad);
        QCOMPARE(lines.at(2), reason);
        QVERIFY2(lines.at(4).startsWith(QStringLiteral("base folders 0, ")),
                 qPrintable(lines.at(4)));
    }

    void aFailedWriteLosesNothing() {
        TempTree base;
        TempTree verify;
        base.File("a.txt", "alpha");
        verify.File("b.txt", "beta");
        saveFolder_.File("blocker", "a file where the save expects a folder");
        const auto dialog = OpenMainDialog();
        RunToEnd(dialog.get(), base, verify);
        {
            SaveAnswers answers(QString::fromStdString(saveFolder_.Path("blocker/report.txt")));
            dialog->OnSaveReport();
            QVERIFY2(answers.message.contains(QStringLiteral("not saved")),
                     qPrintable(answers.message));
        }
        {  // nor over the file the lines are kept in
            const QString spool = SpoolFolder() + QLatin1Char('/') + SpoolFiles().value(0);
            SaveAnswers answers(spool);
            dialog->OnSaveReport();
            QVERIFY2(answers.message.contains(QStringLiteral("not saved")),
                     qPrintable(answers.message));
            QCOMPARE(LinesOf(spool).size(), 4);
        }
        SaveAnswers answers(saved_);
        dialog->OnSaveReport();
        QCOMPARE(answers.message, QString());
        const QStringList lines = ReportOf(saved_);
        QCOMPARE(lines.size(), 5);  // and the summary line
        QVERIFY(lines.contains(QStringLiteral("MISSING FILE: ") +
                               QString::fromStdString(verify.Path("a.txt"))));
        QVERIFY(lines.contains(QStringLiteral("EXTRA FILE: ") +
                               QString::fromStdString(verify.Path("b.txt"))));
    }

    void savesTheLinesSoFarDuringARun() {
        TempTree base;
        TempTree verify;
        base.Folder("gone");  // reported before the comparison phase the worker is held in
        for (TempTree* tree : {&base, &verify}) tree->PatternFile("big.bin", 100000);
        const auto dialog = OpenMainDialog();
        SetPaths(base.root().c_str(), verify.root().c_str());
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        {
            SaveAnswers answers(saved_);
            dialog->OnSaveReport();
        }
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog.get()));
        const QStringList lines = ReportOf(saved_);
        // The begin line and the missing folder, no closing line yet, and the counters as they
        // stood.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1),
                 QStringLiteral("MISSING FOLDER: ") + QString::fromStdString(verify.Path("gone")));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("base folders 1, folders verified 1, "
                                                       "missing folders 1, ")) &&
                     lines.at(2).contains(QStringLiteral("; base files 1, files verified 0, ")),
                 qPrintable(lines.at(2)));
    }

    void theSpoolGoesAtTheNextRunAndAtTheClose() {
        TempTree base;
        TempTree verify;
        base.File("first.txt", "1");
        TempTree base2;
        base2.File("second.txt", "2");
        auto dialog = OpenMainDialog();
        RunToEnd(dialog.get(), base, verify);
        QCOMPARE(SpoolFiles().size(), 1);
        const QString spool = SpoolFolder() + QLatin1Char('/') + SpoolFiles().first();
        QVERIFY(LinesOf(spool).join(QLatin1Char('\n')).contains(QStringLiteral("first.txt")));

        RunToEnd(dialog.get(), base2, verify);
        QCOMPARE(SpoolFiles().size(), 1);
        const QStringList lines = LinesOf(spool);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(1).endsWith(QStringLiteral("/second.txt")));

        ControlByNumber<QPushButton>(dialog.get(), 1)->click();  // EXIT
        QCOMPARE(SpoolFiles(), QStringList());
    }

    void cleanup() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }

  private:
    TempTree saveFolder_;
    TempTree documents_;
};

QORIN_UI_TEST_MAIN(SaveReportTest)
#include "save_report_test.moc"
