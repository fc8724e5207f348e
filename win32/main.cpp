// qorin.exe: the main dialog runs modally; when it ends, the program ends. A run still going
// ends with the process.
#include "main_dialog.h"

int wWinMain(win32::Handle instance, win32::Handle, wchar_t*, int) {
    RunMainDialog(instance);
    return 0;
}
