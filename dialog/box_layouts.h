/* The help box and the About box, written once for both front ends: the Qt boxes build their
   widgets from these rows (ui/help_about.cpp), the resource script its templates 131 and 133
   (win32/qorin.rc). The About box is the one box of the About button and of the window menu's
   About entry. The resource compiler reads this file through its preprocessor, so it holds
   macros and comments only. Places and sizes are dialog units.

   A row is ROW(number, kind, text, x, y, width, height, style), in tab order, which is also
   the order the controls are stacked in; number is -1 for a text that nothing addresses. kind
   is DefaultButton, TextBox (read-only multi-line text, wrapped at its right edge, with a
   vertical scroll bar), Icon (the application icon, 32 x 32 pixels) or Text (left-aligned
   static text, wrapped, & shown as it is); style is TabStop, or 0 for a control that the Tab
   key passes by. Neither box has a window menu or a close box: OK, Enter and Escape end it. */
#pragma once

#include "qorin_version.h"

#define QORIN_OK_BUTTON 1
#define QORIN_HELP_TEXT_FIELD 1026
#define QORIN_ABOUT_ICON 1027

/* The entry of the main dialog's window menu that opens the About box. */
#define QORIN_ABOUT_MENU_TEXT "&About Qorin."

#define QORIN_HELP_BOX_CAPTION "Help on Qorin"
#define QORIN_HELP_BOX_WIDTH 253
#define QORIN_HELP_BOX_HEIGHT 205
/* The focus starts on OK; Tab reaches the text, whose lines the arrow keys then scroll. */
// clang-format off
#define QORIN_HELP_BOX_CONTROLS(ROW) \
    ROW(QORIN_OK_BUTTON, DefaultButton, "OK", 196, 184, 50, 14, TabStop) \
    ROW(QORIN_HELP_TEXT_FIELD, TextBox, "", 7, 7, 239, 170, TabStop)
// clang-format on

#define QORIN_ABOUT_BOX_CAPTION "About Qorin"
#define QORIN_ABOUT_BOX_WIDTH 200
#define QORIN_ABOUT_BOX_HEIGHT 100
// clang-format off
#define QORIN_ABOUT_BOX_CONTROLS(ROW) \
    ROW(QORIN_OK_BUTTON, DefaultButton, "OK", 83, 80, 34, 14, TabStop) \
    ROW(QORIN_ABOUT_ICON, Icon, "", 12, 11, 20, 20, 0) \
    ROW(-1, Text, QORIN_PRODUCT, 43, 12, 150, 8, 0) \
    ROW(-1, Text, "Version " QORIN_VERSION, 43, 22, 150, 8, 0) \
    ROW(-1, Text, "Verifies that two files, folders or disks hold identical data, byte for byte.", \
        43, 35, 150, 16, 0) \
    ROW(-1, Text, "Published by " QORIN_COMPANY, 43, 55, 150, 8, 0) \
    ROW(-1, Text, QORIN_COPYRIGHT, 43, 65, 150, 8, 0)
// clang-format on
