// The help and About boxes and the handlers that open them.
#include "help_about.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "box_layouts.h"
#include "control_lookup.h"
#include "dialog_host.h"
#include "dialog_template.h"
#include "main_dialog.h"

namespace {

// A caption without a close box or window menu: the boxes end with OK, Enter or Escape.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

enum LayoutStyle : unsigned { TabStop = 1 };
#define QORIN_BOX_ROW(number, kind, text, x, y, width, height, style) \
    {number, ControlKind::kind, text, x, y, width, height, ((style)&TabStop) != 0},
constexpr ControlTemplate kHelpControls[] = {QORIN_HELP_BOX_CONTROLS(QORIN_BOX_ROW)};
constexpr ControlTemplate kAboutControls[] = {QORIN_ABOUT_BOX_CONTROLS(QORIN_BOX_ROW)};
#undef QORIN_BOX_ROW

void ConnectOk(QDialog* box) {
    QObject::connect(ControlByNumber<QPushButton>(box, dialog::kOkButton), &QPushButton::clicked,
                     box, &QDialog::accept);
}

}  // namespace

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral(QORIN_HELP_BOX_CAPTION));
    BuildFromTemplate(this, QORIN_HELP_BOX_WIDTH, QORIN_HELP_BOX_HEIGHT, kHelpControls);
    ConnectOk(this);
    OnInitDialog();
}

bool CHelpDlg::OnInitDialog() {
    auto* text = ControlByNumber<QPlainTextEdit>(this, dialog::kHelpTextField);
    text->setPlainText(QString::fromUtf8(helpText));
    ControlByNumber(this, dialog::kOkButton)->setFocus();
    return true;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral(QORIN_ABOUT_BOX_CAPTION));
    BuildFromTemplate(this, QORIN_ABOUT_BOX_WIDTH, QORIN_ABOUT_BOX_HEIGHT, kAboutControls);
    ConnectOk(this);
}

void CMainDlg::OnHelpButton() {
    CHelpDlg box(this);
    box.exec();
}

void CMainDlg::OnAboutButton() {
    CAboutDlg box(this);
    box.exec();
}

void CMainDlg::OnSysCommand(unsigned commandId, long long /*parameter*/) {
    // Commands 16 to 31 are the About entry; the toolkit handles moving, sizing and closing.
    if ((commandId & 0xFFF0) == dialog::kAboutCommand) OnAboutButton();
}
