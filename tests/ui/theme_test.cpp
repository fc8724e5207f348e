// The dialog in the desktop's theme: every field's text reads on its background (4.5:1 or
// better) in a light and in a dark palette, idle, during a run and after one with problems;
// live fields take the palette's own field colour; the dialog takes the desktop's font at any
// size with every caption whole, and its smallest size fits a 768-pixel-high screen at a scale
// of 1.5.
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include "dialog_run.h"
#include "readable_text.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

dialog::Rgb RgbOf(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

bool Comparing() { return verifyState().comparingFiles.load() == 1; }

// Every coloured field of `dialog` draws its text at 4.5:1 or better on its background, and a
// live field is drawn in the palette's field colour.
void VerifyFieldsRead(const CMainDlg* dialog, const char* when) {
    for (int number : dialog::kColouredFields) {
        const QWidget* field = ControlByNumber(dialog, number);
        const QColor back = field->palette().color(QPalette::Base);
        const QColor text = field->palette().color(QPalette::Text);
        const double contrast = dialog::ContrastRatio(RgbOf(back), RgbOf(text));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: field %2, %3 on %4: %5:1")
                                                 .arg(QLatin1String(when))
                                                 .arg(number)
                                                 .arg(text.name(), back.name())
                                                 .arg(contrast, 0, 'f', 2)));
        // What is painted is what the palette says.
        QCOMPARE(BackgroundOf(dialog, number), back);
        if (dialog::FieldColourOf(number) == dialog::FieldColour::Active) {
            QCOMPARE(back, QApplication::palette().color(QPalette::Base));
        }
    }
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT

    QPalette light_;
    QFont desktopFont_;

  private slots:
    void initTestCase() {
        UseFusionStyle();
        light_ = QApplication::style()->standardPalette();
        desktopFont_ = QApplication::font();
    }

    void contrastOfColours() {
        const dialog::Rgb black{0, 0, 0}, white{255, 255, 255};
        QCOMPARE(qRound(dialog::ContrastRatio(black, white) * 100), 2100);
        QCOMPARE(dialog::ContrastRatio(white, black), dialog::ContrastRatio(black, white));
        QCOMPARE(dialog::ContrastRatio(dialog::kOkColour, dialog::kOkColour), 1.0);
        // White text on the red field, as the dark theme drew it: unreadable.
        QCOMPARE(qRound(dialog::ContrastRatio(white, dialog::kErrorColour) * 100), 297);
        for (const dialog::Rgb back : {dialog::kOkColour, dialog::kErrorColour, black, white,
                                       dialog::Rgb{128, 128, 128}, dialog::Rgb{0, 0, 160}}) {
            QVERIFY(dialog::ContrastRatio(dialog::TextColourOn(back), back) >= 4.5);
        }
        QCOMPARE(RgbOf(QColor(Qt::black)).red, dialog::TextColourOn(dialog::kErrorColour).red);
    }

    void fieldsReadInEveryTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void fieldsReadInEveryTheme() {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? DarkPalette() : light_);
        TempTree base, verify;
        for (TempTree* tree : {&base, &verify}) {
            for (int i = 0; i < 4; ++i) tree->PatternFile("f" + std::to_string(i), 100000);
        }
        verify.PatternFile("f1", 100000, 5000);  // a bad file
        base.File("gone.txt", "gone");           // a missing file
        ResetRecordInputs();
        const auto dialog = OpenMainDialog();
        VerifyFieldsRead(dialog.get(), "idle");
        SetPaths(base.root().c_str(), verify.root().c_str());
        HoldWorkerWhen(Comparing);
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(dialog::FieldColourOf(dialog::kElapsedTimeField),
                                  dialog::FieldColour::Active, kPatienceMs);
        dialog->OnProgressTimer();
        VerifyFieldsRead(dialog.get(), "running");
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog.get()));
        QCOMPARE(dialog::FieldColourOf(dialog::kBadFilesField), dialog::FieldColour::Error);
        QCOMPARE(dialog::FieldColourOf(dialog::kExtraFilesField), dialog::FieldColour::Ok);
        VerifyFieldsRead(dialog.get(), "after a run with problems");
    }

    // The desktop turned dark (or light again) while the dialog is open, after a run with
    // problems.
    void aThemeChangedWhileOpenIsFollowed() {
        QApplication::setPalette(light_);
        TempTree base, verify;
        base.File("a.txt", "a");
        verify.File("a.txt", "b");
        base.File("gone.txt", "gone");
        ResetRecordInputs();
        const auto dialog = OpenMainDialog();
        SetPaths(base.root().c_str(), verify.root().c_str());
        ControlByNumber<QPushButton>(dialog.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog.get()));
        for (const QPalette& palette : {DarkPalette(), light_}) {
            QApplication::setPalette(palette);
            QCoreApplication::processEvents();
            VerifyFieldsRead(dialog.get(), "after the theme changed");
            const QWidget* plain = ControlByNumber(dialog.get(), dialog::kBaseFoldersField);
            QCOMPARE(plain->palette().color(QPalette::Base), palette.color(QPalette::Window));
        }
    }

    void theDesktopsFontAtAnySize_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("11 pt") << 11;
        QTest::newRow("14 pt") << 14;
    }
    void theDesktopsFontAtAnySize() {
        QFETCH(int, points);
        QFont font = desktopFont_;
        font.setPointSize(points);
        QApplication::setFont(font);
        const auto dialog = OpenMainDialog();
        QCOMPARE(dialog->font(), font);
        QCOMPARE(ControlByNumber(dialog.get(), 1019)->font(), font);
        VerifyCaptionsAreWhole(dialog.get());
        // Larger letters, a larger dialog.
        QFont smaller = font;
        smaller.setPointSize(points - 2);
        QApplication::setFont(smaller);
        const auto small = OpenMainDialog();
        QVERIFY(small->minimumHeight() < dialog->minimumHeight());
    }

    void smallestSizeFitsAScreen768PixelsHighAtScaleOneAndAHalf() {
        const auto dialog = OpenMainDialog();
        // A caption of 30 pixels and a panel of 48 device pixels; the scale multiplies the
        // dialog's own pixels.
        constexpr double kScale = 1.5;
        QVERIFY2((dialog->minimumHeight() + 30) * kScale <= 768 - 48,
                 qPrintable(QString::number(dialog->minimumHeight())));
        QVERIFY(dialog->minimumWidth() * kScale <= 1024);
        dialog->resize(dialog->minimumSize());
        VerifyCaptionsAreWhole(dialog.get());
    }

    void cleanup() {
        ReleaseWorker();
        QTRY_COMPARE_WITH_TIMEOUT(verifyState().running.load(), 0, kPatienceMs);
        ResetRecordInputs();
        QApplication::setPalette(light_);
        QApplication::setFont(desktopFont_);
    }
};

QORIN_UI_TEST_MAIN(ThemeTest)
#include "theme_test.moc"
