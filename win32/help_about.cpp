#include "help_about.h"

#include <vector>

#include "desktop_font.h"
#include "dialog_host.h"
#include "help_text.h"
#include "wide_text.h"

namespace {

constexpr int kHelpTemplate = 131;
constexpr int kAboutTemplate = 133;
constexpr int kAppIcon = 128;

// A box opens in the middle of the main dialog that owns it.
void CentreOnOwner(HWND box) {
    HWND owner = GetWindow(box, GW_OWNER);
    RECT over{};
    RECT frame{};
    if (owner == nullptr || !GetWindowRect(owner, &over) || !GetWindowRect(box, &frame)) return;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(box, nullptr, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// OK, Enter and Escape end a box.
bool EndsBox(HWND box, UINT message, WPARAM w) {
    if (message != WM_COMMAND) return false;
    const int command = LOWORD(w);
    if (command != IDOK && command != IDCANCEL) return false;
    EndDialog(box, command);
    return true;
}

INT_PTR CALLBACK HelpBox(HWND box, UINT message, WPARAM w, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemTextW(box, dialog::kHelpTextField, Widen(helpText).c_str());
            CentreOnOwner(box);
            return TRUE;  // the focus goes to OK, so the text is not selected
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // The read-only text in the colours of text to read, as an editable field has them.
            SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        default:
            return EndsBox(box, message, w) ? TRUE : FALSE;
    }
}

INT_PTR CALLBACK AboutBox(HWND box, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        const auto instance = reinterpret_cast<HINSTANCE>(l);
        SendDlgItemMessageW(
            box, dialog::kAboutIcon, STM_SETICON,
            reinterpret_cast<WPARAM>(LoadIconW(instance, MAKEINTRESOURCEW(kAppIcon))), 0);
        CentreOnOwner(box);
        return TRUE;
    }
    return EndsBox(box, message, w) ? TRUE : FALSE;
}

}  // namespace

namespace {

// Box `number` in the desktop's font, or as its template has it where that cannot be read.
void ShowBox(HWND owner, HINSTANCE instance, int number, DLGPROC procedure) {
    const std::vector<WORD> box = TemplateInDesktopFont(instance, number);
    const auto parameter = reinterpret_cast<LPARAM>(instance);
    if (box.empty()) {
        DialogBoxParamW(instance, MAKEINTRESOURCEW(number), owner, procedure, parameter);
    } else {
        DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(box.data()), owner,
                                procedure, parameter);
    }
}

}  // namespace

void ShowHelpBox(HWND owner, HINSTANCE instance) {
    ShowBox(owner, instance, kHelpTemplate, HelpBox);
}

void ShowAboutBox(HWND owner, HINSTANCE instance) {
    ShowBox(owner, instance, kAboutTemplate, AboutBox);
}
