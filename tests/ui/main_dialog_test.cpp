// The main dialog as the program opens and closes it: controls, layout, focus, the settings
// store and the About entry of its menu.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

#include "run_start.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
    }

    void firstStartShowsBlankPathsAndCreatesTheGroup() {
        const auto dialog = OpenMainDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Qorin - Verify Data"));
        QCOMPARE(TextOf(dialog.get(), 1001), QString());
        QCOMPARE(TextOf(dialog.get(), 1003), QString());
        QVERIFY(QFile::exists(SettingsFilePath()));
        QSettings stored(SettingsFilePath(), QSettings::IniFormat);
        QCOMPARE(stored.childGroups(), QStringList{QStringLiteral("Qorin")});
        QCOMPARE(dialog->focusWidget(), ControlByNumber(dialog.get(), 1001));
        QVERIFY(!dialog->windowIcon().isNull());
        QVERIFY(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        const auto* bar = ControlByNumber<QProgressBar>(dialog.get(), 1022);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 1000);
        QVERIFY(!ControlByNumber<QPushButton>(dialog.get(), 1024)->icon().isNull());
        QVERIFY(ControlByNumber<QPushButton>(dialog.get(), 1)->isDefault());
    }

    void closingSavesOrNot_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saves");
        QTest::newRow("EXIT") << "exit" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("close box") << "close" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Escape on the check box") << "escape-checkbox" << false;
    }
    void closingSavesOrNot() {
        QFETCH(QString, how);
        QFETCH(bool, saves);
        StoreSettings(QStringLiteral("/stored/base"), QStringLiteral("/stored/verify"));
        auto dialog = OpenMainDialog();
        QCOMPARE(TextOf(dialog.get(), 1001), QStringLiteral("/stored/base"));
        SetPaths("/picked/base, \"quoted\" ;#= caf\xc3\xa9", "");
        if (how == "exit") {
            ControlByNumber<QPushButton>(dialog.get(), 1)->click();
        } else if (how == "enter") {
            QTest::keyClick(dialog.get(), Qt::Key_Return);
        } else if (how == "close") {
            dialog->close();
        } else if (how == "escape") {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            QWidget* box = ControlByNumber(dialog.get(), 1020);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Escape);
        }
        QVERIFY(!dialog->isVisible());
        QCOMPARE(verifyState().stopRequested.load(), saves ? 1 : 0);
        dialog.reset();

        ResetRecordInputs();
        dialog = OpenMainDialog();
        if (saves) {
            QCOMPARE(TextOf(dialog.get(), 1001),
                     QString::fromUtf8("/picked/base, \"quoted\" ;#= caf\xc3\xa9"));
            QCOMPARE(TextOf(dialog.get(), 1003), QString());
            QCOMPARE(QByteArray(verifyState().verifyPath), QByteArray());
        } else {
            QCOMPARE(TextOf(dialog.get(), 1001), QStringLiteral("/stored/base"));
            QCOMPARE(TextOf(dialog.get(), 1003), QStringLiteral("/stored/verify"));
        }
    }

    void enterInTheReportBoxDoesNotEndTheDialog() {
        const auto dialog = OpenMainDialog();
        QWidget* report = ControlByNumber(dialog.get(), 1019);
        report->setFocus();
        QTest::keyClick(report, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(verifyState().stopRequested.load(), 0);
    }

    void enterInAPathFieldDoesNotEndTheDialog() {
        const auto dialog = OpenMainDialog();
        for (int number : {1001, 1003}) {
            QWidget* field = ControlByNumber(dialog.get(), number);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            QVERIFY(dialog->isVisible());
        }
        QCOMPARE(verifyState().stopRequested.load(), 0);
    }

    // The window's size and the option boxes are remembered like the paths; Escape keeps
    // neither.
    void theSizeAndTheBoxesAreRemembered() {
        auto dialog = OpenMainDialog();
        const QSize opened = dialog->size();
        dialog->resize(opened + QSize(120, 80));
        for (int box : {1020, 1023}) ControlByNumber<QCheckBox>(dialog.get(), box)->click();
        ControlByNumber<QPushButton>(dialog.get(), 1)->click();
        dialog.reset();
        ResetRecordInputs();

        dialog = OpenMainDialog();
        QCOMPARE(dialog->size(), opened + QSize(120, 80));
        QVERIFY(ControlByNumber<QCheckBox>(dialog.get(), 1020)->isChecked());
        QVERIFY(!ControlByNumber<QCheckBox>(dialog.get(), 1021)->isChecked());
        QVERIFY(ControlByNumber<QCheckBox>(dialog.get(), 1023)->isChecked());
        QCOMPARE(verifyState().quickCheck.load(), 1);
        QCOMPARE(verifyState().keepGoing.load(), 1);
        QCOMPARE(dialog->m_quickCheckValue, 1);
        ControlByNumber<QCheckBox>(dialog.get(), 1020)->click();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog.reset();
        ResetRecordInputs();

        dialog = OpenMainDialog();
        QVERIFY(ControlByNumber<QCheckBox>(dialog.get(), 1020)->isChecked());
        verifyState().keepGoing.store(0);
    }

    void emptyPathsAreStoredAsEmptyValues() {
        StoreSettings(QStringLiteral("/stored/base"), QStringLiteral("/stored/verify"));
        const auto dialog = OpenMainDialog();
        SetPaths("", "");
        ControlByNumber<QPushButton>(dialog.get(), 1)->click();
        QSettings stored(SettingsFilePath(), QSettings::IniFormat);
        QVERIFY(stored.contains(QStringLiteral("Qorin/F1")));
        QCOMPARE(stored.value(QStringLiteral("Qorin/F1")).toString(), QString());
        QCOMPARE(stored.value(QStringLiteral("Qorin/F2")).toString(), QString());
    }

    void storedPathThatDoesNotFitIsIgnored() {
        const QString longest(kPathCapacity - 1, QLatin1Char('a'));
        StoreSettings(QStringLiteral("/") + longest, QStringLiteral("/") + longest.left(258));
        const auto dialog = OpenMainDialog();
        QCOMPARE(TextOf(dialog.get(), 1001), QString());
        QCOMPARE(QByteArray(verifyState().basePath), QByteArray());
        QCOMPARE(TextOf(dialog.get(), 1003), QStringLiteral("/") + longest.left(258));
    }

    void captionsAreWhole() {
        const auto dialog = OpenMainDialog();
        VerifyCaptionsAreWhole(dialog.get());
    }

    void countersOfSevenDigitsFitTheirFields() {
        const auto dialog = OpenMainDialog();
        ShowEveryCounterAs(dialog.get(), 9999999);
        for (const int number : {1018, 1010, 1011, 1012, 1017, 1006, 1007, 1008, 1015}) {
            const auto* field = ControlByNumber<QLineEdit>(dialog.get(), number);
            QCOMPARE(field->text(), QStringLiteral("9999999"));
            QVERIFY2(FieldShowsItsWholeText(field), qPrintable(QString::number(number)));
        }
        ClearRunRecord();
    }

    void deviceAndKeepGoingBoxesSitUnderTheQuickCheckBox() {
        const auto dialog = OpenMainDialog();
        const QRect quick = ControlByNumber(dialog.get(), 1020)->geometry();
        const QRect device = ControlByNumber(dialog.get(), 1021)->geometry();
        const QRect keepGoing = ControlByNumber(dialog.get(), 1023)->geometry();
        const QRect report = ControlByNumber(dialog.get(), 1019)->geometry();
        QCOMPARE(device.left(), quick.left());
        QCOMPARE(keepGoing.left(), quick.left());
        QVERIFY(device.top() > quick.bottom());
        QVERIFY(keepGoing.top() > device.bottom());
        QVERIFY(report.top() > keepGoing.bottom());
        QCOMPARE(ControlByNumber<QCheckBox>(dialog.get(), 1021)->text(),
                 QStringLiteral("Read Verify Path from the device"));
        auto* box = ControlByNumber<QCheckBox>(dialog.get(), 1023);
        QCOMPARE(box->text(), QStringLiteral("Go on past folders that cannot be listed"));
        box->click();
        QCOMPARE(verifyState().keepGoing.load(), 1);
        box->click();
        QCOMPARE(verifyState().keepGoing.load(), 0);
        // Nothing else changed its order: the rows below the boxes keep their order and gaps.
        const int shift = report.top() - ControlByNumber(dialog.get(), 1012)->geometry().top();
        QVERIFY(shift > 0);
        QVERIFY(ControlByNumber(dialog.get(), 1022)->geometry().top() > report.bottom());
        QVERIFY(ControlByNumber(dialog.get(), 1029)->geometry().top() >
                ControlByNumber(dialog.get(), 1022)->geometry().bottom());
        QVERIFY(ControlByNumber(dialog.get(), 1)->geometry().top() >
                ControlByNumber(dialog.get(), 1029)->geometry().bottom());
    }

    // The report box takes the added room; the path fields, their frames, the bar and the row
    // of buttons the added width.
    void aLargerDialogGivesTheRoomToTheReportBox() {
        const auto dialog = OpenMainDialog();
        const QSize opened = dialog->size();
        auto placeOf = [&](int number) {
            return ControlByNumber(dialog.get(), number)->geometry();
        };
        const QRect report = placeOf(1019), bar = placeOf(1022), verify = placeOf(1004);
        const QRect field = placeOf(1003), keepGoing = placeOf(1023);
        const QRect elapsed = placeOf(1029), help = placeOf(1024);

        dialog->resize(opened + QSize(300, 200));
        QCOMPARE(dialog->size(), opened + QSize(300, 200));
        QCOMPARE(placeOf(1019), report.adjusted(0, 0, 300, 200));
        QCOMPARE(placeOf(1022), bar.translated(0, 200).adjusted(0, 0, 300, 0));
        QCOMPARE(placeOf(1029), elapsed.translated(0, 200));
        QCOMPARE(placeOf(1003), field.adjusted(0, 0, 300, 0));
        QCOMPARE(placeOf(1023), keepGoing);
        // VERIFY DATA still ends where the report box ends, wider; Help still starts where it
        // starts; the buttons keep their order and do not overlap.
        QCOMPARE(placeOf(1004).right() - placeOf(1019).right(), verify.right() - report.right());
        QCOMPARE(placeOf(1004).top(), verify.top() + 200);
        QVERIFY(placeOf(1004).width() > verify.width());
        QCOMPARE(placeOf(1024).left(), help.left());
        const int row[] = {1024, 1025, 1, 1005, 1004};
        for (std::size_t i = 1; i < std::size(row); ++i)
            QVERIFY(placeOf(row[i - 1]).right() < placeOf(row[i]).left());
        VerifyCaptionsAreWhole(dialog.get());

        // Never narrower than the template; lower by what the report box can give up, and no
        // more: it keeps room for a few lines.
        dialog->resize(opened - QSize(50, 1000));
        const int given = opened.height() - dialog->height();
        QCOMPARE(dialog->width(), opened.width());
        QVERIFY(given > 0);
        QCOMPARE(placeOf(1019), report.adjusted(0, 0, 0, -given));
        QVERIFY(placeOf(1019).height() >= 3 * QFontMetrics(dialog->font()).height());
        QCOMPARE(placeOf(1004), verify.translated(0, -given));
        QCOMPARE(placeOf(1022), bar.translated(0, -given));
        QCOMPARE(placeOf(1023), keepGoing);
        VerifyCaptionsAreWhole(dialog.get());
    }

    void pathsOfTheCommandLineAreTakenAtTheStart() {
        StoreSettings(QStringLiteral("/stored/base"), QStringLiteral("/stored/verify"));
        TempTree tree;
        tree.File("a.bin", "a");
        CMainDlg dialog;
        dialog.SetStartPaths({tree.Path("a.bin"), tree.root() + "/"});
        dialog.show();
        QCOMPARE(TextOf(&dialog, 1001), QString::fromStdString(tree.Path("a.bin")));
        QCOMPARE(TextOf(&dialog, 1003), QString::fromStdString(tree.root()));
        QCOMPARE(verifyState().running.load(), 0);
        QVERIFY(ControlByNumber(&dialog, 1004)->isEnabled());

        // A path that cannot be taken is said so once the dialog shows; the stored one stays.
        QString message;
        OnNextModal answer([&](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            box->close();
        });
        CMainDlg second;
        second.SetStartPaths({tree.Path("gone")});
        second.show();
        QTRY_VERIFY_WITH_TIMEOUT(answer.fired(), kPatienceMs);
        QVERIFY2(message.contains(QString::fromStdString(tree.Path("gone"))), qPrintable(message));
        QCOMPARE(TextOf(&second, 1001), QStringLiteral("/stored/base"));
    }

    void aboutEntryOfTheMenu() {
        const auto dialog = OpenMainDialog();
        QCOMPARE(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);
        const QList<QAction*> actions = dialog->actions();
        QVERIFY(actions.size() >= 2);
        QVERIFY(actions.at(actions.size() - 2)->isSeparator());
        QAction* about = actions.last();
        QCOMPARE(about->text(), QStringLiteral("&About Qorin."));
        QString caption;
        OnNextModal closer([&caption](QWidget* box) {
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        about->trigger();
        QCOMPARE(caption, QStringLiteral("About Qorin"));
    }

    void systemCommands_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<bool>("opensAbout");
        QTest::newRow("16") << 16u << true;
        QTest::newRow("31") << 31u << true;
        QTest::newRow("16 above the low 16 bits") << 0x10010u << true;
        QTest::newRow("15") << 15u << false;
        QTest::newRow("32") << 32u << false;
        QTest::newRow("close") << 0xF060u << false;
    }
    void systemCommands() {
        QFETCH(unsigned, command);
        QFETCH(bool, opensAbout);
        const auto dialog = OpenMainDialog();
        OnNextModal closer([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        dialog->OnSysCommand(command, 0);
        QCOMPARE(closer.fired(), opensAbout);
        QVERIFY(dialog->isVisible());
    }

    void cleanup() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }
};

QORIN_UI_TEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
