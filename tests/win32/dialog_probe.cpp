// The helper of tests/win32/dialog_test.sh, run under Wine beside the dialog:
//   dialog_probe CAPTION NUMBER...     prints "NUMBER=TEXT" in UTF-8 for each control of the top
//                                      window with that caption (or of the page it shows, as
//                                      a wizard does), one line each; the texts are
//                                      read from the controls, since a screenshot cannot show
//                                      every script
//   dialog_probe --place CAPTION NUMBER  prints "x y width height" of the control in the
//                                      window's client area, and "frame=" the window's styles
//                                      that let it be minimized and resized (0 or 1 each)
//   dialog_probe --grow CAPTION DX DY  makes the window DX wider and DY taller, as a drag of
//                                      its frame would, moved where it must be to stay on the
//                                      screen
//   dialog_probe --frame CAPTION       prints "x y width height" of the window on the screen
//   dialog_probe --click CAPTION NUMBER  clicks the button NUMBER of the window
//   dialog_probe --menu CAPTION COMMAND  chooses the window menu's entry COMMAND
//   dialog_probe --clipboard TEXT      puts TEXT on the clipboard
//   dialog_probe --hold FILE SECONDS   keeps FILE open without sharing for SECONDS, as a
//                                      program that has it open for writing does
//   dialog_probe --message CODE        prints the system's text for the error CODE
//   dialog_probe --default CAPTION     prints the id of the window's default button
//   dialog_probe --focus CAPTION       prints the id of the control that has the focus
//   dialog_probe --message-font [POINTS]  prints "FACE POINTS" of the system's message font;
//                                      with POINTS, makes it that size first, as the user's
//                                      choice of text size does
//   dialog_probe --labels CAPTION NUMBER...  prints "NUMBER=NAME" for each control: the text of
//                                      the label or frame just before it, else its caption,
//                                      without '&' and a final ':' (a screen reader's name)
//   dialog_probe --close CAPTION       asks the window to close, as its close box does
//   dialog_probe --question CAPTION    prints the texts of the box the window has open over it
//                                      (same caption), one line each
//   dialog_probe --answer CAPTION ID   clicks the button ID of that box
// The window with the caption is the main dialog (the one with a report box 1019) rather than
// a box of the same caption. Exits with 1 when no such window is open, 2 for wrong arguments.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "wide_text.h"

namespace {

void Print(const std::string& out) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
}

int PrintTexts(HWND window, int count, wchar_t** numbers) {
    std::string out;
    static wchar_t text[65536];
    for (int i = 0; i < count; ++i) {
        const int number = std::stoi(numbers[i]);
        text[0] = L'\0';
        // A control of the window, or of the page that a wizard shows in it.
        HWND owner = window;
        if (GetDlgItem(window, number) == nullptr) {
            owner = FindWindowExW(window, nullptr, L"#32770", nullptr);
        }
        GetDlgItemTextW(owner, number, text, 65536);
        // One line per control: the report box's line ends are shown as " | ".
        std::wstring line(text);
        for (std::size_t at; (at = line.find(L"\r\n")) != std::wstring::npos;)
            line.replace(at, 2, L" | ");
        out += std::to_string(number) + "=" + Narrow(line.c_str()) + "\n";
    }
    Print(out);
    return 0;
}

int PrintPlace(HWND window, int number) {
    RECT place{};
    if (!GetWindowRect(GetDlgItem(window, number), &place)) return 1;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    Print(std::to_string(place.left) + " " + std::to_string(place.top) + " " +
          std::to_string(place.right - place.left) + " " +
          std::to_string(place.bottom - place.top) + "\nframe=minimize " +
          std::to_string((style & WS_MINIMIZEBOX) != 0) + " resize " +
          std::to_string((style & WS_THICKFRAME) != 0) + "\n");
    return 0;
}

int Grow(HWND window, int dx, int dy) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left + dx;
    const int height = frame.bottom - frame.top + dy;
    const int left = std::max(0, std::min<int>(frame.left, GetSystemMetrics(SM_CXSCREEN) - width));
    const int top = std::max(0, std::min<int>(frame.top, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER);
    return 0;
}

int PrintFrame(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    Print(std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
          std::to_string(frame.right - frame.left) + " " +
          std::to_string(frame.bottom - frame.top) + "\n");
    return 0;
}

int PutOnClipboard(const wchar_t* text) {
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr || !OpenClipboard(nullptr)) return 2;
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    return put ? 0 : 2;
}

int Hold(const wchar_t* file, int seconds) {
    HANDLE held = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 2;
    Print("held\n");
    Sleep(static_cast<DWORD>(seconds) * 1000);
    CloseHandle(held);
    return 0;
}

int PrintMessage(int code) {
    wchar_t text[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, text, 512, nullptr);
    if (length == 0) return 2;
    std::wstring message(text, length);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    Print(Narrow(message.c_str()) + "\n");
    return 0;
}

