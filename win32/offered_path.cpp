// Reading a path out of a drop or the clipboard.
#include "offered_path.h"

#include <vector>

#include "path_rules.h"
#include "wide_text.h"

std::string DroppedPath(HDROP drop) {
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return std::string();
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::vector<wchar_t> path(length + 1);
    if (DragQueryFileW(drop, 0, path.data(), length + 1) != length) return std::string();
    return Narrow(path.data());
}

std::string ClipboardPath(HWND owner) {
    if (!OpenClipboard(owner)) return std::string();
    std::string path;
    if (HANDLE files = GetClipboardData(CF_HDROP); files != nullptr) {
        path = DroppedPath(static_cast<HDROP>(files));
    } else if (HANDLE text = GetClipboardData(CF_UNICODETEXT); text != nullptr) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(text))) {
            const std::string line = Narrow(characters);
            GlobalUnlock(text);
            dialog::PathOfText(line.c_str(), &path);
        }
    }
    CloseClipboard();
    return path;
}
