// The names of the main dialog's controls, read from its layout.
#include "control_names.h"

#include "dialog_host.h"
#include "path_rules.h"

namespace dialog {

namespace {

struct Row {
    int number;  // -1 for a label or frame
    const char* text;
};

#define QORIN_NAMED_ROW(name, number, kind, text, ...) {number, text},
#define QORIN_UNNAMED_ROW(kind, text, ...) {-1, text},
constexpr Row kRows[] = {QORIN_MAIN_DIALOG_CONTROLS(QORIN_NAMED_ROW, QORIN_UNNAMED_ROW)};
#undef QORIN_NAMED_ROW
#undef QORIN_UNNAMED_ROW

// The row of control `number`, or -1.
int RowOf(int number) {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (kRows[i].number == number) return static_cast<int>(i);
    }
    return -1;
}

// `text` without its mnemonic marks and without a final ':'.
std::string Spoken(const char* text) {
    std::string spoken;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '&' && c[1] != '\0') ++c;  // "&&" stands for one '&'
        spoken += *c;
    }
    if (!spoken.empty() && spoken.back() == ':') spoken.pop_back();
    return spoken;
}

}  // namespace

bool HasLabelBefore(int number) {
    const int row = RowOf(number);
    return row > 0 && kRows[row - 1].number == -1;
}

std::string AccessibleNameOf(int number) {
    switch (number) {
        case kSelectBaseButton:
            return PickerTitle(PathTarget::Base);
        case kSelectVerifyButton:
            return PickerTitle(PathTarget::Verify);
        case kReportBox:
            return "Report";
        case kProgressBar:
            return "Progress";
        default:
            break;
    }
    const int row = RowOf(number);
    if (row < 0) return std::string();
    return Spoken(HasLabelBefore(number) ? kRows[row - 1].text : kRows[row].text);
}

}  // namespace dialog
