// The dialog program: checks that there is a display to show the dialog on, then runs it.
#include <cstdio>
#include <cstdlib>

#include "main_dialog.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fputs(
            "qorin: the dialog needs a graphical display (DISPLAY and WAYLAND_DISPLAY are "
            "unset); in a terminal, run: qorin-verify BASE VERIFY\n",
            stderr);
        return 2;
    }
    CVerifyApp app(argc, argv);
    // A worker still running ends with the process: the record it uses is never destroyed.
    app.InitInstance();
    return 0;
}
