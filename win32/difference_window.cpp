#include "difference_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "main_dialog_layout.h"
#include "wide_text.h"
#include "window_dpi.h"

namespace {

// Lines of text as an edit control shows them: CR LF between them.
std::wstring EditText(const std::string& text) {
    std::wstring lines;
    for (wchar_t c : Widen(text.c_str())) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    return lines;
}

class DifferenceWindow {
  public:
    explicit DifferenceWindow(const dialog::BadPair& pair)
        : pair_(pair), region_(dialog::ReadDifference(pair)) {}
    ~DifferenceWindow() {
        for (HFONT font : {font_, fixed_}) {
            if (font != nullptr) DeleteObject(font);
        }
    }

    INT_PTR Handle(HWND window, UINT message, WPARAM w, LPARAM l);

  private:
    void Create();
    void ApplyFonts();
    void Place();

    dialog::BadPair pair_;
    dialog::DifferenceRegion region_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HFONT fixed_ = nullptr;
};

void DifferenceWindow::Create() {
    const auto make = [this](const wchar_t* type, const std::wstring& text, DWORD style, int id) {
        CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    make(L"STATIC", Widen(region_.message.c_str()), SS_LEFT, kDifferenceMessage);
    const struct {
        const char* label;
        const std::string& path;
        dialog::Side side;
        int name, bytes;
    } sides[] = {
        {"Base: ", pair_.basePath, dialog::Side::Base, kDifferenceBaseName, kDifferenceBaseBytes},
        {"Verify: ", pair_.verifyPath, dialog::Side::Verify, kDifferenceVerifyName,
         kDifferenceVerifyBytes}};
    for (const auto& side : sides) {
        make(L"STATIC", Widen((side.label + side.path).c_str()), SS_LEFT | SS_PATHELLIPSIS,
             side.name);
        // Read-only, but a tab stop: the keyboard can select and copy the bytes.
        make(L"EDIT", EditText(dialog::HexText(region_, side.side)),
             WS_TABSTOP | WS_BORDER | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
             side.bytes);
    }
    make(L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
    const std::wstring title = L"Compare - " + Widen(QORIN_MAIN_DIALOG_CAPTION);
    SetWindowTextW(window_, title.c_str());
    ApplyFonts();
}

void DifferenceWindow::ApplyFonts() {
    for (HFONT font : {font_, fixed_}) {
        if (font != nullptr) DeleteObject(font);
    }
    const UINT dpi = DpiOf(window_);
    font_ = MessageFont(dpi);
    fixed_ = MessageFont(dpi, true);
    for (HWND control = GetWindow(window_, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(control);
        const bool bytes = id == kDifferenceBaseBytes || id == kDifferenceVerifyBytes;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(bytes ? fixed_ : font_), TRUE);
    }
}

// The message above, both sides beside each other as wide as their longest line, Close below;
// no larger than the screen's work area (the bytes then scroll).
void DifferenceWindow::Place() {
    HDC context = GetDC(window_);
    SelectObject(context, fixed_);
    const std::string text = dialog::HexText(region_, dialog::Side::Base) + "\n" +
                             dialog::HexText(region_, dialog::Side::Verify);
    std::size_t longest = 24;
    std::size_t lines = 0, lineStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            longest = std::max(longest, i - lineStart);
            lineStart = i + 1;
            ++lines;
        }
    }
    TEXTMETRICW fixed{};
    GetTextMetricsW(context, &fixed);
    SelectObject(context, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    ReleaseDC(window_, context);
    const int line = metrics.tmHeight, margin = line * 2 / 3, gap = metrics.tmAveCharWidth * 2;
    const int scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    const int sideWidth = static_cast<int>(longest + 3) * fixed.tmAveCharWidth + line;
    const int bytesHeight = static_cast<int>(std::max<std::size_t>(lines / 2, 6)) * fixed.tmHeight +
                            scrollBar + line / 2;
    const int buttonHeight = line * 7 / 4, buttonWidth = metrics.tmAveCharWidth * 12;
    RECT client{0, 0, 2 * margin + 2 * sideWidth + gap,
                margin + 2 * line + gap + line + bytesHeight + gap + buttonHeight + margin};
    AdjustWindowRectEx(&client, GetWindowLongW(window_, GWL_STYLE), FALSE,
                       GetWindowLongW(window_, GWL_EXSTYLE));
    RECT room{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
    const int width = std::min<int>(client.right - client.left, room.right - room.left);
    const int height = std::min<int>(client.bottom - client.top, room.bottom - room.top);
    RECT owner{};
    GetWindowRect(
        GetWindow(window_, GW_OWNER) != nullptr ? GetWindow(window_, GW_OWNER) : GetDesktopWindow(),
        &owner);
    const int x = std::clamp<int>((owner.left + owner.right - width) / 2, room.left,
                                  std::max<int>(room.left, room.right - width));
    const int y = std::clamp<int>((owner.top + owner.bottom - height) / 2, room.top,
                                  std::max<int>(room.top, room.bottom - height));
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    RECT inside{};
    GetClientRect(window_, &inside);
    const int half = (inside.right - 2 * margin - gap) / 2;
    const auto put = [this](int id, int left, int top, int w, int h) {
        SetWindowPos(GetDlgItem(window_, id), nullptr, left, top, std::max(w, 0), std::max(h, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    put(kDifferenceMessage, margin, margin, inside.right - 2 * margin, 2 * line);
    const int top = margin + 2 * line + gap;
    const int bottom = inside.bottom - margin - buttonHeight;
    put(kDifferenceBaseName, margin, top, half, line);
    put(kDifferenceVerifyName, margin + half + gap, top, half, line);
    put(kDifferenceBaseBytes, margin, top + line, half, bottom - gap - top - line);
    put(kDifferenceVerifyBytes, margin + half + gap, top + line, half, bottom - gap - top - line);
    put(IDCANCEL, inside.right - margin - buttonWidth, bottom, buttonWidth, buttonHeight);
}

INT_PTR DifferenceWindow::Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG:
            window_ = window;
            Create();
            Place();
            SetFocus(GetDlgItem(window_, IDCANCEL));
            return FALSE;  // the focus is set
        case WM_COMMAND:
            if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) EndDialog(window_, 0);
            return TRUE;
        case WM_DPICHANGED:  // moved to a monitor of another scale
            ApplyFonts();
            Place();
            return TRUE;
        case WM_CTLCOLORSTATIC: {  // the read-only bytes as a field, the labels on the window
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(l));
            const bool bytes = id == kDifferenceBaseBytes || id == kDifferenceVerifyBytes;
            SetTextColor(reinterpret_cast<HDC>(w),
                         GetSysColor(bytes ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(bytes ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(
                GetSysColorBrush(bytes ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        default:
            return FALSE;
    }
}

DifferenceWindow* shown = nullptr;

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return shown != nullptr ? shown->Handle(window, message, w, l) : FALSE;
}

}  // namespace

void ShowDifferenceWindow(HWND owner, HINSTANCE instance, const dialog::BadPair& pair) {
    DifferenceWindow window(pair);
    DifferenceWindow* outer = shown;
    shown = &window;
    // A template without controls: the window makes them, in the desktop's font at its scale.
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu = 0, windowClass = 0, title = 0;
    } blank{};
    blank.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    blank.header.cx = 200;
    blank.header.cy = 100;
    DialogBoxIndirectParamW(instance, &blank.header, owner, DialogProcedure, 0);
    shown = outer;
}