struct Search {
    const wchar_t* caption;
    bool mainDialog;  // the one with a report box, or any other one
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[256];
    GetWindowTextW(window, title, 256);
    if (!IsWindowVisible(window) || std::wcscmp(title, search->caption) != 0) return TRUE;
    if ((GetDlgItem(window, 1019) != nullptr) != search->mainDialog) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindTopWindow(const wchar_t* caption, bool mainDialog) {
    Search search{caption, mainDialog, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK AddText(HWND control, LPARAM parameter) {
    wchar_t text[1024];
    if (GetWindowTextW(control, text, 1024) > 0)
        *reinterpret_cast<std::string*>(parameter) += Narrow(text) + "\n";
    return TRUE;
}

int PrintQuestion(const wchar_t* caption) {
    HWND box = FindTopWindow(caption, false);
    if (box == nullptr) return 1;
    std::string out;
    EnumChildWindows(box, AddText, reinterpret_cast<LPARAM>(&out));
    Print(out);
    return 0;
}

BOOL CALLBACK FindButton(HWND child, LPARAM parameter) {
    auto* found = reinterpret_cast<std::pair<int, HWND>*>(parameter);
    if (GetDlgCtrlID(child) != found->first) return TRUE;
    found->second = child;
    return FALSE;
}

int Answer(const wchar_t* caption, int button) {
    HWND box = FindTopWindow(caption, false);
    if (box == nullptr) return 1;
    // The box's buttons may sit in a child window of their own.
    std::pair<int, HWND> found{button, nullptr};
    EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&found));
    if (found.second == nullptr) return 1;
    PostMessageW(found.second, BM_CLICK, 0, 0);
    return 0;
}

std::string Spoken(HWND control) {
    wchar_t text[1024] = L"";
    GetWindowTextW(control, text, 1024);
    std::wstring spoken;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c == L'&' && c[1] != L'\0') ++c;
        spoken += *c;
    }
    if (!spoken.empty() && spoken.back() == L':') spoken.pop_back();
    return Narrow(spoken.c_str());
}

int PrintLabels(HWND window, int count, wchar_t** numbers) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int number = std::stoi(numbers[i]);
        HWND control = GetDlgItem(window, number);
        if (control == nullptr) return 1;
        HWND before = GetWindow(control, GW_HWNDPREV);
        const bool labelled = before != nullptr && GetDlgCtrlID(before) == -1;
        out += std::to_string(number) + "=" + Spoken(labelled ? before : control) + "\n";
    }
    Print(out);
    return 0;
}

int PointsOf(const LOGFONTW& font) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, dpi);
}

int MessageFont(int points) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 2;
    if (points > 0) {
        HDC screen = GetDC(nullptr);
        metrics.lfMessageFont.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        if (!SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics,
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
            return 2;
    }
    Print(Narrow(metrics.lfMessageFont.lfFaceName) + " " +
          std::to_string(PointsOf(metrics.lfMessageFont)) + "\n");
    return 0;
}

int PrintFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return 1;
    Print(std::to_string(info.hwndFocus != nullptr ? GetDlgCtrlID(info.hwndFocus) : 0) + "\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"--clipboard") return argc == 3 ? PutOnClipboard(argv[2]) : 2;
    if (mode == L"--hold") return argc == 4 ? Hold(argv[2], std::stoi(argv[3])) : 2;
    if (mode == L"--message") return argc == 3 ? PrintMessage(std::stoi(argv[2])) : 2;
    if (mode == L"--question") return argc == 3 ? PrintQuestion(argv[2]) : 2;
    if (mode == L"--answer") return argc == 4 ? Answer(argv[2], std::stoi(argv[3])) : 2;
    if (mode == L"--message-font") {
        return argc == 2 ? MessageFont(0) : argc == 3 ? MessageFont(std::stoi(argv[2])) : 2;
    }
    const bool place = mode == L"--place", grow = mode == L"--grow", frame = mode == L"--frame",
               click = mode == L"--click", menu = mode == L"--menu",
               defaultId = mode == L"--default", close = mode == L"--close",
               focus = mode == L"--focus", labels = mode == L"--labels", font = mode == L"--font";
    const int first =
        place || grow || frame || click || menu || defaultId || close || focus || labels || font
            ? 2
            : 1;
    if (argc <= first || ((place || click || menu || font) && argc != 4) || (grow && argc != 5) ||
        ((frame || defaultId || close || focus) && argc != 3) || (labels && argc < 4)) {
        return 2;
    }
    HWND window = FindTopWindow(argv[first], true);
    if (window == nullptr) window = FindWindowW(nullptr, argv[first]);  // a box, such as Help
    if (window == nullptr) return 1;
    if (defaultId) {
        Print(std::to_string(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0))) + "\n");
        return 0;
    }
    if (close) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (focus) return PrintFocus(window);
    if (labels) return PrintLabels(window, argc - 3, argv + 3);
    if (place) return PrintPlace(window, std::stoi(argv[3]));
    if (grow) return Grow(window, std::stoi(argv[3]), std::stoi(argv[4]));
    if (frame) return PrintFrame(window);
    if (click) {
        PostMessageW(GetDlgItem(window, std::stoi(argv[3])), BM_CLICK, 0, 0);
        return 0;
    }
    if (menu) {
        PostMessageW(window, WM_SYSCOMMAND, static_cast<WPARAM>(std::stoi(argv[3])), 0);
        return 0;
    }
    return PrintTexts(window, argc - 2, argv + 2);
}
