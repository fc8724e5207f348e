// dialog_probe CAPTION NUMBER...: prints "NUMBER=TEXT" in UTF-8 for each control of the top
// window with that caption, one line each; exits with 1 when no such window is open. Texts
// are read from the controls themselves, since a screenshot cannot show every script.
#include <windows.h>

#include <string>

#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 1;
    std::string out;
    static wchar_t text[65536];
    for (int i = 2; i < argc; ++i) {
        const int number = std::stoi(argv[i]);
        text[0] = L'\0';
        GetDlgItemTextW(window, number, text, 65536);
        // One line per control: the report box's line ends are shown as " | ".
        std::wstring line(text);
        for (std::size_t at; (at = line.find(L"\r\n")) != std::wstring::npos;)
            line.replace(at, 2, L" | ");
        out += std::to_string(number) + "=" + Narrow(line.c_str()) + "\n";
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
    return 0;
}
