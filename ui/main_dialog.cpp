// The application object and the main dialog.
#include "main_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <algorithm>

#include "app_icons.h"
#include "control_lookup.h"
#include "control_names.h"
#include "dialog_layout.h"
#include "dialog_run.h"
#include "dialog_template.h"
#include "exit_question.h"
#include "main_dialog_layout.h"
#include "offered_path.h"
#include "path_picker.h"
#include "readable_text.h"
#include "report_saving.h"
#include "report_spool.h"
#include "results_window.h"
#include "settings_store.h"

namespace {

// The words of the layout's styles and frames.
enum LayoutStyle : unsigned { TabStop = 1 };
enum LayoutFrame : unsigned { MinimizeBox = 1, Resizable = 2 };

// The main dialog's controls, from its layout.
#define QORIN_TEMPLATE_ROW(number, kind, text, x, y, width, height, style) \
    {number, ControlKind::kind, text, x, y, width, height, ((style)&TabStop) != 0},
#define QORIN_NAMED_ROW(name, ...) QORIN_TEMPLATE_ROW(__VA_ARGS__)
#define QORIN_UNNAMED_ROW(...) QORIN_TEMPLATE_ROW(kNoNumber, __VA_ARGS__)
constexpr ControlTemplate kControls[] = {
    QORIN_MAIN_DIALOG_CONTROLS(QORIN_NAMED_ROW, QORIN_UNNAMED_ROW)};
#undef QORIN_TEMPLATE_ROW
#undef QORIN_NAMED_ROW
#undef QORIN_UNNAMED_ROW
constexpr unsigned kFrame = QORIN_MAIN_DIALOG_FRAME;

}  // namespace

void CMainDlg::SetControlText(int number, const char* text) {
    QWidget* control = ControlByNumber(this, number);
    const QString shown = QString::fromLocal8Bit(text);
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        field->setText(shown);
        field->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        box->setPlainText(shown);  // shown from its beginning
    }
}

std::string CMainDlg::ControlText(int number) {
    auto* field = qobject_cast<QLineEdit*>(ControlByNumber(this, number));
    return field == nullptr ? std::string() : field->text().toLocal8Bit().toStdString();
}

void CMainDlg::EnableControl(int number, bool enable) {
    ControlByNumber(this, number)->setEnabled(enable);
}

void CMainDlg::SetProgressPosition(int position) { m_progressBar->setValue(position); }

void CMainDlg::StartProgressTimer() { m_progressTimer.start(); }

void CMainDlg::StopProgressTimer() { m_progressTimer.stop(); }

void CMainDlg::SetDefaultButton(int number) {
    for (int button : {dialog::kExitButton, dialog::kStopButton}) {
        ControlByNumber<QPushButton>(this, button)->setDefault(button == number);
    }
}

