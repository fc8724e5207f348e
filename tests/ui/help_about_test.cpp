// The help box and the About boxes: the exact help text and how it is shown, the captions and
// texts, and how each box is opened and closed.
#include "help_about.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cstring>

#include "qorin_version.h"
#include "ui_test_support.h"

namespace {

// SHA-256 of the 1,092 bytes of the help text.
constexpr char kHelpTextSha256[] =
    "391fc563278e712e19f86e43fbd936c424f86536163a27a1fc8461dd131f9fec";

bool HasCloseBox(const QWidget* box) {
    const Qt::WindowFlags flags = box->windowFlags();
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

QStringList LabelTexts(const QWidget* box) {
    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

}  // namespace

class HelpAboutTest : public QObject {
    Q_OBJECT

  private slots:
    void helpTextIsExact() {
        const QByteArray text(helpText);
        QCOMPARE(text.size(), 1092);
        QCOMPARE(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(),
                 QByteArray(kHelpTextSha256));
        QCOMPARE(text.count("\r\n"), 20);
        QCOMPARE(text.count('\n'), 20);
        QVERIFY(text.endsWith("of data.\r\n\r\n"));
        QCOMPARE(text.count('\\'), 1);
    }

    void helpBoxShowsEveryLineWrappedFromItsFirstLine() {
        CHelpDlg box(nullptr);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("Help on Qorin"));
        QVERIFY(!HasCloseBox(&box));
        const auto* text = ControlByNumber<QPlainTextEdit>(&box, 1026);
        QCOMPARE(text->toPlainText(), QString::fromLatin1(helpText).replace("\r\n", "\n"));
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);  // nothing hides past the right edge
        // The longest lines are wider than the field, so they take more than one row.
        box.grab();  // lays the text out
        int rows = 0;
        for (QTextBlock line = text->document()->begin(); line.isValid(); line = line.next()) {
            rows += line.layout()->lineCount();
        }
        QVERIFY(rows > text->document()->blockCount());
        QCOMPARE(text->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
        QVERIFY(!text->textCursor().hasSelection());
        QCOMPARE(text->palette().color(QPalette::Base),
                 QApplication::palette().color(QPalette::Base));
        QVERIFY(ControlByNumber<QPushButton>(&box, 1)->isDefault());
        QCOMPARE(box.focusWidget(), ControlByNumber(&box, 1));
    }

    void aboutBoxShowsIconAndVersion() {
        CAboutDlg box(nullptr);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("About Qorin"));
        QVERIFY(!HasCloseBox(&box));
        QVERIFY(LabelTexts(&box).contains(QStringLiteral("Qorin " QORIN_VERSION)));
        bool hasIcon = false;
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            hasIcon = hasIcon || label->pixmap().size() == QSize(32, 32);
        }
        QVERIFY(hasIcon);
        QVERIFY(ControlByNumber<QPushButton>(&box, 1)->isDefault());
    }

    void boxesOpenFromTheDialogAndCloseWithEnterOrEscape_data() {
        QTest::addColumn<int>("button");  // 0: the About entry of the menu
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Help, Enter") << 1024 << int(Qt::Key_Return) << "Help on Qorin";
        QTest::newRow("Help, Escape") << 1024 << int(Qt::Key_Escape) << "Help on Qorin";
        QTest::newRow("About, Enter") << 1025 << int(Qt::Key_Return) << "About Qorin";
        QTest::newRow("About, Escape") << 1025 << int(Qt::Key_Escape) << "About Qorin";
        QTest::newRow("menu entry, Enter") << 0 << int(Qt::Key_Return) << "About Qorin";
    }
    void boxesOpenFromTheDialogAndCloseWithEnterOrEscape() {
        QFETCH(int, button);
        QFETCH(int, key);
        QFETCH(QString, caption);
        ResetRecordInputs();
        const auto dialog = OpenMainDialog();
        QString shown;
        OnNextModal closer(
            [&](QWidget* box) {
                shown = box->windowTitle();
                QVERIFY(!HasCloseBox(box));
                QTest::keyClick(box, Qt::Key(key));
                QVERIFY(!box->isVisible());
            },
            dialog.get());
        if (button == 0) {
            dialog->actions().last()->trigger();
        } else {
            ControlByNumber<QPushButton>(dialog.get(), button)->click();
        }
        QVERIFY(closer.fired());
        QCOMPARE(shown, caption);
        QVERIFY(dialog->isVisible());
    }

    void captionsAreWhole() {
        CHelpDlg help(nullptr);
        CAboutDlg about(nullptr);
        CMenuAboutDlg menuAbout(nullptr);
        for (QDialog* box : {static_cast<QDialog*>(&help), static_cast<QDialog*>(&about),
                             static_cast<QDialog*>(&menuAbout)}) {
            box->show();
            VerifyCaptionsAreWhole(box);
        }
    }

    void menuAboutBoxNamesTheProgram() {
        CMenuAboutDlg box(nullptr);
        QVERIFY(LabelTexts(&box).contains(QStringLiteral("Qorin - Verify Data")));
        QVERIFY(LabelTexts(&box).contains(QStringLiteral("Version " QORIN_VERSION)));
    }

    void cleanup() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }
};

QORIN_UI_TEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"
