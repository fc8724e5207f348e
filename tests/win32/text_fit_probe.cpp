// text_fit_probe CAPTION: whether every text of the window with that caption, on the page it
// shows, fits its control. The texts are measured as a static control draws them, in the dialog
// font (MS Shell Dlg, 8 points, at the screen's scale): wrapped at the control's width, or on
// one line where the control does not wrap. One line "cut: SIZE > ROOM: TEXT" for each text
// taller (or, on one line, wider) than its control, and "measured: N texts" at the end. Exits
// with 1 when a text is cut or no such window is open, 2 for wrong arguments. The font is made
// here because another process's font handle cannot be used.
#include <windows.h>

#include <string>

#include "wide_text.h"

namespace {

struct Measure {
    HDC context;
    std::string out;
    int texts = 0;
    bool cut = false;
};

BOOL CALLBACK MeasureText(HWND control, LPARAM data) {
    auto& measure = *reinterpret_cast<Measure*>(data);
    wchar_t kind[32];
    GetClassNameW(control, kind, 32);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    if (lstrcmpiW(kind, L"Static") != 0 || !IsWindowVisible(control) ||
        (!wraps && type != SS_LEFTNOWORDWRAP))
        return TRUE;
    // The text of another process's control comes by WM_GETTEXT, which Windows carries across.
    static wchar_t text[8192];
    text[0] = L'\0';
    SendMessageW(control, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text));
    if (text[0] == L'\0') return TRUE;
    RECT room{};
    GetClientRect(control, &room);
    RECT needed = room;
    UINT format = DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE);
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    DrawTextW(measure.context, text, -1, &needed, format);
    ++measure.texts;
    // A wrapped text can be too tall for its control, a line of its own too wide.
    const int size = wraps ? needed.bottom - needed.top : needed.right - needed.left;
    const int space = wraps ? room.bottom - room.top : room.right - room.left;
    if (size > space) {
        measure.cut = true;
        measure.out += "cut: " + std::to_string(size) + " > " + std::to_string(space) + ": " +
                       Narrow(text) + "\n";
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    SetProcessDPIAware();  // the scale of the screen, as a DPI-aware installer sees it
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 1;
    Measure measure{GetDC(nullptr), {}};
    LOGFONTW dialogFont{};
    dialogFont.lfHeight = -MulDiv(8, GetDeviceCaps(measure.context, LOGPIXELSY), 72);
    dialogFont.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(dialogFont.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&dialogFont);
    SelectObject(measure.context, font);
    EnumChildWindows(window, MeasureText, reinterpret_cast<LPARAM>(&measure));
    measure.out += "measured: " + std::to_string(measure.texts) + " texts\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), measure.out.data(),
              static_cast<DWORD>(measure.out.size()), &written, nullptr);
    return measure.cut ? 1 : 0;
}