bool CMainDlg::Ask(const char* question, const char* yes, const char* no) {
    QMessageBox box(QMessageBox::Question, windowTitle(), QString::fromUtf8(question),
                    QMessageBox::NoButton, this);
    QPushButton* yesButton = box.addButton(QString::fromUtf8(yes), QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(QString::fromUtf8(no), QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

void CMainDlg::ShowFieldColours() {
    for (int number : dialog::kColouredFields) {
        QWidget* field = ControlByNumber(this, number);
        QPalette colours = field->palette();
        switch (const dialog::FieldColour chosen = dialog::FieldColourOf(number)) {
            case dialog::FieldColour::Default:  // as every read-only field starts
                colours.setColor(QPalette::Base, palette().color(QPalette::Window));
                colours.setColor(QPalette::Text, palette().color(QPalette::WindowText));
                break;
            case dialog::FieldColour::Active:  // a field for input, in the theme's colours
                colours.setColor(QPalette::Base, palette().color(QPalette::Base));
                colours.setColor(QPalette::Text, palette().color(QPalette::Text));
                break;
            case dialog::FieldColour::Ok:
            case dialog::FieldColour::Error: {
                const dialog::Rgb back = dialog::RgbOf(chosen);
                const dialog::Rgb text = dialog::TextColourOn(back);
                colours.setColor(QPalette::Base, QColor(back.red, back.green, back.blue));
                colours.setColor(QPalette::Text, QColor(text.red, text.green, text.blue));
                break;
            }
        }
        field->setPalette(colours);
    }
}

bool CMainDlg::ReadSetting(const char* name, std::string* value) {
    return ReadStoredSetting(name, value);
}

void CMainDlg::WriteSetting(const char* name, const char* value) {
    WriteStoredSetting(name, value);
}

CMainDlg::CMainDlg() : m_appIcon(AppIcon()) {
    setWindowTitle(QString::fromUtf8(QORIN_MAIN_DIALOG_CAPTION));
    // A caption with a close box and the window menu; a minimise box where the frame has one.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((kFrame & MinimizeBox) != 0) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    BuildFromTemplate(this, QORIN_MAIN_DIALOG_WIDTH, QORIN_MAIN_DIALOG_HEIGHT, kControls);
    // The report box takes whatever room is added, and gives up height down to its least.
    m_templateSize = size();
    const int reportHeight = ControlByNumber(this, dialog::kReportBox)->height();
    const int leastReportHeight =
        BaseUnitsOf(font()).ToPixels(0, 0, 0, QORIN_REPORT_BOX_MINIMUM_HEIGHT).height();
    setMinimumSize(m_templateSize - QSize(0, reportHeight - leastReportHeight));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_templatePlaces.emplace_back(control, control->geometry());
    }
    const QRect report = ControlByNumber(this, dialog::kReportBox)->geometry();
    m_reportBoxPlace = {report.x(), report.y(), report.width(), report.height()};
    // What a screen reader announces for each control.
    for (const ControlTemplate& t : kControls) {
        if (t.number == kNoNumber) continue;
        ControlByNumber(this, t.number)
            ->setAccessibleName(QString::fromStdString(dialog::AccessibleNameOf(t.number)));
    }
    m_progressTimer.setInterval(200);
    // The path fields take a typed path (on Enter, when the focus leaves them, and before a
    // run), a dropped one and a pasted one; their menu's Paste pastes as Ctrl+V does.
    for (dialog::PathTarget target : {dialog::PathTarget::Base, dialog::PathTarget::Verify}) {
        auto* field = ControlByNumber<QLineEdit>(this, dialog::TargetField(target));
        field->setReadOnly(false);
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, palette().color(QPalette::Base));
        field->setPalette(colours);
        field->setAcceptDrops(true);
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this,
                [this, target] { dialog::TakeTypedPath(*this, target); });
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field, target](QPoint at) {
                    QMenu* menu = field->createStandardContextMenu();
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    for (QAction* action : menu->actions()) {
                        // The line edit's own Paste, named as the line edit names it.
                        const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
                        if (!action->text().startsWith(paste)) continue;
                        action->disconnect();
                        action->setEnabled(dialog::InputsEnabled());
                        connect(action, &QAction::triggered, this,
                                [this, target] { PastePath(target); });
                    }
                    menu->popup(field->mapToGlobal(at));
                });
    }

    // The message map.
    m_saveReportAction = new QAction(QString::fromUtf8(dialog::kSaveReportMenuText), this);
    m_saveReportAction->setShortcut(QKeySequence::Save);
    connect(m_saveReportAction, &QAction::triggered, this, &CMainDlg::OnSaveReport);
    m_aboutAction = new QAction(QString::fromUtf8(QORIN_ABOUT_MENU_TEXT), this);
    connect(m_aboutAction, &QAction::triggered, this,
            [this] { OnSysCommand(dialog::kAboutCommand, 0); });
    // Painting the icon of the minimised window, and the icon it is dragged by, are the
    // toolkit's, from the window icon.
    connect(ControlByNumber<QPushButton>(this, dialog::kSelectBaseButton), &QPushButton::clicked,
            this, &CMainDlg::OnSelectBasePath);
    connect(ControlByNumber<QPushButton>(this, dialog::kSelectVerifyButton), &QPushButton::clicked,
            this, &CMainDlg::OnSelectVerifyPath);
    connect(ControlByNumber<QPushButton>(this, dialog::kStopButton), &QPushButton::clicked, this,
            &CMainDlg::OnStop);
    connect(ControlByNumber<QPushButton>(this, dialog::kVerifyButton), &QPushButton::clicked, this,
            &CMainDlg::StartVerification);
    connect(&m_progressTimer, &QTimer::timeout, this, &CMainDlg::OnProgressTimer);
    connect(ControlByNumber<QCheckBox>(this, dialog::kQuickCheckBox), &QCheckBox::clicked, this,
            &CMainDlg::OnQuickCheck);
    connect(ControlByNumber<QCheckBox>(this, dialog::kReadFromDeviceBox), &QCheckBox::clicked, this,
            &CMainDlg::OnReadFromDevice);
    connect(ControlByNumber<QCheckBox>(this, dialog::kKeepGoingBox), &QCheckBox::clicked, this,
            &CMainDlg::OnKeepGoing);
    connect(ControlByNumber<QCheckBox>(this, dialog::kCompareMetadataBox), &QCheckBox::clicked,
            this, &CMainDlg::OnCompareMetadata);
    connect(ControlByNumber<QCheckBox>(this, dialog::kLedgerBox), &QCheckBox::clicked, this,
            &CMainDlg::OnRecordInLedger);
    // The colours of the fields are applied by ShowFieldColours after every change of the
    // display.
    connect(ControlByNumber<QPushButton>(this, dialog::kAboutButton), &QPushButton::clicked, this,
            &CMainDlg::OnAboutButton);
    connect(ControlByNumber<QPushButton>(this, dialog::kHelpButton), &QPushButton::clicked, this,
            &CMainDlg::OnHelpButton);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &CMainDlg::OnHelpButton);
    connect(ControlByNumber<QPushButton>(this, dialog::kResultsButton), &QPushButton::clicked, this,
            &CMainDlg::OnResults);
    // The close box and Alt+F4 reach OnClose through closeEvent.
    connect(ControlByNumber<QPushButton>(this, dialog::kExitButton), &QPushButton::clicked, this,
            &CMainDlg::OnOK);
}

