// Runs started, watched and stopped from the main dialog: the counters, colours, report box,
// progress display and the locking of the inputs, on small fixture trees.
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <ctime>

#include "dialog_run.h"
#include "progress_display.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

const QColor white(255, 255, 255);
const QColor green(100, 250, 100);
const QColor red(250, 100, 100);

constexpr int kInputs[] = {1000, 1002, 1004, 1020, 1021};
constexpr int kAlwaysEnabled[] = {1, 1005, 1024, 1025};

// Two trees: `base` with two folders (three with problems) and three files, `verify` a copy of it
// or one with a missing folder, an extra file and a file that differs in its last byte.
struct TreePair {
    TempTree base;
    TempTree verify;
    explicit TreePair(bool withProblems) {
        for (TempTree* tree : {&base, &verify}) {
            tree->PatternFile("top.bin", 5000);
            tree->File("docs/a.txt", "alpha");
        }
        base.PatternFile("docs/2001/b.bin", 70000);
        if (withProblems) {
            verify.PatternFile("docs/2001/b.bin", 70000, 69999);
            verify.Folder("docs/2001");
            base.Folder("empty");
            verify.File("extra.txt", "extra");
        } else {
            verify.PatternFile("docs/2001/b.bin", 70000);
        }
    }
};

bool Comparing() { return verifyState().comparingFiles.load() == 1; }

