// How the main dialog's controls follow its size. The dialog may be made larger than its
// template, and lower down to the report box's least height (QORIN_REPORT_BOX_MINIMUM_HEIGHT);
// the size is not kept from one start to the next.
#pragma once

namespace dialog {

struct ControlRect {
    int x, y, width, height;
};

// Where control `number` goes when the dialog's client area is `addedWidth` wider and
// `addedHeight` taller than the template's (a negative width counts as 0; a negative height,
// which the dialog's smallest size keeps within the report box's room, is taken off the report
// box). `placed` is the control's place at the template's size and `reportBoxBottom` the
// bottom edge of the report box there, in the same units. The report box takes all the added
// room; a control below it keeps its distance to the bottom edge; every other control keeps
// its place.
ControlRect PlaceControl(int number, ControlRect placed, int reportBoxBottom, int addedWidth,
                         int addedHeight);

}  // namespace dialog
