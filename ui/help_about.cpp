// The help and About boxes and the handlers that open them.
#include "help_about.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include "control_lookup.h"
#include "dialog_host.h"
#include "dialog_template.h"
#include "main_dialog.h"
#include "qorin_version.h"

namespace {

constexpr char kVersionLine[] = "Qorin " QORIN_VERSION;

// A caption without a close box or window menu: the boxes end with OK, Enter or Escape.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

using K = ControlKind;
constexpr ControlTemplate kHelpControls[] = {
    {dialog::kOkButton, K::DefaultButton, "OK", 196, 184, 50, 14, true},
    {dialog::kHelpTextField, K::TextBox, "", 7, 7, 239, 164, false},
};
constexpr ControlTemplate kAboutControls[] = {
    {dialog::kOkButton, K::DefaultButton, "OK", 71, 171, 33, 14, true},
    {kNoNumber, K::Icon, "", 12, 11, 20, 20, false},
    {kNoNumber, K::Text, kVersionLine, 43, 12, 97, 8, false},
};
constexpr ControlTemplate kMenuAboutControls[] = {
    {dialog::kOkButton, K::DefaultButton, "OK", 90, 58, 40, 14, true},
    {kNoNumber, K::Icon, "", 10, 10, 20, 20, false},
    {kNoNumber, K::Text, "Qorin - Verify Data", 40, 10, 130, 8, false},
    {kNoNumber, K::Text, "Version " QORIN_VERSION, 40, 21, 130, 8, false},
    {kNoNumber, K::Text, "Checks that two files, folders or disks hold identical data.", 10, 38,
     200, 8, false},
};

void ConnectOk(QDialog* box) {
    QObject::connect(ControlByNumber<QPushButton>(box, dialog::kOkButton), &QPushButton::clicked,
                     box, &QDialog::accept);
}

}  // namespace

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral("Help on Qorin"));
    BuildFromTemplate(this, 253, 205, kHelpControls);
    ConnectOk(this);
    OnInitDialog();
}

bool CHelpDlg::OnInitDialog() {
    auto* text = ControlByNumber<QPlainTextEdit>(this, dialog::kHelpTextField);
    text->setPlainText(QString::fromLatin1(helpText));
    // The platform's window colour for text (Qt's Base role), though the field is read-only.
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    text->setPalette(colours);
    ControlByNumber(this, dialog::kOkButton)->setFocus();
    return true;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral("About Qorin"));
    BuildFromTemplate(this, 180, 192, kAboutControls);
    ConnectOk(this);
}

CMenuAboutDlg::CMenuAboutDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral("About Qorin"));
    BuildFromTemplate(this, 220, 80, kMenuAboutControls);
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
    if ((commandId & 0xFFF0) == dialog::kAboutCommand) {
        CMenuAboutDlg box(this);
        box.exec();
    }
}