bool CMainDlg::OnInitDialog() {
    // No window menu the program can add to on every platform: the About entry goes into the
    // dialog's context menu, after a separator, below the entry that saves the report (whose
    // shortcut works wherever the focus is in the dialog).
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(m_saveReportAction);
    addAction(separator);
    addAction(m_aboutAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The report box's own menu (Copy, Select All) offers the save too.
    auto* report = ControlByNumber<QPlainTextEdit>(this, dialog::kReportBox);
    report->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(report, &QWidget::customContextMenuRequested, this, [this, report](QPoint at) {
        QMenu* menu = report->createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(m_saveReportAction);
        menu->popup(report->viewport()->mapToGlobal(at));
    });

    setWindowIcon(m_appIcon);
    m_progressBar = ControlByNumber<QProgressBar>(this, dialog::kProgressBar);
    m_progressBar->setRange(0, 1000);
    // The question mark is the sign of help.
    auto* help = ControlByNumber<QPushButton>(this, dialog::kHelpButton);
    help->setIcon(QuestionIcon());
    help->setIconSize(QSize(16, 16));
    // The boxes and the size of the last close.
    const dialog::DialogState state = dialog::InitDialog(*this);
    m_quickCheckValue = state.quickCheck ? 1 : 0;
    DoDataExchange(false);
    ControlByNumber<QCheckBox>(this, dialog::kReadFromDeviceBox)->setChecked(state.readFromDevice);
    ControlByNumber<QCheckBox>(this, dialog::kKeepGoingBox)->setChecked(state.keepGoing);
    ControlByNumber<QCheckBox>(this, dialog::kCompareMetadataBox)
        ->setChecked(state.compareMetadata);
    ControlByNumber<QCheckBox>(this, dialog::kLedgerBox)->setChecked(state.recordInLedger);
    if (state.width > 0) resize(state.width, state.height);
    const std::vector<std::string> refusals = dialog::OfferStartPaths(*this, m_startPaths);
    // Shown once the dialog is on the screen, above it.
    for (const std::string& refusal : refusals) {
        QTimer::singleShot(
            0, this, [this, refusal] { ShowMessage(QString::fromLocal8Bit(refusal.c_str())); });
    }

    // At the template's size where the screen has room for it, lower where it has not.
    if (QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        const int frame = frameGeometry().height() - height();
        if (height() + frame > room.height())
            resize(width(), std::max(minimumHeight(), room.height() - frame));
        if (width() > room.width()) resize(std::max(minimumWidth(), room.width()), height());
        move(room.center() - rect().center());
    }
    // The first thing to do is to name the Base Path.
    ControlByNumber(this, dialog::kBasePathField)->setFocus();
    return true;
}

void CMainDlg::SetStartPaths(std::vector<std::string> paths) { m_startPaths = std::move(paths); }

void CMainDlg::resizeEvent(QResizeEvent* event) {
    const QSize added = size() - m_templateSize;
    for (const auto& [control, place] : m_templatePlaces) {
        const int number =
            control->objectName().isEmpty() ? kNoNumber : control->objectName().toInt();
        const dialog::ControlRect placed =
            dialog::PlaceControl(number, {place.x(), place.y(), place.width(), place.height()},
                                 m_reportBoxPlace, added.width(), added.height());
        control->setGeometry(placed.x, placed.y, placed.width, placed.height);
    }
    QDialog::resizeEvent(event);
}

void CMainDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) ShowFieldColours();
    QDialog::changeEvent(event);
}

