// The names by which a screen reader announces the main dialog's controls, the same in every
// front end: the text of the label or frame in the layout's row just before a control (its
// ':' left out), else the control's own caption (its '&' left out), except for the controls
// whose label or caption does not say what they are: the two SELECT buttons ("Select Base
// Path", "Select Verify Path"), the report box ("Report") and the progress bar ("Progress").
#pragma once

#include <string>

namespace dialog {

// The name of control `number` of the main dialog; empty for a number that names none.
std::string AccessibleNameOf(int number);

// True when the layout's row before control `number` is a label or frame that names it.
bool HasLabelBefore(int number);

}  // namespace dialog
