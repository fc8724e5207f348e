// The main dialog's controls at a size other than its template's.
#include "dialog_layout.h"

#include "dialog_host.h"

namespace dialog {

namespace {

bool StretchesWithTheWidth(int number) {
    return number == kBasePathField || number == kVerifyPathField || number == kProgressBar;
}

bool InTheButtonRow(int number) {
    for (int button : {kVerifyButton, kStopButton, kExitButton, kHelpButton, kAboutButton}) {
        if (number == button) return true;
    }
    return false;
}

// An edge at `edge` of a row from `left`, `width` wide, when the row is `added` wider.
int StretchedEdge(int edge, int left, int width, int added) {
    if (width <= 0) return edge;
    return left + static_cast<int>(static_cast<long long>(edge - left) * (width + added) / width);
}

}  // namespace

ControlRect PlaceControl(int number, ControlRect placed, ControlRect reportBox, int addedWidth,
                         int addedHeight) {
    if (addedWidth < 0) addedWidth = 0;
    const int reportRight = reportBox.x + reportBox.width;
    const int reportBottom = reportBox.y + reportBox.height;
    if (number == kReportBox) {
        placed.width += addedWidth;
        placed.height += addedHeight;
        return placed;
    }
    // A frame as wide as the report box (a pixel less where units were rounded).
    const bool frame = number < 0 && placed.x + placed.width >= reportRight - 1;
    if (StretchesWithTheWidth(number) || frame) placed.width += addedWidth;
    if (placed.y < reportBottom) return placed;
    placed.y += addedHeight;
    if (InTheButtonRow(number)) {
        const int left = StretchedEdge(placed.x, reportBox.x, reportBox.width, addedWidth);
        const int right =
            StretchedEdge(placed.x + placed.width, reportBox.x, reportBox.width, addedWidth);
        placed.x = left;
        placed.width = right - left;
    }
    return placed;
}

}  // namespace dialog