QStringList ReportLines(const QWidget* dialog) {
    QStringList lines = TextOf(dialog, 1019).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

class RunControlTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
    }

    void cleanRunEndsGreen() {
        TreePair trees(false);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        for (int number : kInputs) QVERIFY(!ControlByNumber(dialog.get(), number)->isEnabled());
        for (int number : kAlwaysEnabled)
            QVERIFY(ControlByNumber(dialog.get(), number)->isEnabled());
        QVERIFY(WaitForRunEnd(dialog.get()));

        for (int number : kInputs) QVERIFY(ControlByNumber(dialog.get(), number)->isEnabled());
        const struct {
            int number;
            const char* text;
        } expected[] = {{1018, "2"}, {1010, "2"}, {1011, "0"}, {1012, "0"}, {1017, "3"},
                        {1006, "3"}, {1007, "0"}, {1008, "0"}, {1015, "0"}};
        for (const auto& field : expected) {
            QCOMPARE(TextOf(dialog.get(), field.number), QString::fromUtf8(field.text));
        }
        for (int number : {1011, 1012, 1007, 1008, 1015, 1019}) {
            QCOMPARE(BackgroundOf(dialog.get(), number), green);
        }
        const QStringList lines = ReportLines(dialog.get());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("Begin Verify - (")));
        QVERIFY(lines[1].startsWith(QStringLiteral("VERIFICATION COMPLETE - (")));
        QCOMPARE(ControlByNumber<QProgressBar>(dialog.get(), 1022)->value(), 1000);  // full
        QCOMPARE(TextOf(dialog.get(), 1031), QString());
        QVERIFY(!TextOf(dialog.get(), 1029).isEmpty());
        QCOMPARE(BackgroundOf(dialog.get(), 1029), white);
        QCOMPARE(BackgroundOf(dialog.get(), 1031), DefaultFieldColour(dialog.get()));
    }

    void problemsShowRedWhereCountersAreAboveZero() {
        TreePair trees(true);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));

        const struct {
            int number;
            const char* text;
            QColor colour;
        } expected[] = {{1011, "1", red},
                        {1012, "0", green},
                        {1007, "0", green},
                        {1008, "1", red},
                        {1015, "1", red}};
        for (const auto& field : expected) {
            QCOMPARE(TextOf(dialog.get(), field.number), QString::fromUtf8(field.text));
            QCOMPARE(BackgroundOf(dialog.get(), field.number), field.colour);
        }
        QCOMPARE(BackgroundOf(dialog.get(), 1019), red);
        const QString verify = QString::fromStdString(trees.verify.root());
        const QStringList lines = ReportLines(dialog.get());
        QVERIFY(lines.contains(QStringLiteral("MISSING FOLDER: ") + verify + "/empty"));
        QVERIFY(lines.contains(QStringLiteral("EXTRA FILE: ") + verify + "/extra.txt"));
        QVERIFY(lines.contains(QStringLiteral("BAD FILE: ") + verify + "/docs/2001/b.bin"));
        QVERIFY(lines.last().startsWith(QStringLiteral("VERIFICATION COMPLETE")));
    }

    void twoSingleFiles_data() {
        QTest::addColumn<bool>("differ");
        QTest::newRow("equal") << false;
        QTest::newRow("different") << true;
    }
    void twoSingleFiles() {
        QFETCH(bool, differ);
        TempTree tree;
        tree.PatternFile("base.bin", 120000);
        tree.PatternFile("copy.bin", 120000, differ ? 0 : -1);
        const auto dialog = OpenMainDialog();
        SetPaths(tree.Path("base.bin").c_str(), tree.Path("copy.bin").c_str());
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));

        QCOMPARE(TextOf(dialog.get(), 1018), QStringLiteral("0"));
        QCOMPARE(TextOf(dialog.get(), 1010), QStringLiteral("0"));
        QCOMPARE(TextOf(dialog.get(), 1017), QStringLiteral("1"));
        QCOMPARE(TextOf(dialog.get(), 1006), QStringLiteral("1"));
        for (int number : {1011, 1012, 1007, 1008}) {
            QCOMPARE(TextOf(dialog.get(), number), QString());
            QCOMPARE(BackgroundOf(dialog.get(), number), DefaultFieldColour(dialog.get()));
        }
        QCOMPARE(TextOf(dialog.get(), 1015), differ ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(BackgroundOf(dialog.get(), 1015), differ ? red : green);
        QCOMPARE(BackgroundOf(dialog.get(), 1019), differ ? red : green);
        if (differ) {
            QVERIFY(ReportLines(dialog.get())
                        .contains(QStringLiteral("BAD FILE: ") +
                                  QString::fromStdString(tree.Path("copy.bin"))));
        }
    }

    void stoppedRunKeepsTheDefaultReportColour() {
        TreePair trees(false);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        // The display follows the run while it is held in the comparison phase.
        QTRY_COMPARE_WITH_TIMEOUT(BackgroundOf(dialog.get(), 1006), white, kPatienceMs);
        QCOMPARE(BackgroundOf(dialog.get(), 1029), white);
        QVERIFY(!ControlByNumber(dialog.get(), 1004)->isEnabled());
        ControlByNumber<QPushButton>(dialog.get(), 1005)->click();
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog.get()));

        QCOMPARE(ReportLines(dialog.get()).last(),
                 QStringLiteral("VERIFICATION TERMINATED BY USER ....."));
        QCOMPARE(BackgroundOf(dialog.get(), 1019), DefaultFieldColour(dialog.get()));
        QCOMPARE(BackgroundOf(dialog.get(), 1006), white);  // the phase the run stopped in
        QCOMPARE(ControlByNumber<QProgressBar>(dialog.get(), 1022)->value(), 0);
        QCOMPARE(TextOf(dialog.get(), 1031), QString());
    }

    // During a run every way of ending the dialog asks first: "Go on" keeps the run, "Stop and
    // exit" ends the dialog with the run asked to stop.
    void endingDuringARunAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stopAndExit");
        for (const char* how : {"EXIT", "Enter on EXIT", "Escape", "close box"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Go on").arg(how))) << how << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, Stop and exit").arg(how))) << how << true;
        }
    }
    void endingDuringARunAsks() {
        QFETCH(QString, how);
        QFETCH(bool, stopAndExit);
        TreePair trees(false);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);

        QString question;
        QStringList answers;
        OnNextModal answer([&](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            QVERIFY(box != nullptr);
            question = box->text();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                answers << button->text();
                if (button->text() == (stopAndExit ? "Stop and exit" : "Go on")) chosen = button;
            }
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Go on"));
            QVERIFY(chosen != nullptr);
            chosen->click();
        });
        auto* exitButton = ControlByNumber<QPushButton>(dialog.get(), 1);
        if (how == "EXIT") {
            exitButton->click();
        } else if (how == "Enter on EXIT") {
            exitButton->setFocus();
            QTest::keyClick(exitButton, Qt::Key_Return);
        } else if (how == "Escape") {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            dialog->close();
        }
        QVERIFY(answer.fired());
        QCOMPARE(question, QStringLiteral("A verification is running. Stop it and exit?"));
        answers.sort();
        QCOMPARE(answers, (QStringList{QStringLiteral("Go on"), QStringLiteral("Stop and exit")}));
        QCOMPARE(dialog->isVisible(), !stopAndExit);
        QCOMPARE(verifyState().stopRequested.load(), stopAndExit ? 1 : 0);
        ReleaseWorker();
        if (stopAndExit) return;
        QVERIFY(WaitForRunEnd(dialog.get()));
        QCOMPARE(ReportLines(dialog.get()).last().left(21),
                 QStringLiteral("VERIFICATION COMPLETE"));
    }

    // STOP is the default button during a run: Enter outside the buttons stops it, and the
    // dialog stays. Idle, EXIT is the default again.
    void enterDuringARunPressesStop() {
        TreePair trees(false);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        // Away from the buttons, whose focus makes the focused one the default.
        QWidget* counter = ControlByNumber(dialog.get(), 1006);
        counter->setFocus();
        QVERIFY(ControlByNumber<QPushButton>(dialog.get(), 1005)->isDefault());
        QVERIFY(!ControlByNumber<QPushButton>(dialog.get(), 1)->isDefault());
        QTest::keyClick(counter, Qt::Key_Return);
        QCOMPARE(verifyState().stopRequested.load(), 1);
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog.get()));
        QVERIFY(dialog->isVisible());
        QCOMPARE(ReportLines(dialog.get()).last(),
                 QStringLiteral("VERIFICATION TERMINATED BY USER ....."));
        QVERIFY(ControlByNumber<QPushButton>(dialog.get(), 1)->isDefault());
        QVERIFY(!ControlByNumber<QPushButton>(dialog.get(), 1005)->isDefault());
    }

    void stopWithoutRunChangesNothing() {
        const auto dialog = OpenMainDialog();
        const QImage before = dialog->grab().toImage();
        ControlByNumber<QPushButton>(dialog.get(), 1005)->click();
        QCOMPARE(dialog->grab().toImage(), before);
    }

    void optionBoxesClearTheDisplay_data() {
        QTest::addColumn<int>("box");
        QTest::newRow("quick check 1020") << 1020;
        QTest::newRow("device reads 1021") << 1021;
    }
    void optionBoxesClearTheDisplay() {
        QFETCH(int, box);
        TreePair trees(true);
        const auto dialog = OpenMainDialog();
        SetPaths(trees.base.root().c_str(), trees.verify.root().c_str());
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        QVERIFY(!TextOf(dialog.get(), 1019).isEmpty());

        std::atomic<int>& option =
            box == 1020 ? verifyState().quickCheck : verifyState().readFromDevice;
        auto* checkBox = ControlByNumber<QCheckBox>(dialog.get(), box);
        checkBox->click();
        QCOMPARE(option.load(), 1);
        for (int number : {1029, 1018, 1010, 1017, 1006, 1011, 1012, 1007, 1008, 1015, 1019}) {
            QCOMPARE(TextOf(dialog.get(), number), QString());
            QCOMPARE(BackgroundOf(dialog.get(), number), DefaultFieldColour(dialog.get()));
        }
        checkBox->click();
        QCOMPARE(option.load(), 0);

        // The box is remembered, as the paths are.
        checkBox->click();
        ControlByNumber<QPushButton>(dialog.get(), 1)->click();
        QSettings stored(SettingsFilePath(), QSettings::IniFormat);
        QCOMPARE(stored
                     .value(box == 1020 ? QStringLiteral("Qorin/QuickCheck")
                                        : QStringLiteral("Qorin/ReadFromDevice"))
                     .toString(),
                 QStringLiteral("1"));
        option.store(0);
    }

    void quickCheckLimitsTheComparison() {
        TempTree tree;
        tree.PatternFile("base/a.bin", 30000);
        tree.PatternFile("verify/a.bin", 30000, 20000);  // beyond the first 10,000 bytes
        const auto dialog = OpenMainDialog();
        SetPaths(tree.Path("base").c_str(), tree.Path("verify").c_str());
        ControlByNumber<QCheckBox>(dialog.get(), 1020)->click();
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        QCOMPARE(TextOf(dialog.get(), 1015), QStringLiteral("0"));
        ControlByNumber<QCheckBox>(dialog.get(), 1020)->click();
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        QCOMPARE(TextOf(dialog.get(), 1015), QStringLiteral("1"));
    }

    // What one tick shows of the record's progress figures, with no worker: the figures are
    // the engine's (ComputeProgressStep); here only what the dialog makes of them.
    void tickShowsTheProgressStep_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("filesVerified");
        QTest::addColumn<double>("bytesCompared");
        QTest::addColumn<double>("workEstimate");
        QTest::addColumn<int>("compareStartOffset");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("shownElapsed");
        QTest::newRow("first second") << 0 << 3 << 400000.0 << 2000000.0 << 0 << 77 << ""
                                      << "0:00";
        QTest::newRow("nothing compared") << 30 << 3 << 0.0 << 2000000.0 << 0 << 77 << ""
                                          << "0:30";
        QTest::newRow("half way") << 30 << 3 << 400000.0 << 2000000.0 << 10 << 500 << "0:20"
                                  << "0:30";
        QTest::newRow("fraction 0.02") << 30 << 0 << 40000.0 << 2000000.0 << 10 << 20 << ""
                                       << "0:30";
        QTest::newRow("more than foreseen")
            << 3725 << 10 << 3000000.0 << 2000000.0 << 0 << 1000 << "0:00"
            << "62:05";
    }
    void tickShowsTheProgressStep() {
        QFETCH(int, elapsed);
        QFETCH(int, filesVerified);
        QFETCH(double, bytesCompared);
        QFETCH(double, workEstimate);
        QFETCH(int, compareStartOffset);
        QFETCH(int, bar);
        QFETCH(QString, remaining);
        QFETCH(QString, shownElapsed);
        const auto dialog = OpenMainDialog();
        auto* progress = ControlByNumber<QProgressBar>(dialog.get(), 1022);
        VerifyState& s = verifyState();
        std::time_t now = 0;
        do {  // one tick within one second of the clock, so that elapsed is exact
            now = std::time(nullptr);
            dialog::ResetRunState(*dialog);
            dialog->SetControlText(1031, "");
            s.etaShown.store(0);
            progress->setValue(77);
            s.running.store(1);
            s.startTime.store(static_cast<std::int64_t>(now) - elapsed);
            s.lastEtaSecond.store(0);
            s.filesVerified.store(filesVerified);
            s.bytesCompared.store(bytesCompared);
            s.workEstimate.store(workEstimate);
            s.compareStartOffset.store(compareStartOffset);
            dialog->OnProgressTimer();
        } while (std::time(nullptr) != now);

        QCOMPARE(TextOf(dialog.get(), 1029), shownElapsed);
        QCOMPARE(progress->value(), bar);
        QCOMPARE(TextOf(dialog.get(), 1031), remaining);
        QCOMPARE(BackgroundOf(dialog.get(), 1031),
                 remaining.isEmpty() ? DefaultFieldColour(dialog.get()) : white);

        // The first tick that finds the run ended shows the bar full for a completed run and
        // blanks the estimate.
        dialog::EnableInputs(*dialog, false);
        s.outcome.store(RunOutcome::Completed);
        s.running.store(0);
        dialog->OnProgressTimer();
        QCOMPARE(progress->value(), 1000);
        QCOMPARE(TextOf(dialog.get(), 1031), QString());
        QCOMPARE(BackgroundOf(dialog.get(), 1031), DefaultFieldColour(dialog.get()));
        for (int number : kInputs) QVERIFY(ControlByNumber(dialog.get(), number)->isEnabled());
    }

    void cleanup() {
        ReleaseWorker();
        QTRY_COMPARE_WITH_TIMEOUT(verifyState().running.load(), 0, kPatienceMs);
        ResetRecordInputs();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QORIN_UI_TEST_MAIN(RunControlTest)
#include "run_control_test.moc"
