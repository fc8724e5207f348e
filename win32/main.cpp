// qorin.exe: the main dialog runs modally; when it ends, the program ends. A run still going
// ends with the process.
#include "main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    RunMainDialog(instance);
    return 0;
}