void CMainDlg::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

std::string CMainDlg::ReportSpoolPath() {
    // One spool for each process, so that two open dialogs keep their reports apart.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/qorin");
    QDir().mkpath(folder);
    const QString path =
        folder + QStringLiteral("/report-%1.txt").arg(QCoreApplication::applicationPid());
    return QFile::encodeName(path).toStdString();
}

std::string CMainDlg::LedgerFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {};
    const QString folder = data + QStringLiteral("/qorin");
    if (!QDir().mkpath(folder)) return {};
    return QFile::encodeName(folder).toStdString();
}

void CMainDlg::ShowMessage(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }

void CMainDlg::StartVerification() {
    for (dialog::PathTarget target : {dialog::PathTarget::Base, dialog::PathTarget::Verify}) {
        if (!TakeTypedPath(target)) return;
    }
    dialog::StartVerification(*this);
}

bool CMainDlg::TakeTypedPath(dialog::PathTarget target) {
    const dialog::PathCheck check = dialog::TakeTypedPath(*this, target);
    if (check == dialog::PathCheck::Fits || check == dialog::PathCheck::Locked) return true;
    QWidget* field = ControlByNumber(this, dialog::TargetField(target));
    Warn(dialog::DescriptionOf(check, ControlText(dialog::TargetField(target)).c_str()).c_str());
    field->setFocus();
    return false;
}

void CMainDlg::PastePath(dialog::PathTarget target) {
    const QString path = OfferedPath(QGuiApplication::clipboard()->mimeData());
    dialog::PastePath(*this, target, QFile::encodeName(path).toStdString());
}

void CMainDlg::OnStop() { dialog::OnStop(); }

void CMainDlg::OnResults() {
    if (m_resultsWindow == nullptr)
        m_resultsWindow = new ResultsWindow(dialog::DialogResults(), this);
    m_resultsWindow->show();
    m_resultsWindow->raise();
    m_resultsWindow->activateWindow();
}

void CMainDlg::OnProgressTimer() { dialog::OnProgressTimer(*this); }

void CMainDlg::DoDataExchange(bool save) {
    auto* box = ControlByNumber<QCheckBox>(this, dialog::kQuickCheckBox);
    if (save) {
        m_quickCheckValue = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(m_quickCheckValue != 0);
    }
}

void CMainDlg::OnQuickCheck() {
    DoDataExchange(true);
    dialog::OnQuickCheck(*this, m_quickCheckValue != 0);
}

void CMainDlg::OnReadFromDevice() {
    dialog::OnReadFromDevice(
        *this, ControlByNumber<QCheckBox>(this, dialog::kReadFromDeviceBox)->isChecked());
}

void CMainDlg::OnKeepGoing() {
    dialog::OnKeepGoing(*this,
                        ControlByNumber<QCheckBox>(this, dialog::kKeepGoingBox)->isChecked());
}

void CMainDlg::OnCompareMetadata() {
    dialog::OnCompareMetadata(
        *this, ControlByNumber<QCheckBox>(this, dialog::kCompareMetadataBox)->isChecked());
}

void CMainDlg::OnRecordInLedger() {
    dialog::OnRecordInLedger(*this,
                             ControlByNumber<QCheckBox>(this, dialog::kLedgerBox)->isChecked());
}

