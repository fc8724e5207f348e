// The main dialog's controls at a size larger than its template.
#include "dialog_layout.h"

#include "dialog_host.h"

namespace dialog {

ControlRect PlaceControl(int number, ControlRect placed, int reportBoxBottom, int addedWidth,
                         int addedHeight) {
    if (addedWidth < 0) addedWidth = 0;
    if (number == kReportBox) {
        placed.width += addedWidth;
        placed.height += addedHeight;
    } else if (placed.y >= reportBoxBottom) {
        placed.y += addedHeight;
    }
    return placed;
}

}  // namespace dialog
