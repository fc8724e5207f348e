// The help and About boxes and the handlers that open them.
#include "help_about.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include "control_lookup.h"
#include "dialog_host.h"
#include "dialog_template.h"
#include "main_dialog.h"

const char helpText[] =
    "  This program will verify that two files, folders, or disks have identical\r\n"
    "  data. It was written to verify data written to CD-RW disks since data\r\n"
    "  errors are very common if a CD-RW disk has not been fully erased prior\r\n"
    "  to rewritting.  The program can be used to verify data between any devices\r\n"
    "  such as Hard Drives, CDROM's, and Floppy Disks whenever needed.\r\n"
    "  \r\n"
    "  If the Base Path selected is a single file (vs a Folder or Disk such as C:)\r\n"
    "  then the Verify Path must also be a single file as a file must be compared\r\n"
    "  (verified) against another file.\r\n"
    "  \r\n"
    "  If the Base Path selected is a Disk (C:) or folder (C:\\MyDocuments) then\r\n"
    "  the Verify Path must also be a Disk or Folder and the program will verify\r\n"
    "  that the data structure (Files and Folders) on the Verify Path is identical\r\n"
    "  to the data structure on the Base Path.\r\n"
    "  \r\n"
    "  Note that if Quick Data Check is selected, only the first 10,000 bytes of\r\n"
    "  data in each file is compared.  This can be usefull if you only want\r\n"
    "  to verify that the same folders and files exist without verifying every byte\r\n"
    "  of data.\r\n"
    "\r\n";

namespace {

constexpr char kVersionLine[] = "Qorin 1.1";

// A caption without a close box or window menu: the boxes end with OK, Enter or Escape.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

using K = ControlKind;
constexpr ControlTemplate kHelpControls[] = {
    {1, K::DefaultButton, "OK", 196, 184, 50, 14, true},
    {1026, K::TextBox, "", 7, 7, 239, 164, false},
};
constexpr ControlTemplate kAboutControls[] = {
    {1, K::DefaultButton, "OK", 71, 171, 33, 14, true},
    {kNoNumber, K::Icon, "", 12, 11, 20, 20, false},
    {kNoNumber, K::Text, kVersionLine, 43, 12, 97, 8, false},
};
constexpr ControlTemplate kMenuAboutControls[] = {
    {1, K::DefaultButton, "OK", 90, 58, 40, 14, true},
    {kNoNumber, K::Icon, "", 10, 10, 20, 20, false},
    {kNoNumber, K::Text, "Qorin - Verify Data", 40, 10, 130, 8, false},
    {kNoNumber, K::Text, "Version 1.1", 40, 21, 130, 8, false},
    {kNoNumber, K::Text, "Checks that two files, folders or disks hold identical data.", 10, 38,
     200, 8, false},
};

void ConnectOk(QDialog* box) {
    QObject::connect(ControlByNumber<QPushButton>(box, 1), &QPushButton::clicked, box,
                     &QDialog::accept);
}

}  // namespace

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent, kBoxFlags) {
    setWindowTitle(QStringLiteral("Help on Qorin"));
    BuildFromTemplate(this, 253, 205, kHelpControls);
    ConnectOk(this);
    OnInitDialog();
}

bool CHelpDlg::OnInitDialog() {
    auto* text = ControlByNumber<QPlainTextEdit>(this, 1026);
    text->setPlainText(QString::fromLatin1(helpText));
    // The platform's window colour for text (Qt's Base role), though the field is read-only.
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    text->setPalette(colours);
    ControlByNumber(this, 1)->setFocus();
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
