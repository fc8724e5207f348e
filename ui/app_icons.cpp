// The icons, drawn as SVG and exported as PNG at the sizes a desktop asks for.
#include "app_icons.h"

namespace {

QIcon IconOfSizes(const char* number, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes) {
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(number)).arg(size),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon AppIcon() { return IconOfSizes("128", {16, 32, 48, 64, 128, 256}); }

QIcon QuestionIcon() { return IconOfSizes("134", {16, 32}); }
