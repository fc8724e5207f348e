// The help box, the About box and the short About box of the dialog's menu entry, and the
// application's two icons.
#pragma once

#include <QDialog>
#include <QIcon>

// The help text: 1,092 characters in 20 lines, each ending in "\r\n", the last one empty.
extern const char helpText[];

QIcon AppIcon();       // icon 128: two copies with a check mark
QIcon QuestionIcon();  // icon 134: a yellow question mark

// "Help on Qorin": the help text, unwrapped, from its first line; OK closes it.
class CHelpDlg : public QDialog {
  public:
    explicit CHelpDlg(QWidget* parent);
    bool OnInitDialog();
};

// "About Qorin": the application icon and "Qorin 1.1"; OK closes it.
class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent);
};

// The box of the menu entry "&About Qorin.": the program's name, version and purpose.
class CMenuAboutDlg : public QDialog {
  public:
    explicit CMenuAboutDlg(QWidget* parent);
};
