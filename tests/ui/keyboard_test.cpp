// The main dialog by keyboard and screen reader: the focus starts in the Base Path field, Tab
// follows the layout, the counters are out of the Tab order yet named, the mnemonics mark
// their buttons and F1 and Alt+H open Help, and every control a screen reader reaches has its own
// name.
#include <QAccessible>
#include <QLabel>
#include <QPushButton>

#include "run_start.h"
#include "ui_test_support.h"

namespace {

// What a screen reader is told of each control of the main dialog, by control number.
const QList<QPair<int, QString>> kNames = {
    {1001, QStringLiteral("Base Path (File, Disk, or Folder)")},
    {1000, QStringLiteral("Select Base Path")},
    {1003, QStringLiteral("Verify Path (File, Disk, or Folder)")},
    {1002, QStringLiteral("Select Verify Path")},
    {1018, QStringLiteral("BASE FOLDERS")},
    {1017, QStringLiteral("BASE FILES")},
    {1010, QStringLiteral("Folders Verified")},
    {1006, QStringLiteral("Files Verified")},
    {1011, QStringLiteral("Missing Folders")},
    {1007, QStringLiteral("Missing Files")},
    {1012, QStringLiteral("Extra Folders")},
    {1015, QStringLiteral("Bad Files")},
    {1008, QStringLiteral("Extra Files")},
    {1032, QStringLiteral("Unreadable")},
    {1020, QStringLiteral("Quick Data Check (10k per file)")},
    {1021, QStringLiteral("Read Verify Path from the device")},
    {1023, QStringLiteral("Go on past folders that cannot be listed")},
    {1034, QStringLiteral("Compare metadata too")},
    {1035, QStringLiteral("Record in the ledger")},
    {1033, QStringLiteral("Results\u2026")},
    {1019, QStringLiteral("Report")},
    {1022, QStringLiteral("Progress")},
    {1029, QStringLiteral("Elapsed Time")},
    {1031, QStringLiteral("Estimated Remaining Time")},
    {1004, QStringLiteral("VERIFY DATA")},
    {1005, QStringLiteral("STOP")},
    {1, QStringLiteral("EXIT")},
    {1024, QStringLiteral("Help")},
    {1025, QStringLiteral("About")},
};

int NumberOf(const QWidget* control) {
    bool ok = false;
    const int number = control->objectName().toInt(&ok);
    return ok ? number : -1;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
    }

    void tabFollowsTheLayoutFromTheBasePath() {
        const auto dialog = OpenMainDialog();
        QCOMPARE(NumberOf(dialog->focusWidget()), 1001);
        const QList<int> expected{1000, 1003, 1002, 1020, 1021, 1023, 1034, 1035,
                                  1019, 1004, 1005, 1,    1024, 1025, 1001};
        QList<int> order;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            order << NumberOf(dialog->focusWidget());
        }
        QCOMPARE(order, expected);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(NumberOf(dialog->focusWidget()), 1025);
    }

    void countersAreOutOfTheTabOrderButReadable() {
        const auto dialog = OpenMainDialog();
        ShowEveryCounterAs(dialog.get(), 42);
        for (int number : {1018, 1017, 1010, 1006, 1011, 1007, 1012, 1015, 1008, 1029, 1031}) {
            QWidget* counter = ControlByNumber(dialog.get(), number);
            QVERIFY2(!(counter->focusPolicy() & Qt::TabFocus), qPrintable(QString::number(number)));
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(counter);
            QVERIFY(read != nullptr);
            QVERIFY(!read->text(QAccessible::Name).isEmpty());
            if (number != 1029 && number != 1031) {
                QCOMPARE(read->text(QAccessible::Value), QStringLiteral("42"));
            }
        }
        ClearRunRecord();
    }

    void everyControlHasItsOwnNameAndItsLabel() {
        const auto dialog = OpenMainDialog();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog.get());
        QList<QPair<int, QString>> names;
        QStringList seen;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface* child = window->child(i);
            const int number =
                child->object() ? NumberOf(static_cast<QWidget*>(child->object())) : -1;
            if (number < 0) continue;  // a label or a frame
            const QString name = child->text(QAccessible::Name);
            names << qMakePair(number, name);
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen << name;
        }
        QCOMPARE(names, kNames);
        // Each label is linked to the control it names.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            const QString named = label->text().remove(QLatin1Char(':'));
            QCOMPARE(label->buddy()->accessibleName(), named);
        }
    }

    void mnemonicsMarkTheirButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::newRow("Alt+V: VERIFY DATA") << int(Qt::Key_V) << 1004;
        QTest::newRow("Alt+S: STOP") << int(Qt::Key_S) << 1005;
        QTest::newRow("Alt+X: EXIT") << int(Qt::Key_X) << 1;
        QTest::newRow("Alt+H: Help") << int(Qt::Key_H) << 1024;
        QTest::newRow("Alt+R: Results") << int(Qt::Key_R) << 1033;
        QTest::newRow("Alt+M: Compare metadata too") << int(Qt::Key_M) << 1034;
        QTest::newRow("Alt+L: Record in the ledger") << int(Qt::Key_L) << 1035;
    }
    void mnemonicsMarkTheirButtons() {
        QFETCH(int, key);
        QFETCH(int, button);
        const auto dialog = OpenMainDialog();
        QCOMPARE(ControlByNumber<QAbstractButton>(dialog.get(), button)->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key(key)));
    }

    // Alt+H and F1 open Help wherever the focus is, the Base Path field too.
    void helpByKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier);
        QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier);
    }
    void helpByKey() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const auto dialog = OpenMainDialog();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(NumberOf(dialog->focusWidget()), 1001);
        QString caption;
        OnNextModal closer(
            [&caption](QWidget* box) {
                caption = box->windowTitle();
                QTest::keyClick(box, Qt::Key_Escape);
            },
            dialog.get());
        QTest::keyClick(dialog->focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE_WITH_TIMEOUT(caption, QStringLiteral("Help on Qorin"), kPatienceMs);
        QVERIFY(dialog->isVisible());
    }

    void cleanup() {
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        ResetRecordInputs();
    }
};

QORIN_UI_TEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
