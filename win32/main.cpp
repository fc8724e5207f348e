// qorin.exe: the main dialog runs until it ends; when it ends, the program ends. A run still
// going ends with the process. Up to two paths given to the program (folders dropped on its
// icon) fill Base and Verify.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "main_dialog.h"
#include "wide_text.h"

namespace {

// The paths of the command line, each made whole as a pick names it; relative ones are taken
// from the current folder.
std::vector<std::string> CommandLinePaths() {
    std::vector<std::string> paths;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return paths;
    for (int i = 1; i < count; ++i) {
        const DWORD length = GetFullPathNameW(arguments[i], 0, nullptr, nullptr);
        std::wstring whole(length, L'\0');
        if (length == 0 || arguments[i][0] == L'\0' ||
            GetFullPathNameW(arguments[i], length, whole.data(), nullptr) >= length) {
            paths.push_back(Narrow(arguments[i]));
            continue;
        }
        whole.resize(wcslen(whole.c_str()));
        paths.push_back(Narrow(whole.c_str()));
    }
    LocalFree(arguments);
    return paths;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    RunMainDialog(instance, CommandLinePaths());
    return 0;
}
