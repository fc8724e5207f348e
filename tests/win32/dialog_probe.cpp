// dialog_probe CAPTION NUMBER...: prints "NUMBER=TEXT" in UTF-8 for each control of the top
// window with that caption, one line each; exits with 1 when no such window is open. Texts
// are read from the controls themselves, since a screenshot cannot show every script.
#include <string>

#include "user_api.h"
#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    win32::Handle window = win32::FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 1;
    std::string out;
    static wchar_t text[65536];
    for (int i = 2; i < argc; ++i) {
        const int number = std::stoi(argv[i]);
        text[0] = L'\0';
        win32::GetDlgItemTextW(window, number, text, 65536);
        // One line per control: the report box's line ends are shown as " | ".
        std::wstring line(text);
        for (std::size_t at; (at = line.find(L"\r\n")) != std::wstring::npos;)
            line.replace(at, 2, L" | ");
        out += std::to_string(number) + "=" + Narrow(line.c_str()) + "\n";
    }
    win32::Dword written = 0;
    win32::WriteFile(win32::GetStdHandle(win32::kStdOutputHandle), out.data(),
                     static_cast<win32::Dword>(out.size()), &written, nullptr);
    return 0;
}
