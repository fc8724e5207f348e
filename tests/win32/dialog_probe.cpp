// The helper of tests/win32/dialog_test.sh, run under Wine beside the dialog:
//   dialog_probe CAPTION NUMBER...     prints "NUMBER=TEXT" in UTF-8 for each control of the top
//                                      window with that caption, one line each; the texts are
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
// Exits with 1 when no such window is open, 2 for wrong arguments.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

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
        GetDlgItemTextW(window, number, text, 65536);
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"--clipboard") return argc == 3 ? PutOnClipboard(argv[2]) : 2;
    if (mode == L"--hold") return argc == 4 ? Hold(argv[2], std::stoi(argv[3])) : 2;
    if (mode == L"--message") return argc == 3 ? PrintMessage(std::stoi(argv[2])) : 2;
    const bool place = mode == L"--place", grow = mode == L"--grow", frame = mode == L"--frame",
               click = mode == L"--click", menu = mode == L"--menu";
    const int first = place || grow || frame || click || menu ? 2 : 1;
    if (argc <= first || ((place || click || menu) && argc != 4) || (grow && argc != 5) ||
        (frame && argc != 3)) {
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[first]);
    if (window == nullptr) return 1;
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