void CMainDlg::SelectPath(dialog::PathTarget target) {
    if (!dialog::BeginPathChoice(*this)) return;
    const QString picked = PickPath(this, target);
    if (picked.isEmpty()) return;
    dialog::TakePath(*this, target, QFile::encodeName(picked).constData());
}

void CMainDlg::OnSelectBasePath() { SelectPath(dialog::PathTarget::Base); }

void CMainDlg::OnSelectVerifyPath() { SelectPath(dialog::PathTarget::Verify); }

void CMainDlg::OfferPath(dialog::PathTarget target, const QString& path) {
    dialog::OfferPathOrSayWhy(*this, target, QFile::encodeName(path).constData());
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    const dialog::PathTarget target = watched == ControlByNumber(this, dialog::kBasePathField)
                                          ? dialog::PathTarget::Base
                                          : dialog::PathTarget::Verify;
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Offered only while a path may change; the cursor shows whether the field takes it.
            if (dialog::InputsEnabled() && !OfferedPath(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = OfferedPath(drop->mimeData());
            if (path.isEmpty()) return true;
            drop->acceptProposedAction();
            OfferPath(target, path);
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter in a path field takes the typed path; it never reaches the default button,
            // which would end the dialog.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                TakeTypedPath(target);
                return true;
            }
            if (!key->matches(QKeySequence::Paste)) break;
            PastePath(target);
            return true;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void CMainDlg::OnSaveReport() { dialog::SaveReport(*this); }

void CMainDlg::Warn(const char* text) { ShowMessage(QString::fromLocal8Bit(text)); }

bool CMainDlg::AskSaveDestination(const char* title, const char* suggestedName,
                                  std::string* destination) {
    QFileDialog saver(this, QString::fromUtf8(title));
    saver.setAcceptMode(QFileDialog::AcceptSave);
    saver.setFileMode(QFileDialog::AnyFile);
    // The documents folder, or the home folder where the desktop made none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    saver.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    saver.selectFile(QString::fromLocal8Bit(suggestedName));
    if (saver.exec() != QDialog::Accepted || saver.selectedFiles().isEmpty()) return false;
    *destination = QFile::encodeName(saver.selectedFiles().first()).toStdString();
    return true;
}

void CMainDlg::OnClose() {
    dialog::DialogState state;
    state.quickCheck = ControlByNumber<QCheckBox>(this, dialog::kQuickCheckBox)->isChecked();
    state.readFromDevice =
        ControlByNumber<QCheckBox>(this, dialog::kReadFromDeviceBox)->isChecked();
    state.keepGoing = ControlByNumber<QCheckBox>(this, dialog::kKeepGoingBox)->isChecked();
    state.compareMetadata =
        ControlByNumber<QCheckBox>(this, dialog::kCompareMetadataBox)->isChecked();
    state.recordInLedger = ControlByNumber<QCheckBox>(this, dialog::kLedgerBox)->isChecked();
    // The size the window comes back to from a maximised or full-screen state.
    const QSize size = isMaximized() || isFullScreen() ? normalGeometry().size() : this->size();
    state.width = size.width();
    state.height = size.height();
    dialog::OnClose(*this, state);
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    if (!dialog::MayEndDialog(*this)) {
        event->ignore();
        return;
    }
    OnClose();
    event->accept();
    done(QDialog::Rejected);  // ends the dialog as Cancel does, without asking again
}

void CMainDlg::reject() {
    if (dialog::MayEndDialog(*this)) QDialog::reject();
}

void CMainDlg::OnOK() {
    if (!dialog::MayEndDialog(*this)) return;
    OnClose();
    accept();
}

void CMainDlg::done(int result) {
    dialog::OnDialogEnd();
    QDialog::done(result);
}

CVerifyApp::CVerifyApp(int& argc, char** argv) : m_application(argc, argv) {}

bool CVerifyApp::InitInstance() {
    CMainDlg dialog;
    // The toolkit has taken its own options out of the arguments: what is left are paths,
    // taken whole, as a pick names them.
    std::vector<std::string> paths;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        const QString path =
            argument.isEmpty() ? argument : QDir::current().absoluteFilePath(argument);
        paths.push_back(QFile::encodeName(path).toStdString());
    }
    dialog.SetStartPaths(std::move(paths));
    BindSettingsStore();
    QApplication::setWindowIcon(AppIcon());
    dialog.exec();
    return false;
}
