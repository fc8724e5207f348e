// The help box and the About box, built from their layouts in dialog/box_layouts.h.
#pragma once

#include <QDialog>

#include "help_text.h"

// "Help on Qorin": the help text from its first line, its paragraphs wrapped at the field's
// edge; OK closes it.
class CHelpDlg : public QDialog {
  public:
    explicit CHelpDlg(QWidget* parent);
    bool OnInitDialog();
};

// "About Qorin", of the About button and of the menu entry "&About Qorin." alike: the
// application icon, the program's name, version, purpose, publisher and copyright; OK closes
// it.
class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent);
};
