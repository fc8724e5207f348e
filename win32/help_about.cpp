#include "help_about.h"

#include "help_text.h"
#include "wide_text.h"

namespace {

constexpr int kHelpTemplate = 131;
constexpr int kHelpField = 1026;

// OK, Enter and Escape end a box.
bool EndsBox(win32::Handle box, unsigned message, win32::WParam w) {
    if (message != win32::kWmCommand) return false;
    const int command = static_cast<int>(w & 0xFFFF);
    if (command != win32::kIdOk && command != win32::kIdCancel) return false;
    win32::EndDialog(box, command);
    return true;
}

std::intptr_t HelpBox(win32::Handle box, unsigned message, win32::WParam w, win32::LParam l) {
    switch (message) {
        case win32::kWmInitDialog:
            win32::SetDlgItemTextW(box, kHelpField, Widen(helpText).c_str());
            return 1;  // the focus goes to OK, so the text is not selected
        case win32::kWmCtlColorEdit:
        case win32::kWmCtlColorStatic:
            // The text on the window colour, the field filled as the dialog's own.
            win32::SetBkColor(reinterpret_cast<win32::Handle>(w),
                              win32::GetSysColor(win32::kColourWindow));
            return reinterpret_cast<std::intptr_t>(
                win32::GetSysColorBrush(win32::kColourButtonFace));
        default:
            (void)l;
            return EndsBox(box, message, w) ? 1 : 0;
    }
}

std::intptr_t AboutBox(win32::Handle box, unsigned message, win32::WParam w, win32::LParam) {
    if (message == win32::kWmInitDialog) return 1;
    return EndsBox(box, message, w) ? 1 : 0;
}

}  // namespace

void ShowHelpBox(win32::Handle owner, win32::Handle instance) {
    win32::DialogBoxParamW(instance, win32::ResourceNumber(kHelpTemplate), owner, HelpBox, 0);
}

void ShowAboutBox(win32::Handle owner, win32::Handle instance, int templateNumber) {
    win32::DialogBoxParamW(instance, win32::ResourceNumber(templateNumber), owner, AboutBox, 0);
}
