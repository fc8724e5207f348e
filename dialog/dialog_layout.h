// How the main dialog's controls follow its size. The dialog may be made larger than its
// template, and lower down to the report box's least height (QORIN_REPORT_BOX_MINIMUM_HEIGHT);
// the size is remembered with the paths (dialog_state.h).
#pragma once

namespace dialog {

struct ControlRect {
    int x, y, width, height;
};

// Where control `number` goes when the dialog's client area is `addedWidth` wider and
// `addedHeight` taller than the template's (a negative width counts as 0; a negative height,
// which the dialog's smallest size keeps within the report box's room, is taken off the report
// box). `placed` is the control's place at the template's size and `reportBox` the report
// box's there, in the same units.
//   - The report box takes all the added room.
//   - The path fields, their frames (the unnamed controls as wide as the report box) and the
//     progress bar take the added width.
//   - The row of buttons under the report box stretches with the width: each button's edges
//     keep their share of the row, so the row stays as wide as the report box.
//   - Every other control below the report box keeps its distance to the bottom edge; the rest
//     keep their places.
ControlRect PlaceControl(int number, ControlRect placed, ControlRect reportBox, int addedWidth,
                         int addedHeight);

}  // namespace dialog
