// Placing the main dialog's controls for its size.
#include "control_layout.h"

#include "dialog_host.h"
#include "dialog_layout.h"
#include "main_dialog_layout.h"

void ControlLayout::Capture(HWND dialog) {
    dialog_ = dialog;
    controls_.clear();
    RECT client{};
    GetClientRect(dialog, &client);
    client_ = {client.right, client.bottom};
    RECT frame{};
    GetWindowRect(dialog, &frame);
    frame_ = {frame.right - frame.left, frame.bottom - frame.top};
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        // A label or frame has no number: the resource gives it -1, read as 0xFFFF.
        int number = GetDlgCtrlID(control);
        if (number == 0xFFFF) number = -1;
        if (number == dialog::kReportBox) {
            reportBox_ = {place.left, place.top, place.right - place.left,
                          place.bottom - place.top};
            RECT least{0, 0, 0, QORIN_REPORT_BOX_MINIMUM_HEIGHT};
            MapDialogRect(dialog, &least);
            reportBoxRoom_ = place.bottom - place.top - least.bottom;
            if (reportBoxRoom_ < 0) reportBoxRoom_ = 0;
        }
        controls_.push_back({control, number, place});
    }
}

void ControlLayout::LimitSize(MINMAXINFO* limits) const {
    if (dialog_ == nullptr) return;
    limits->ptMinTrackSize = {frame_.cx, frame_.cy - reportBoxRoom_};
}

void ControlLayout::Place() const {
    if (dialog_ == nullptr) return;  // before the dialog's controls exist
    RECT client{};
    GetClientRect(dialog_, &client);
    HDWP moves = BeginDeferWindowPos(static_cast<int>(controls_.size()));
    for (const Placed& c : controls_) {
        const dialog::ControlRect at = dialog::PlaceControl(
            c.number,
            {c.place.left, c.place.top, c.place.right - c.place.left, c.place.bottom - c.place.top},
            reportBox_, client.right - client_.cx, client.bottom - client_.cy);
        if (moves != nullptr) {
            moves = DeferWindowPos(moves, c.control, nullptr, at.x, at.y, at.width, at.height,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (moves != nullptr) EndDeferWindowPos(moves);
    // The labels and frames between the moved controls are drawn again.
    InvalidateRect(dialog_, nullptr, TRUE);
}
