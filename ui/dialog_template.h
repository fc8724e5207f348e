// Dialogs built from a table of controls whose places and sizes are in dialog units, converted
// to pixels with the base units of the desktop's font, so that the layout scales with the font
// and the screen's DPI.
#pragma once

#include <QFont>
#include <QRect>
#include <span>

class QDialog;
class QWidget;

enum class ControlKind {
    DefaultButton,  // push button, the dialog's default (Enter)
    Button,
    Field,      // read-only one-line edit with a border
    TimeField,  // read-only one-line edit, text centred, no border
    ReportBox,  // read-only multi-line edit with both scroll bars, keeps the Enter key
    TextBox,    // read-only multi-line edit, vertical scroll bar only, lines wrapped
    Label,      // right-aligned static text
    Text,       // left-aligned static text, wrapped
    CheckBox,
    ProgressBar,  // range 0 to 1000, no text
    GroupBox,     // frame with a centred caption, stacked under the controls it frames
    Icon,         // the application icon, 32 x 32 pixels
};

inline constexpr int kNoNumber = -1;  // a control that nothing addresses

struct ControlTemplate {
    int number;  // becomes the objectName; kNoNumber for none
    ControlKind kind;
    const char* caption;
    int x, y, width, height;  // dialog units
    bool tabStop;
};

// Horizontal and vertical base units of a font, in pixels.
struct DialogUnits {
    int x;
    int y;
    QRect ToPixels(int left, int top, int width, int height) const;
};

DialogUnits BaseUnitsOf(const QFont& font);

// Gives `dialog` a fixed client size in the base units of its font, the desktop's, then
// creates the controls in table order, which is also the tab order of the tab stops. A label
// is linked to the control in the row after it (its buddy, which its mnemonic reaches).
void BuildFromTemplate(QDialog* dialog, int width, int height,
                       std::span<const ControlTemplate> controls);
