// Text that reads on any background: the colour of a field's text chosen against the colour
// it is drawn on, so that a field turned green or red reads in a dark theme as in a light one.
#pragma once

#include "dialog_run.h"

namespace dialog {

// The contrast ratio of two colours by their relative luminance in sRGB, as accessibility
// guidelines measure it: from 1 (the same) to 21 (black on white). 4.5 is the least for text.
double ContrastRatio(Rgb first, Rgb second);

// Black or white, whichever has the higher contrast on `background`.
Rgb TextColourOn(Rgb background);

}  // namespace dialog
