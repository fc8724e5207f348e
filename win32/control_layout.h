// The main dialog's controls at any size from the smallest the report box allows up: the
// places the template gave them, and where dialog::PlaceControl puts them when the dialog is
// made larger or lower.
#pragma once

#include <windows.h>

#include <vector>

#include "dialog_layout.h"

class ControlLayout {
  public:
    // Notes the place of every control of `dialog` and the dialog's size, as created from
    // its template, and how much height the report box can give up.
    void Capture(HWND dialog);
    // WM_GETMINMAXINFO: the template's width and its height less the report box's room.
    void LimitSize(MINMAXINFO* limits) const;
    // WM_SIZE: places the controls for the dialog's client area as it is now.
    void Place() const;

  private:
    struct Placed {
        HWND control;
        int number;
        RECT place;  // client coordinates at the template's size
    };
    HWND dialog_ = nullptr;
    std::vector<Placed> controls_;
    SIZE client_{};                    // the client area at the template's size
    SIZE frame_{};                     // the whole window at the template's size
    dialog::ControlRect reportBox_{};  // at the template's size
    int reportBoxRoom_ = 0;            // the height the report box can give up
};
