// Shared helpers of the dialog tests.
#include "ui_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "verify_state.h"

namespace {

// The folders made for this process, removed when it exits.
std::vector<std::string>& TempFolders() {
    static auto* folders = new std::vector<std::string>;
    return *folders;
}

void RemoveTempFolders() {
    std::error_code ignored;
    for (const std::string& folder : TempFolders()) std::filesystem::remove_all(folder, ignored);
}

QString MakeTempFolder(const char* purpose) {
    QByteArray pattern = QDir::tempPath().toUtf8() + "/qorin-ui-" + purpose + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) qFatal("cannot create a temporary folder");
    if (TempFolders().empty()) std::atexit(RemoveTempFolders);
    TempFolders().push_back(pattern.toStdString());
    return QString::fromUtf8(pattern);
}

QSettings* OpenStore() {
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Halvik Software"), QCoreApplication::applicationName());
}

}  // namespace

// Read by ThreadSanitizer at start-up, unused elsewhere. Qt's libraries are not instrumented,
// so TSan cannot see the locks with which Qt's own threads (its image-conversion pool, the
// picker's file-information thread, QtTest's watchdog) hand memory to each other, and reports the
// allocator and memmove calls made inside Qt as races. Calls made from inside Qt are ignored; every
// access of our own code, on the dialog thread and on the worker, is still checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6Test.so.6\n";
}

void PrepareUiTestEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", MakeTempFolder("config").toUtf8());
    qputenv("XDG_CACHE_HOME", MakeTempFolder("cache").toUtf8());
    const QString runtime = MakeTempFolder("runtime");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
}

QString SettingsFilePath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halvik Software/") +
           QCoreApplication::applicationName() + QStringLiteral(".conf");
}

void RemoveSettings() { QFile::remove(SettingsFilePath()); }

void StoreSettings(const QString& base, const QString& verify) {
    std::unique_ptr<QSettings> store(OpenStore());
    store->setValue(QStringLiteral("Qorin/F1"), base);
    store->setValue(QStringLiteral("Qorin/F2"), verify);
    store->sync();
}

void ResetRecordInputs() {
    VerifyState& s = verifyState();
    s.basePath[0] = '\0';
    s.verifyPath[0] = '\0';
    s.quickCheck.store(0);
    s.readFromDevice.store(0);
    s.stopRequested.store(0);
    s.beforeStopTest = nullptr;
}

std::unique_ptr<CMainDlg> OpenMainDialog() {
    auto dialog = std::make_unique<CMainDlg>();
    dialog->show();
    return dialog;
}

QString TextOf(const QWidget* dialog, int number) {
    const QWidget* control = ControlByNumber(dialog, number);
    if (const auto* field = qobject_cast<const QLineEdit*>(control)) return field->text();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(control)) return box->toPlainText();
    qFatal("control %d has no text", number);
}

QColor BackgroundOf(const QWidget* dialog, int number) {
    QWidget* control = ControlByNumber(dialog, number);
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        const QImage image = box->viewport()->grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    }
    // Right of any text, inside the frame.
    const QImage image = control->grab().toImage();
    return image.pixelColor(image.width() - 4, image.height() / 2);
}

void UseFusionStyle() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    return dark;
}

QColor DefaultFieldColour(const QWidget* dialog) {
    return dialog->palette().color(QPalette::Window);
}

void VerifyCaptionsAreWhole(const QWidget* dialog) {
    const QRect client = dialog->rect();
    for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible()) continue;
        const QString name =
            control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
        QVERIFY2(client.contains(control->geometry()), qPrintable(name));
        const QFontMetrics metrics(control->font());
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty()) {
            // A wrapped text may take rows, as many as its height holds.
            if (label->wordWrap()) {
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(label->text()));
            } else {
                QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
            }
            QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
        }
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        }
        if (auto* button = qobject_cast<QPushButton*>(control);
            button && !button->text().isEmpty()) {
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            QVERIFY2(metrics.horizontalAdvance(button->text()) + icon + 8 <= button->width(),
                     qPrintable(button->text()));
        }
    }
}

CMainDlg* ShownMainDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = dynamic_cast<CMainDlg*>(window); main != nullptr && main->isVisible())
            return main;
    }
    return nullptr;
}

void ShowEveryCounterAs(CMainDlg* dialog, int value) {
    VerifyState& s = verifyState();
    for (std::atomic<int>* counter :
         {&s.baseFolderCount, &s.foldersVerified, &s.missingFolders, &s.extraFolders,
          &s.baseFileCount, &s.filesVerified, &s.missingFiles, &s.extraFiles, &s.badFiles}) {
        counter->store(value);
    }
    dialog->OnProgressTimer();
}

bool FieldShowsItsWholeText(const QLineEdit* field) {
    // The room QLineEdit gives its text: the style's contents rectangle less the text margins
    // and the two pixels it keeps on either side.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
    return QFontMetrics(field->font()).horizontalAdvance(field->text()) <= room;
}

void SetPaths(const char* base, const char* verify) {
    VerifyState& s = verifyState();
    std::strcpy(s.basePath, base);
    std::strcpy(s.verifyPath, verify);
    CMainDlg* main = ShownMainDialog();
    main->SetControlText(1001, base);
    main->SetControlText(1003, verify);
}

OnNextModal::OnNextModal(std::function<void(QWidget*)> action, QWidget* excluded) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, action, excluded] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == excluded || !modal->isVisible()) return;
        timer_.stop();
        fired_ = true;
        action(modal);
    });
    timer_.start();
}

namespace {

std::atomic<bool (*)()> holdCondition{nullptr};
std::atomic<bool> workerHeld{false};
std::atomic<bool> workerReleased{false};

void HoldProbe() {
    const auto when = holdCondition.load();
    if (when == nullptr || !when() || workerReleased.load()) return;
    workerHeld.store(true);
    while (!workerReleased.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void HoldWorkerWhen(bool (*when)()) {
    holdCondition.store(when);
    workerHeld.store(false);
    workerReleased.store(false);
    verifyState().beforeStopTest = HoldProbe;
}

bool WorkerHeld() { return workerHeld.load(); }

void ReleaseWorker() { workerReleased.store(true); }

bool WaitForRunEnd(const QWidget* dialog) {
    QWidget* verify = ControlByNumber(dialog, 1004);
    return QTest::qWaitFor([verify] { return verify->isEnabled(); }, kPatienceMs);
}
