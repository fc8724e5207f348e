#include "explorer_command.h"

#include <algorithm>

#include "wide_path.h"
#include "wide_text.h"

namespace {

// The path as Explorer takes it: '\' between names, and the plain form of a \\?\ path.
std::wstring PlainForm(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.rfind(LR"(\\?\UNC\)", 0) == 0) return L"\\" + path.substr(7);
    if (path.rfind(LR"(\\?\)", 0) == 0) return path.substr(4);
    return path;
}

bool Passable(const std::wstring& path) {
    if (path.empty() || path.back() == L'\\') return false;  // a root has no folder to show
    for (wchar_t c : path) {
        if (c == L'"' || c < 0x20 || c == 0x7F) return false;
    }
    const auto anchor = platform::AnchorOf(reinterpret_cast<const char16_t*>(path.c_str()));
    if (anchor == platform::PathAnchor::Drive) return true;
    // \\server\share\name: a share and a name in it, not the share itself.
    return anchor == platform::PathAnchor::Unc &&
           !platform::IsUncShareRoot(reinterpret_cast<const char16_t*>(path.c_str()));
}

}  // namespace

std::wstring ExplorerSelectCommand(const std::wstring& explorer, const std::string& path) {
    const std::wstring plain = PlainForm(Widen(path.c_str()));
    if (explorer.empty() || !Passable(plain)) return {};
    return L"\"" + explorer + L"\" /select,\"" + plain + L"\"";
}
