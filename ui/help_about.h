// The help box, the About box and the short About box of the dialog's menu entry.
#pragma once

#include <QDialog>

#include "help_text.h"

// "Help on Qorin": the help text from its first line, its lines wrapped at the field's edge;
// OK closes it.
class CHelpDlg : public QDialog {
  public:
    explicit CHelpDlg(QWidget* parent);
    bool OnInitDialog();
};

// "About Qorin": the application icon and "Qorin" and its version; OK closes it.
class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent);
};

// The box of the menu entry "&About Qorin.": the program's name, version and purpose.
class CMenuAboutDlg : public QDialog {
  public:
    explicit CMenuAboutDlg(QWidget* parent);
};
