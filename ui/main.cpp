// The dialog program: checks that there is a display to show the dialog on, then runs it.
#include <QGuiApplication>
#include <QtGlobal>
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

QtMessageHandler toolkitHandler = nullptr;

// The display the toolkit was pointed at, for the message that it could not be reached.
const char* NamedDisplay() {
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

// While the toolkit starts: a display that is named but cannot be reached (DISPLAY=:55) makes
// its start fail with a fatal message, which would abort the program. The program says so and
// ends with status 2 instead; other messages go on as before.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        toolkitHandler(type, context, text);
        return;
    }
    std::fprintf(stderr,
                 "qorin: the dialog cannot reach the graphical display '%s'; in a terminal, "
                 "run: qorin-verify BASE VERIFY\n",
                 NamedDisplay());
    std::fflush(stderr);
    std::_Exit(2);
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
    toolkitHandler = qInstallMessageHandler(EndWithoutDisplay);
    CVerifyApp app(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    // The Wayland app id, so that the desktop finds the program's entry (named after its id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QORIN_APP_ID));
    // A worker still running ends with the process: the record it uses is never destroyed.
    app.InitInstance();
    return 0;
}
