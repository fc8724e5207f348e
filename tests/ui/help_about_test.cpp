// The help box and the About box: the help text and how it is shown, the captions and texts,
// and how each box is opened and closed.
#include "help_about.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "qorin_version.h"
#include "ui_test_support.h"

namespace {

bool HasCloseBox(const QWidget* box) {
    const Qt::WindowFlags flags = box->windowFlags();
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

QStringList LabelTexts(const QWidget* box) {
    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

// The paragraphs of the help text: its lines without their line ends, the empty ones left out.
QStringList HelpParagraphs() {
    QStringList paragraphs = QString::fromUtf8(helpText).split(QStringLiteral("\r\n"));
    paragraphs.removeAll(QString());
    return paragraphs;
}

}  // namespace

class HelpAboutTest : public QObject {
    Q_OBJECT

  private slots:
    void helpTextIsParagraphsForTheBoxToWrap() {
        const QByteArray text(helpText);
        // Every line ends in CR LF, as the Windows box needs; one line per paragraph, an empty
        // line between two, so the box wraps each evenly at its own edge.
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        QCOMPARE(text.count('\r'), text.count("\r\n"));
        QVERIFY(text.endsWith(".\r\n"));
        const QStringList lines = QString::fromUtf8(helpText).split(QStringLiteral("\r\n"));
        for (int i = 1; i + 1 < lines.size(); i += 2) QCOMPARE(lines.at(i), QString());
        for (const QString& paragraph : HelpParagraphs()) {
            QVERIFY2(!paragraph.startsWith(QLatin1Char(' ')), qPrintable(paragraph));
            QVERIFY2(!paragraph.endsWith(QLatin1Char(' ')), qPrintable(paragraph));
        }
    }

    void helpTextKeepsItsOwnWordsMendedAndInThisPlatformsForms() {
        const QString text = QString::fromUtf8(helpText);
        const QStringList paragraphs = HelpParagraphs();
        QVERIFY(paragraphs.first().startsWith(
            QStringLiteral("This program will verify that two files, folders, or disks have "
                           "identical data.")));
        QVERIFY(text.contains(QStringLiteral("prior to rewriting.")));
        QVERIFY(text.contains(QStringLiteral("This can be useful if you only want to verify")));
        QVERIFY(!text.contains(QStringLiteral("rewritting")));
        QVERIFY(!text.contains(QStringLiteral("usefull")));
        // The examples name a disk, a folder and a device as Linux does.
        QVERIFY(text.contains(QStringLiteral("/media/usb")));
        QVERIFY(text.contains(QStringLiteral("/dev/sdb")));
        QVERIFY(!text.contains(QLatin1Char('\\')));
        QVERIFY(!text.contains(QStringLiteral("C:")));
    }

    void helpTextSaysWhatThisVersionAdds_data() {
        QTest::addColumn<QString>("beginning");
        QTest::newRow("device reads") << "Read Verify Path from the device:";
        QTest::newRow("keep-going") << "Go on past folders that cannot be listed:";
        QTest::newRow("Save Report") << "Save Report (Ctrl+S";
        QTest::newRow("paste and drop") << "Paste and drop:";
        QTest::newRow("the results") << "The results:";
        QTest::newRow("the command line") << "The command line: qorin-verify BASE VERIFY";
    }
    void helpTextSaysWhatThisVersionAdds() {
        QFETCH(QString, beginning);
        const QStringList paragraphs = HelpParagraphs();
        const int heading = paragraphs.indexOf(QStringLiteral("What this version adds"));
        QVERIFY(heading > 0);
        bool found = false;
        for (int i = heading + 1; i < paragraphs.size(); ++i) {
            found = found || paragraphs.at(i).startsWith(beginning);
        }
        QVERIFY2(found, qPrintable(beginning));
    }

    void helpBoxShowsEveryParagraphWrappedFromItsFirstLine() {
        CHelpDlg box(nullptr);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("Help on Qorin"));
        QVERIFY(!HasCloseBox(&box));
        const auto* text = ControlByNumber<QPlainTextEdit>(&box, 1026);
        QCOMPARE(text->toPlainText(), QString::fromUtf8(helpText).replace("\r\n", "\n"));
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);  // nothing hides past the right edge
        box.grab();                                           // lays the text out
        QVERIFY(text->document()->begin().layout()->lineCount() > 1);
        QCOMPARE(text->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
        QVERIFY(!text->textCursor().hasSelection());
        QVERIFY(ControlByNumber<QPushButton>(&box, 1)->isDefault());
        QCOMPARE(box.focusWidget(), ControlByNumber(&box, 1));
        // Tab reaches the text, so that the keyboard scrolls it.
        QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
        QCOMPARE(box.focusWidget(), ControlByNumber(&box, 1026));
    }

    void aboutBoxNamesTheProgramItsMakerAndCopyright() {
        CAboutDlg box(nullptr);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("About Qorin"));
        QVERIFY(!HasCloseBox(&box));
        const QStringList texts = LabelTexts(&box);
        QCOMPARE(texts, QStringList({QStringLiteral("Qorin - Verify Data"),
                                     QStringLiteral("Version " QORIN_VERSION),
                                     QStringLiteral("Verifies that two files, folders or disks "
                                                    "hold identical data, byte for byte."),
                                     QStringLiteral("Published by Halvik Software"),
                                     QString::fromUtf8(QORIN_COPYRIGHT)}));
        QVERIFY(QString::fromUtf8(QORIN_COPYRIGHT).startsWith(QStringLiteral("Copyright © 20")));
        bool hasIcon = false;
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            hasIcon = hasIcon || label->pixmap().size() == QSize(32, 32);
        }
        QVERIFY(hasIcon);
        QVERIFY(ControlByNumber<QPushButton>(&box, 1)->isDefault());
    }

    // The question mark is Help's; the About button and the menu entry open one box.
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
        QStringList texts;
        OnNextModal closer(
            [&](QWidget* box) {
                shown = box->windowTitle();
                texts = LabelTexts(box);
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
        if (caption == QStringLiteral("About Qorin")) {
            CAboutDlg about(nullptr);
            QCOMPARE(texts, LabelTexts(&about));
        }
        QVERIFY(dialog->isVisible());
    }

    void questionMarkIsOnHelp() {
        const auto dialog = OpenMainDialog();
        QVERIFY(!ControlByNumber<QPushButton>(dialog.get(), 1024)->icon().isNull());
        QVERIFY(ControlByNumber<QPushButton>(dialog.get(), 1025)->icon().isNull());
        QCOMPARE(ControlByNumber<QPushButton>(dialog.get(), 1025)->text(), QStringLiteral("About"));
    }

    void captionsAreWhole() {
        CHelpDlg help(nullptr);
        CAboutDlg about(nullptr);
        for (QDialog* box : {static_cast<QDialog*>(&help), static_cast<QDialog*>(&about)}) {
            box->show();
            VerifyCaptionsAreWhole(box);
        }
    }

    void cleanup() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }
};

QORIN_UI_TEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"
